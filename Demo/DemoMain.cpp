// The production's main routine: music and display, the driver, the show,
// then everything closed in order.

#include "Demo/Demo.h"
#include "Demo/DemoRandom.h"
#include "engine/display/IVxDisplay.h"
#include "engine/display/IVxMusic.h"
#include "engine/kernel/IVxError.h"
#include "engine/kernel/IVxServer.h"
#include "engine/kernel/IVxSystem.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxSetup.h"
#include "platform/os/VxOsTime.h"

#include <new>

namespace {
const char* const MUSIC_FILE = "data\\music.xm";
const char* const TITLE = "orimund";
constexpr int DISPLAY_WIDTH = 640;
constexpr int DISPLAY_HEIGHT = 480;
} // namespace

bool demoMain(const char*)
{
    if (!gSystem || !gServer) {
        return false;
    }
    // The random layouts differ from run to run unless a capture fixes the time.
    demoSeedRandom(static_cast<unsigned>(vxCalendarTime()));
    if (!gSystem->openMusic(MUSIC_FILE)) {
        return false;
    }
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
    gSystem->getMusic()->play();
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
