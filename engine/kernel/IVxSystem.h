#pragma once
// The system object: owns display and music, keeps the clock, runs the frame loop.

class IVxDisplay;
class IVxMusic;

class IVxSystem {
public:
    virtual ~IVxSystem() = default;
    virtual bool run() = 0;               // false when a loop is running already
    virtual void requestStop() = 0;       // the loop ends after the current frame
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual bool openDisplay(int width, int height) = 0;
    virtual void closeDisplay() = 0;
    virtual bool openMusic(const char* name) = 0;
    virtual void closeMusic() = 0;
    virtual bool isRunning() = 0;
    virtual bool isPaused() = 0;
    virtual float getTime() = 0;          // seconds, sampled once per frame
    virtual float getFrameTime() = 0;
    virtual void setTime(float seconds) = 0;
    virtual IVxDisplay* getDisplay() = 0; // null when closed; the system keeps it
    virtual IVxMusic* getMusic() = 0;     // null when closed; the system keeps it
    // Asks for the show at seconds: at the start of the next frame the state
    // is rebuilt by replaying the script from the start without drawing (see
    // VxSystem), then the music and the clock are moved there.
    virtual void seek(double seconds) = 0;
    // Frames per second of that replay (60 unless set; 0 is ignored).
    virtual void setReplayRate(unsigned framesPerSecond) = 0;
    // Asks for the music file opened last to be read again at the next
    // frame's start. Once checked, off the frame loop, the new module takes
    // the old one's place and the show is rebuilt for it where it stands, as
    // for seek. A file that cannot be loaded leaves the old music playing
    // and is named, with the cause, on standard error.
    virtual void reloadMusic() = 0;
    // While on, the music file is reloaded by itself once a change on disk
    // has settled. Off unless asked for.
    virtual void watchMusic(bool on) = 0;
};
