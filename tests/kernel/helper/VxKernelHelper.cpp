// Runs the engine's start-up or leaves singletons to the exit handlers, in a
// process of its own, and writes what happened to stdout for the kernel tests.
//
//   vx_kernel_helper start <command line>   the whole program, dialogs answered by Enter
//   vx_kernel_helper real <command line>    the whole program with the real dialogs
//   vx_kernel_helper exit-fakes             stand-in singletons left to the exit handlers
//   vx_kernel_helper exit-engine            real server and effect host left to them

#include "VxKernelFakes.h"
#include "engine/kernel/IVxError.h"
#include "engine/kernel/IVxServer.h"
#include "engine/kernel/VxEffect.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxServer.h"
#include "engine/kernel/VxSetup.h"
#include "platform/os/VxOsDialogs.h"

#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Exit handlers run after main, when stdio may be half gone: write directly.
void say(const std::string& text)
{
    const std::string line = text + "\n";
    ssize_t ignored = write(STDOUT_FILENO, line.data(), line.size());
    (void)ignored;
}

void sayDestroyed(const char* name)
{
    say(std::string("destroyed ") + name);
}

class LoudEffectObject : public VxEffectObject {
public:
    ~LoudEffectObject() override { say("destroyed effect object"); }
};

class LoudServerObject : public VxServerObject {
public:
    LoudServerObject() : VxServerObject(0) {}
    ~LoudServerObject() override { say("destroyed server object"); }
};

int runStart(const char* commandLine)
{
    VxScriptedDialogs dialogs;
    for (int i = 0; i < 8; ++i) {
        dialogs.answer(VxScriptedDialogs::ENTER);
    }
    int result;
    {
        VxScopedDialogs scoped(&dialogs);
        result = vxRunProgram(commandLine);
    }
    for (const VxScriptedDialogs::Shown& shown : dialogs.shown) {
        std::string line = "dialog|" + shown.title + "|" + shown.text;
        for (const std::string& button : shown.buttons) {
            line += "|" + button;
        }
        say(line);
    }
    return result;
}

int runExitFakes()
{
    vxFakeDestroyed = sayDestroyed;
    gEffect = new VxFakeEffect;
    gServer = new VxFakeServer;
    gSystem = new VxFakeSystem;
    gStorage = new VxFakeStorage;
    gError = new VxFakeError;
    say("leaving main");
    return 0;
}

int runExitEngine()
{
    if (!createServer() || !createEffect()) {
        say("start failed");
        return 1;
    }
    gEffect->addObject(new LoudEffectObject, 2);
    gServer->registerObject(new LoudServerObject);
    say("leaving main");
    return 0;
}

} // namespace

void (*vxFakeDestroyed)(const char* name) = nullptr;

bool demoMain(const char* commandLine)
{
    say(std::string("demoMain got '") + commandLine + "'");
    gError->logError("Helper", "first record of '%s'", commandLine);
    gError->logError("Helper", "second record");
    return false;
}

int main(int argc, char** argv)
{
    if (argc >= 2 && strcmp(argv[1], "start") == 0) {
        return runStart(argc >= 3 ? argv[2] : "");
    }
    if (argc >= 2 && strcmp(argv[1], "real") == 0) {
        return vxRunProgram(argc >= 3 ? argv[2] : "");
    }
    if (argc == 2 && strcmp(argv[1], "exit-fakes") == 0) {
        return runExitFakes();
    }
    if (argc == 2 && strcmp(argv[1], "exit-engine") == 0) {
        return runExitEngine();
    }
    say("unknown mode");
    return 2;
}
