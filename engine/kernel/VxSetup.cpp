#include "engine/kernel/VxSetup.h"

#include "engine/kernel/IVxError.h"
#include "engine/kernel/VxEffect.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxError.h"
#include "engine/kernel/VxServer.h"
#include "engine/kernel/VxSystem.h"
#include "engine/storage/VxRootStorage.h"
#include "platform/os/VxOsDialogs.h"

#include <new>

namespace {
// The engine uses the file system, not an archive.
bool createFileStorage()
{
    return createStorage(nullptr);
}
} // namespace

// The system object and the effect host register with the server, so it
// comes before them; the error object comes first so the rest can report.
const VxSetupStep VX_SETUP_STEPS[5] = {
    {createError, "Unable to create error object"},
    {createFileStorage, "Unable to create storage object."},
    {createServer, "Unable to create server object."},
    {createSystem, "Unable to create system object."},
    {createEffect, "Unable to create effect object."},
};

VxSetup::~VxSetup()
{
    destroyEngine();
}

bool VxSetup::initialize()
{
    return initializeSteps(VX_SETUP_STEPS, sizeof VX_SETUP_STEPS / sizeof VX_SETUP_STEPS[0]);
}

bool VxSetup::initializeSteps(const VxSetupStep* steps, int stepCount)
{
    destroyEngine();
    for (int i = 0; i < stepCount; ++i) {
        if (steps[i].create()) {
            continue;
        }
        if (gError) {
            gError->reportError("Setup", "%s", steps[i].failureText);
        } else {
            // There is no error object to report through.
            const VxDialogButton ok{1, "OK"};
            const VxDialogRequest request{"Vexlin", steps[i].failureText, &ok, 1, 1, 1, VX_DIALOG_ERROR};
            vxDialogs().show(request);
        }
        return false;
    }
    return true;
}

int VxSetup::run(const char* commandLine)
{
    // How the show ended reaches the caller through the error object.
    demoMain(commandLine);
    return 0;
}

int vxRunProgram(const char* commandLine)
{
    VxSetup* setup = new (std::nothrow) VxSetup;
    if (!setup) {
        return 1;
    }
    if (!setup->initialize()) {
        delete setup;
        return 1;
    }
    setup->run(commandLine);
    // A show that did not run without the user being told was cancelled by them.
    const bool failed = gError && gError->hasFailed();
    delete setup;
    return failed ? 1 : 0;
}
