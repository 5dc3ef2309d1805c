#pragma once
// Command line of orimund-capture.

#include <string>

struct CaptureOptions {
    int fps = 60;
    double from = 0.0;         // seconds run silently before output starts
    double to = -1.0;          // seconds at which the capture stops; < 0: the show's end
    bool png = false;          // also write every frame as a PNG file
    bool video = true;         // encode an MP4 when ffmpeg is there
    int quality = 18;          // the encoder's constant quality (CRF): lower is better and larger
    bool help = false;
    std::string outDir;
};

// False with a message for a bad command line.
bool parseCaptureOptions(int argc, const char* const* argv, CaptureOptions& options, std::string& error);
const char* captureUsage();
