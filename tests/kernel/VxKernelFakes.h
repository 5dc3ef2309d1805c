/*
 * Fakes of the engine's error, storage, server, system and effect interfaces, each calling the
 * test's vxFakeDestroyed hook with its own name from its destructor. Most methods do nothing and
 * answer false, null or zero, so code under test runs without a real engine. The error fake
 * appends "level module;" to calls for each report and keeps the formatted text of the last
 * reportError; the system fake answers getFrameTime with whatever the test puts in frameTime.
 */
#pragma once
// Stand-ins for the engine's singletons that record their destruction, so
// that tests can watch the order of start-up and teardown.

#include "engine/kernel/IVxEffect.h"
#include "engine/kernel/IVxError.h"
#include "engine/kernel/IVxServer.h"
#include "engine/kernel/IVxSystem.h"
#include "support/VxNullStorage.h"

#include <cstdarg>
#include <cstdio>
#include <string>

// Called with the fake's name when one is destroyed; set by the test.
extern void (*vxFakeDestroyed)(const char* name);

inline void vxReportFakeDestroyed(const char* name)
{
    // With no hook set, destruction goes unreported.
    if (vxFakeDestroyed) {
        vxFakeDestroyed(name);
    }
}

class VxFakeError : public IVxError {
public:
    ~VxFakeError() override { vxReportFakeDestroyed("error"); }
    void logError(const char* module, const char*, ...) override { record("log", module); }
    void reportError(const char* module, const char* format, ...) override
    {
        // Formatted into 256 bytes; vsnprintf cuts a longer report to 255 characters.
        char text[256];
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof text, format, args);
        va_end(args);
        lastText = text;
        record("report", module);
    }
    void tellError(const char* module, const char*, ...) override { record("tell", module); }
    bool askContinue(const char* module, const char*, ...) override
    {
        record("ask", module);
        return false;
    }

    std::string calls;      // "report Setup;" and so on
    std::string lastText;

private:
    void record(const char* level, const char* module)
    {
        // A null module is recorded as empty, for example "report ;".
        calls += std::string(level) + " " + (module ? module : "") + ";";
    }
};

class VxFakeStorage : public VxNullStorage {
public:
    ~VxFakeStorage() override { vxReportFakeDestroyed("storage"); }
};

class VxFakeServer : public IVxServer {
public:
    ~VxFakeServer() override { vxReportFakeDestroyed("server"); }
    void send(int, int, int, void*) override {}
    void post(int, int, int, const void*, unsigned) override {}
    int newId() override { return 0; }
    // Every registration is refused and no object is ever found.
    bool registerObject(VxServerObject*) override { return false; }
    VxServerObject* findObject(int) override { return nullptr; }
};

// A system object whose clock says what the test sets.
class VxFakeSystem : public IVxSystem {
public:
    ~VxFakeSystem() override { vxReportFakeDestroyed("system"); }
    bool run() override { return false; }
    void requestStop() override {}
    void pause() override {}
    void resume() override {}
    bool openDisplay(int, int) override { return false; }
    void closeDisplay() override {}
    bool openMusic(const char*) override { return false; }
    void closeMusic() override {}
    bool isRunning() override { return false; }
    bool isPaused() override { return false; }
    float getTime() override { return 0.0f; }
    float getFrameTime() override { return frameTime; }
    void setTime(float) override {}
    IVxDisplay* getDisplay() override { return nullptr; }
    IVxMusic* getMusic() override { return nullptr; }
    void seek(double) override {}
    void setReplayRate(unsigned) override {}
    void reloadMusic() override {}
    void watchMusic(bool) override {}

    float frameTime = 0.0f;
};

class VxFakeEffect : public IVxEffect {
public:
    ~VxFakeEffect() override { vxReportFakeDestroyed("effect"); }
    // Every object is refused, and none is taken.
    bool addObject(VxEffectObject*, int) override { return false; }
};
