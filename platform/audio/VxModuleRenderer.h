#pragma once
// Stands in for BASS_MusicLoad and the module channel: a tracker module
// replayed from memory with libxmp, tick by tick, so that every row starts on
// a known frame. XM modules also report their sync effects (see VxXmReader),
// which are blanked in the replayer's copy so that they never change the sound.
//
// Offline use (capture, tests): load, then render block by block with a sink
// for the syncs, or renderWhole for the whole music at once. Two renders of
// the same bytes give the same frames.

#include "platform/audio/VxAudioSource.h"
#include "platform/audio/VxXmReader.h"

#include <atomic>
#include <cstddef>
#include <vector>

class VxModuleRenderer : public IVxAudioSource {
public:
    VxModuleRenderer() = default;
    ~VxModuleRenderer() override;
    VxModuleRenderer(const VxModuleRenderer&) = delete;
    VxModuleRenderer& operator=(const VxModuleRenderer&) = delete;

    // The bytes are only read; false, with getError(), when they are no
    // module the replayer can play.
    bool load(const void* data, size_t size);
    void unload();
    const char* getError() const { return error; }
    // The sync map; empty (hasSyncMap false) for modules other than XM.
    bool hasSyncMap() const { return syncMapRead; }
    const VxXmReader& getSyncMap() const { return reader; }
    // The replayer's estimate of the length in milliseconds.
    uint32_t getEstimatedLengthMs() const { return estimatedLengthMs; }

    // Whether seek can reach frame: false far past the replayer's estimate.
    bool canReach(uint64_t frame) const;

    uint32_t render(int16_t* out, uint32_t frames, IVxSyncSink* sink) override;
    // Exact to the frame: restarts and renders silently up to frame.
    bool seek(uint64_t frame) override;
    uint64_t getPosition() const override { return position; }
    bool isEnd() const override { return ended; }

    // Renders from the current position to the end: frames (interleaved
    // stereo) and syncs are appended. False when nothing is loaded.
    bool renderWhole(std::vector<int16_t>& frames, std::vector<VxSyncEvent>* syncs);
    // Plays from the current position to the end with every channel muted:
    // getPosition() then gives the same end, and syncs the same events, as
    // renderWhole, for a fraction of the work. False when nothing is loaded.
    bool skipToEnd(std::vector<VxSyncEvent>* syncs, const std::atomic<bool>* cancelled = nullptr);

private:
    bool startPlayer();
    bool playTick(IVxSyncSink* sink);

    void* context = nullptr;       // xmp_context
    const char* error = "";
    VxXmReader reader;
    bool syncMapRead = false;
    uint32_t estimatedLengthMs = 0;
    uint64_t position = 0;
    bool ended = false;
    const int16_t* tick = nullptr; // the replayer's buffer for the current tick
    uint32_t tickFrames = 0;
    uint32_t tickUsed = 0;
};
