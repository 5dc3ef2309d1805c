#include "engine/kernel/VxSetup.h"

#include "engine/kernel/IVxError.h"
#include "engine/kernel/VxEffect.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxError.h"
#include "engine/kernel/VxServer.h"
#include "engine/kernel/VxSystem.h"
#include "engine/storage/VxRootStorage.h"
#include "platform/VxOsDialogs.h"

#include <new>

VxSetup::~VxSetup()
{
    destroyEngine();
}

bool VxSetup::initialize()
{
    destroyEngine();
    if (!createError()) {
        // There is no error object to report through.
        const VxDialogButton ok{1, "OK"};
        const VxDialogSpec spec{"Vexlin", "Unable to create error object", &ok, 1, 1, 1, VX_DIALOG_ERROR};
        vxDialogs().show(spec);
        return false;
    }
    if (!createStorage(nullptr)) {
        gError->reportError("Setup", "Unable to create storage object.");
        return false;
    }
    if (!createServer()) {
        gError->reportError("Setup", "Unable to create server object.");
        return false;
    }
    if (!createSystem()) {
        gError->reportError("Setup", "Unable to create system object.");
        return false;
    }
    if (!createEffect()) {
        gError->reportError("Setup", "Unable to create effect object.");
        return false;
    }
    return true;
}

int VxSetup::run(const char* commandLine)
{
    demoMain(commandLine);
    return 0;
}

int vxRunProgram(const char* commandLine)
{
    VxSetup* setup = new (std::nothrow) VxSetup;
    if (!setup) {
        return 0;
    }
    if (!setup->initialize()) {
        delete setup;
        return 0;
    }
    const int result = setup->run(commandLine);
    delete setup;
    return result;
}
