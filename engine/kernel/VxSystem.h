#pragma once
// The system object: owns the display and the music, keeps the clock and runs
// the frame loop. Reached through gSystem; registered with the server as ID_SYSTEM.

#include "engine/kernel/IVxSystem.h"
#include "engine/kernel/VxClock.h"
#include "engine/kernel/VxServerObject.h"
#include "platform/os/VxOsFileWatch.h"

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
    // The rebuild, at the next frame's start: MSG_REWIND to everyone (the
    // show drops its scenes and restarts its random layouts), then for every
    // frame before seconds, at the replay rate and on the times a clock
    // running from 0 would give them, the script's commands due by then and
    // MSG_UPDATE, with no MSG_RENDER; then music and clock are moved to the
    // first frame not replayed and MSG_SEEKED tells where.
    void seek(double seconds) override;
    // Frames per second of the replay (60 unless set); a capture sets its own
    // so that a rebuilt show matches one played from the start frame by frame.
    void setReplayRate(unsigned framesPerSecond) override;
    // The file is read at the next frame's start (a short read on the main
    // thread); the check and the cue list run on a thread of their own, the
    // old music playing on, and the swap and rebuild come at the first frame
    // after they are done.
    void reloadMusic() override;
    // Reads the file's stamp at most a few times a second (VxFileWatch).
    void watchMusic(bool on) override;

    bool receive(const VxMessage& message) override;

private:
    void broadcast(int code, void* data);
    void rebuild(double seconds);
    void beginReload();
    void finishReload();

    bool stopRequested = false;
    VxClock clock;
    float time = 0.0f;
    float previousTime = 0.0f;
    IVxDisplay* display = nullptr;
    IVxMusic* music = nullptr;
    unsigned replayRate = 60;
    bool seekRequested = false;
    double seekTarget = 0.0;
    char musicName[512] = {};       // the file opened last, for a reload
    bool reloadRequested = false;
    bool reloading = false;         // the music is checking a new file
    VxFileWatch musicWatch;
};

// Creates gSystem and registers it; true when it exists already.
bool createSystem();
