#pragma once
// Command line of orimund. With no option the show asks its full-screen
// question as it always has; the options answer it in advance for launchers
// and scripts.

#include <string>

enum class OrimundScreen { ASK, FULLSCREEN, WINDOW };

struct OrimundOptions {
    OrimundScreen screen = OrimundScreen::ASK;
    int audioLatencyMs = 0;    // 0: the audio output's own choice
    double from = 0.0;         // seconds: the show starts there, its state rebuilt
    bool watch = false;        // reload the music when its file changes
    bool help = false;
    bool version = false;
};

// The range --audio-latency accepts, in milliseconds.
constexpr int ORIMUND_MIN_AUDIO_LATENCY_MS = 1;
constexpr int ORIMUND_MAX_AUDIO_LATENCY_MS = 2000;

// The latest start --from accepts, in seconds.
constexpr double ORIMUND_MAX_FROM_SECONDS = 86400.0;

// False with a message naming the bad argument; options is then unspecified.
bool parseOrimundOptions(int argc, const char* const* argv, OrimundOptions& options, std::string& error);
const char* orimundUsage();
