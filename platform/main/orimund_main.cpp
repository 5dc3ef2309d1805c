// Stands in for WinMain: reads the command line, answers what it can
// itself (help, version, a bad option), then runs the show. Exits with 0 when
// the show played or the user ended it, 1 when it could not start or failed.

#include "engine/display/VxDisplay.h"
#include "engine/kernel/VxSetup.h"
#include "platform/main/OrimundOptions.h"
#include "platform/os/VxOsDataFolder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    // The audio output reads its latency from the environment when it opens.
    if (options.audioLatencyMs > 0 &&
        setenv("ORIMUND_AUDIO_LATENCY_MS", std::to_string(options.audioLatencyMs).c_str(), 1) != 0) {
        perror("orimund: cannot set ORIMUND_AUDIO_LATENCY_MS");
        return 1;
    }
    // Started from a launcher the working folder is home: the data is then
    // found beside the program or where it was installed.
    const std::string dataRoot = vxFindDataRoot("data/music.xm", ORIMUND_INSTALLED_DATA);
    if (!dataRoot.empty() && dataRoot != "." && !vxChangeFolder(dataRoot)) {
        perror(("orimund: cannot enter " + dataRoot).c_str());
        return 1;
    }
    if (options.screen == OrimundScreen::FULLSCREEN) {
        VxDisplay::setScreenChoice(VxScreenChoice::FULLSCREEN);
    } else if (options.screen == OrimundScreen::WINDOW) {
        VxDisplay::setScreenChoice(VxScreenChoice::WINDOW);
    }
    // SDL is left to the end of the process: shutting it down would free the
    // video device but not the OpenGL driver it keeps loaded for the run.
    // The production reads its start time from the command line it is given.
    char commandLine[64] = "";
    if (options.from > 0.0) {
        snprintf(commandLine, sizeof commandLine, "--from %.6f", options.from);
    }
    if (options.watch) {
        strncat(commandLine, commandLine[0] ? " --watch" : "--watch", sizeof commandLine - strlen(commandLine) - 1);
    }
    return vxRunProgram(commandLine);
}
