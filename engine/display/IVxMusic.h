#pragma once
// The music object: one module or sample stream played from memory.

class IVxMusic {
public:
    virtual ~IVxMusic() = default;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual bool isPlaying() = 0;
    virtual bool isPaused() = 0;
    virtual float getPosition() = 0;           // seconds, never negative
    virtual bool setPosition(float seconds) = 0;
};
