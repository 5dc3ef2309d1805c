#pragma once
// The music object: one module or sample stream played from memory.

#include <cstdint>

class IVxInputStream;

// One sync event of the script: the value and the 44,100 Hz frame at which
// the row that carries it starts.
struct VxMusicCue {
    uint64_t frame;
    uint8_t value;
};

// Where a reload of the music stands (see IVxMusic::beginReload).
enum class VxReloadState {
    NONE,       // none asked for
    LOADING,    // the old music plays on while the new one is checked
    SWAPPED,    // the new module took the old one's place
    FAILED,     // the new file was refused (reported); the old one plays on
};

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
    // Exact to the frame (44,100 Hz); false without a channel or past the end.
    virtual bool setFramePosition(uint64_t frame) = 0;
    // The module's sync events in playing order, worked out once and kept by
    // the music until it closes; 0 and null for a stream or no channel.
    virtual uint32_t getCues(const VxMusicCue** cues) = 0;
    // Reads the stream's bytes now and checks them as a module, and lists
    // its cues, off the caller's thread; the music playing goes on. A reload
    // still loading is dropped. False, reported, when the bytes cannot be read.
    virtual bool beginReload(IVxInputStream& stream) = 0;
    // Never waits. SWAPPED and FAILED are answered once. After SWAPPED the
    // new module stands silent at its start, playing or paused as the old
    // one was, until setFramePosition places it; getCues gives its cues.
    virtual VxReloadState finishReload() = 0;
};
