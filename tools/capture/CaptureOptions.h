#pragma once
// Command line of orimund-capture.

#include <string>

struct CaptureOptions {
    int fps = 60;
    double from = 0.0;         // seconds run silently before output starts
    double to = -1.0;          // seconds at which the capture stops; < 0: the show's end
    bool png = false;          // also write every frame as a PNG file
    bool video = true;         // encode an MP4 when ffmpeg is there
    int width = 640;           // the frames' size; the show is letterboxed to 4:3 inside
    int height = 480;
    int quality = 18;          // the encoder's constant quality (CRF): lower is better and larger
    bool dryRun = false;       // run and time the show as a capture would, reading and writing nothing
    bool help = false;
    std::string outDir;
};

// The frame sizes a capture takes: below the smallest nothing of the show
// can be told apart, above the largest the frames outgrow any screen.
constexpr int CAPTURE_MIN_WIDTH = 64;
constexpr int CAPTURE_MIN_HEIGHT = 48;
constexpr int CAPTURE_MAX_WIDTH = 7680;
constexpr int CAPTURE_MAX_HEIGHT = 4320;

// False with a message for a bad command line.
bool parseCaptureOptions(int argc, const char* const* argv, CaptureOptions& options, std::string& error);
const char* captureUsage();
