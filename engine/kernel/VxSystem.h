#pragma once
// The system object: owns the display and the music, keeps the clock and runs
// the frame loop. Reached through gSystem; registered with the server as ID_SYSTEM.

#include "engine/kernel/IVxSystem.h"
#include "engine/kernel/VxClock.h"
#include "engine/kernel/VxServerObject.h"

class VxSystem : public IVxSystem, public VxServerObject {
public:
    VxSystem();
    // Closes music and display (each broadcasting its closing message).
    ~VxSystem() override;

    // Frames until a stop is requested: pump, clock, MSG_UPDATE, then
    // MSG_RENDER and present while a display is open. Allocates nothing per frame.
    bool run() override;
    void requestStop() override;
    void pause() override;
    void resume() override;
    bool openDisplay(int width, int height) override;
    void closeDisplay() override;
    bool openMusic(const char* name) override;
    void closeMusic() override;
    bool isRunning() override;
    bool isPaused() override;
    float getTime() override;
    float getFrameTime() override;
    void setTime(float seconds) override;
    IVxDisplay* getDisplay() override;
    IVxMusic* getMusic() override;

    bool receive(const VxMessage& message) override;

private:
    void broadcast(int code, void* data);

    bool stopRequested = false;
    VxClock clock;
    float time = 0.0f;
    float previousTime = 0.0f;
    IVxDisplay* display = nullptr;
    IVxMusic* music = nullptr;
};

// Creates gSystem and registers it; true when it exists already.
bool createSystem();
