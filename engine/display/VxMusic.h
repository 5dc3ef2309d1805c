#pragma once
// The music object: one file played from memory, as a tracker module or, if
// it is none, as a sampled stream. Each sync effect of a module reaches every
// server object as MSG_MUSIC_SYNC with its one-byte value, through the hidden
// music window, on the main thread, when that point of the music is heard.

#include "engine/display/IVxMusic.h"
#include "engine/display/VxWindow.h"
#include "engine/kernel/VxServerObject.h"
#include "engine/storage/VxString.h"
#include "platform/audio/VxAudioOutput.h"
#include "platform/audio/VxModuleScan.h"

#include <cstdint>
#include <vector>

class IVxInputStream;

// The hidden window the audio output posts the syncs to, from its own
// thread, as the registered message "Vexlin Music Sync Message" with the
// value in the low byte of wParam.
class VxMusicWindow : public VxWindow {
public:
    explicit VxMusicWindow(unsigned syncMessage_) : syncMessage(syncMessage_) {}

    // The sync message sends MSG_MUSIC_SYNC at once; all else is default.
    intptr_t onMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override;

private:
    unsigned syncMessage;
};

class VxMusic : public IVxMusic, public VxServerObject {
public:
    // A new music object playing the stream's bytes, or null (the reason has
    // been reported); the stream stays the caller's and is only read.
    static IVxMusic* create(IVxInputStream& stream);

    VxMusic();
    ~VxMusic() override;

    // Reads the whole stream and loads it; every failure is reported through
    // gError (module "Music"). After Continue at a read, load or sync failure
    // the object stays open with what was reached and answers true.
    bool open(IVxInputStream& stream);
    void close();

    void play() override;        // the device runs; the channel plays on from its position
    void stop() override;
    void pause() override;
    void resume() override;
    bool isPlaying() override { return playing; }
    bool isPaused() override { return paused; }
    float getPosition() override;               // seconds heard; 0 without a channel
    bool setPosition(float seconds) override;   // false without a channel or past the end
    bool setFramePosition(uint64_t frame) override;
    // Listed on a thread of its own from play on; waits only for a listing
    // not yet done.
    uint32_t getCues(const VxMusicCue** cues) override;
    // A refused file is told (module "Music") on the terminal, not in a dialog.
    bool beginReload(IVxInputStream& stream) override;
    VxReloadState finishReload() override;

    bool hasModule() const { return channel == CHANNEL_MODULE; }
    bool hasStream() const { return channel == CHANNEL_STREAM; }
    bool isSilent() const { return output.isSilent(); }

private:
    enum Channel { CHANNEL_NONE, CHANNEL_MODULE, CHANNEL_STREAM };

    // The cue list, from a finished scan.
    void takeCues(const VxModuleScan& done);
    void swapIn();
    void placeSwapped();

    bool playing = false;
    bool paused = false;
    VxString fileData;              // lives as long as the channel that plays from it
    VxMusicWindow* window = nullptr;
    VxAudioOutput output;
    Channel channel = CHANNEL_NONE;
    std::vector<VxMusicCue> cues;
    bool cuesKnown = false;
    VxModuleScan scan;              // the cues of the module playing
    VxString nextData;              // a reload being checked
    VxModuleScan nextScan;
    bool swappedUnplaced = false;   // silent at its start until setFramePosition
};
