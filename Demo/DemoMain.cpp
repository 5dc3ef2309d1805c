// The production's main routine: music and display, the driver, the show,
// then everything closed in order.

#include "Demo/Demo.h"
#include "Demo/DemoControls.h"
#include "Demo/DemoRandom.h"
#include "engine/display/IVxDisplay.h"
#include "engine/display/IVxMusic.h"
#include "engine/kernel/IVxError.h"
#include "engine/kernel/IVxServer.h"
#include "engine/kernel/IVxSystem.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxSetup.h"
#include "platform/os/VxOsTime.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
const char* const MUSIC_FILE = "data\\music.xm";
const char* const TITLE = "orimund";
constexpr int DISPLAY_WIDTH = 640;
constexpr int DISPLAY_HEIGHT = 480;
constexpr double LONGEST_START = 86400.0;

// Finds "--from SECONDS" among the words of the command line; 0 without it.
// False, with the reason on standard error, for a value that is no time.
bool readStartTime(const char* commandLine, double& seconds)
{
    seconds = 0.0;
    const char* option = commandLine ? strstr(commandLine, "--from") : nullptr;
    if (!option || (option != commandLine && option[-1] != ' ') || (option[6] != ' ' && option[6] != '\0')) {
        return true;
    }
    const char* text = option + 6;
    while (*text == ' ') {
        ++text;
    }
    errno = 0;
    char* end = nullptr;
    seconds = strtod(text, &end);
    if (end == text || (*end != ' ' && *end != '\0') || errno != 0 || !std::isfinite(seconds) || seconds < 0.0 ||
        seconds > LONGEST_START) {
        fprintf(stderr, "orimund: --from takes a time in seconds from 0, not '%.*s'\n",
                static_cast<int>(strcspn(text, " ")), text);
        return false;
    }
    return true;
}

// Whether word is one of the words of the command line.
bool hasWord(const char* commandLine, const char* word)
{
    const size_t length = strlen(word);
    for (const char* at = commandLine ? strstr(commandLine, word) : nullptr; at; at = strstr(at + 1, word)) {
        if ((at == commandLine || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) {
            return true;
        }
    }
    return false;
}
} // namespace

bool demoMain(const char* commandLine)
{
    if (!gSystem || !gServer) {
        return false;
    }
    double startTime = 0.0;
    if (!readStartTime(commandLine, startTime)) {
        return false;
    }
    // The random layouts differ from run to run unless a capture fixes the time.
    demoSeedRandom(static_cast<unsigned>(vxCalendarTime()));
    if (!gSystem->openMusic(MUSIC_FILE)) {
        return false;
    }
    // Only for a maker at work: a show before an audience never changes under it.
    gSystem->watchMusic(hasWord(commandLine, "--watch"));
    // On failure the music stays open; the engine's teardown closes it.
    if (!gSystem->openDisplay(DISPLAY_WIDTH, DISPLAY_HEIGHT)) {
        return false;
    }
    gSystem->getDisplay()->setTitle(TITLE);
    Demo* demo = new (std::nothrow) Demo;
    if (!demo) {
        if (gError) {
            gError->reportError("Demo", "Not enough memory for the show.");
        }
        return false;
    }
    // Ids are never handed out twice, so the id finds the driver only while it lives.
    const int demoId = demo->VxServerObject::id;
    if (!demo->init()) {
        delete demo;
        return false;
    }
    DemoControls controls(TITLE);
    gServer->registerObject(&controls);
    gSystem->getMusic()->play();
    if (startTime > 0.0) {
        // Done at the first frame: the script replayed up to there, undrawn.
        gSystem->seek(startTime);
    }
    gSystem->run();
    if (IVxMusic* music = gSystem->getMusic()) {
        music->stop();
    }
    gSystem->closeDisplay();
    gSystem->closeMusic();
    // A scene that could not be set up made the server delete the driver.
    if (gServer->findObject(demoId)) {
        delete demo;
    }
    return true;
}
