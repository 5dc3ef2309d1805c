// Stands in for WinMain: reads the command line, answers what it can
// itself (help, version, a bad option), then runs the show.

#include "engine/display/VxDisplay.h"
#include "engine/kernel/VxSetup.h"
#include "platform/main/OrimundOptions.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    OrimundOptions options;
    std::string error;
    if (!parseOrimundOptions(argc, argv, options, error)) {
        fprintf(stderr, "orimund: %s\n\n%s", error.c_str(), orimundUsage());
        return 2;
    }
    if (options.help) {
        fputs(orimundUsage(), stdout);
        return 0;
    }
    if (options.version) {
        printf("orimund %s\n", ORIMUND_VERSION);
        return 0;
    }
    // The audio output reads its buffer length from the environment when it opens.
    if (options.audioLatencyMs > 0 &&
        setenv("ORIMUND_AUDIO_LATENCY_MS", std::to_string(options.audioLatencyMs).c_str(), 1) != 0) {
        perror("orimund: cannot set ORIMUND_AUDIO_LATENCY_MS");
        return 1;
    }
    if (options.screen == OrimundScreen::FULLSCREEN) {
        VxDisplay::setScreenChoice(VxScreenChoice::FULLSCREEN);
    } else if (options.screen == OrimundScreen::WINDOW) {
        VxDisplay::setScreenChoice(VxScreenChoice::WINDOW);
    }
    // SDL is left to the end of the process: shutting it down would free the
    // video device but not the OpenGL driver it keeps loaded for the run.
    return vxRunProgram("");
}
