#include "platform/audio/VxModuleRenderer.h"

#include <xmp.h>

#include <algorithm>
#include <cstring>

namespace {

xmp_context asContext(void* context)
{
    return static_cast<xmp_context>(context);
}

// A replayer that makes no sound for this many ticks in a row has stopped.
constexpr unsigned MAX_EMPTY_TICKS = 1024;
// How far past its estimated length a seek may still try to go.
constexpr uint64_t SEEK_SLACK_MS = 2000;

} // namespace

VxModuleRenderer::~VxModuleRenderer()
{
    unload();
}

void VxModuleRenderer::unload()
{
    if (context) {
        xmp_end_player(asContext(context));
        xmp_release_module(asContext(context));
        xmp_free_context(asContext(context));
        context = nullptr;
    }
    reader = VxXmReader();
    syncMapRead = false;
    estimatedLengthMs = 0;
    position = 0;
    ended = false;
    tick = nullptr;
    tickFrames = tickUsed = 0;
}

bool VxModuleRenderer::load(const void* data, size_t size)
{
    unload();
    error = "";
    if (!data || size == 0 || size > 0x7FFFFFFF) {
        error = "no module data";
        return false;
    }
    syncMapRead = reader.read(data, size);
    // The replayer gets a copy without the sync effects: FT2 plays neither W
    // nor E8x, but libxmp would turn W into an arpeggio.
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    if (syncMapRead) {
        for (const VxXmSyncCell& cell : reader.getSyncCells()) {
            copy[static_cast<size_t>(cell.typeOffset)] = 0;
            if (cell.paramOffset >= 0) {
                copy[static_cast<size_t>(cell.paramOffset)] = 0;
            }
        }
    }
    xmp_context created = xmp_create_context();
    if (!created) {
        error = "the replayer could not start";
        return false;
    }
    if (xmp_load_module_from_memory(created, copy.data(), static_cast<long>(copy.size())) != 0) {
        xmp_free_context(created);
        error = "not a module the replayer knows";
        return false;
    }
    context = created;
    if (!startPlayer()) {
        unload();
        error = "the replayer could not start playing";
        return false;
    }
    xmp_frame_info info{};
    xmp_get_frame_info(asContext(context), &info);
    estimatedLengthMs = info.total_time > 0 ? static_cast<uint32_t>(info.total_time) : 0;
    return true;
}

bool VxModuleRenderer::startPlayer()
{
    xmp_context ctx = asContext(context);
    if (xmp_start_player(ctx, static_cast<int>(VX_AUDIO_RATE), 0) != 0) {
        return false;
    }
    // Full stereo separation, as the trackers themselves pan.
    xmp_set_player(ctx, XMP_PLAYER_MIX, 100);
    position = 0;
    ended = false;
    tick = nullptr;
    tickFrames = tickUsed = 0;
    return true;
}

bool VxModuleRenderer::playTick(IVxSyncSink* sink)
{
    xmp_context ctx = asContext(context);
    for (unsigned attempt = 0; attempt < MAX_EMPTY_TICKS; ++attempt) {
        if (xmp_play_frame(ctx) != 0) {
            break;
        }
        xmp_frame_info info{};
        xmp_get_frame_info(ctx, &info);
        // The tick that starts the music over belongs to the next pass: the
        // music ends before it.
        if (info.loop_count > 0) {
            break;
        }
        // Frame 0 is the first tick of a row entered anew; a pattern delay
        // counts its ticks on without entering the row again.
        if (sink && syncMapRead && info.frame == 0) {
            unsigned count = 0;
            const VxXmSync* row = reader.findRow(static_cast<unsigned>(info.pattern),
                static_cast<unsigned>(info.row), &count);
            for (unsigned i = 0; i < count; ++i) {
                sink->onSync(VxSyncEvent{position, static_cast<uint16_t>(info.pos),
                    row[i].pattern, row[i].row, row[i].channel, row[i].value});
            }
        }
        tickFrames = info.buffer && info.buffer_size > 0
            ? static_cast<uint32_t>(info.buffer_size) / (2 * sizeof(int16_t)) : 0;
        if (tickFrames == 0) {
            continue;
        }
        tick = static_cast<const int16_t*>(info.buffer);
        tickUsed = 0;
        return true;
    }
    ended = true;
    tick = nullptr;
    tickFrames = tickUsed = 0;
    return false;
}

uint32_t VxModuleRenderer::render(int16_t* out, uint32_t frames, IVxSyncSink* sink)
{
    uint32_t written = 0;
    while (context && written < frames && !ended) {
        if (tickUsed == tickFrames && !playTick(sink)) {
            break;
        }
        const uint32_t count = std::min(tickFrames - tickUsed, frames - written);
        if (out) {
            memcpy(out + 2 * written, tick + 2 * tickUsed, count * 2 * sizeof(int16_t));
        }
        tickUsed += count;
        written += count;
        position += count;
    }
    return written;
}

bool VxModuleRenderer::canReach(uint64_t frame) const
{
    const uint64_t limit = (static_cast<uint64_t>(estimatedLengthMs) + SEEK_SLACK_MS) * VX_AUDIO_RATE / 1000;
    return context && (estimatedLengthMs == 0 || frame <= limit);
}

bool VxModuleRenderer::seek(uint64_t frame)
{
    if (!context) {
        return false;
    }
    // Far past the replayer's own estimate of the length: refused, unchanged.
    if (!canReach(frame)) {
        return false;
    }
    // The replayer's own seek lands on order starts only; exact frames need
    // a silent render from the start.
    if (frame < position) {
        xmp_end_player(asContext(context));
        if (!startPlayer()) {
            ended = true;
            return false;
        }
    }
    while (position < frame && !ended) {
        const uint64_t left = frame - position;
        render(nullptr, static_cast<uint32_t>(std::min<uint64_t>(left, 1u << 20)), nullptr);
    }
    return position == frame;
}

namespace {

struct SyncCollector : IVxSyncSink {
    explicit SyncCollector(std::vector<VxSyncEvent>* list_) : list(list_) {}
    void onSync(const VxSyncEvent& sync) override { list->push_back(sync); }
    std::vector<VxSyncEvent>* list;
};

} // namespace

bool VxModuleRenderer::skipToEnd(std::vector<VxSyncEvent>* syncs, const std::atomic<bool>* cancelled)
{
    if (!context) {
        return false;
    }
    // A tick's length comes from the tempo alone, so muting changes no
    // frame count; a muted voice is not mixed, and nothing is copied out.
    xmp_context ctx = asContext(context);
    xmp_module_info info{};
    xmp_get_module_info(ctx, &info);
    const int channels = info.mod ? std::min(info.mod->chn, XMP_MAX_CHANNELS) : 0;
    bool wasMuted[XMP_MAX_CHANNELS] = {};
    for (int channel = 0; channel < channels; ++channel) {
        wasMuted[channel] = xmp_channel_mute(ctx, channel, 1) == 1;
    }
    const int volume = xmp_get_player(ctx, XMP_PLAYER_VOLUME);
    xmp_set_player(ctx, XMP_PLAYER_VOLUME, 0);
    SyncCollector collector(syncs);
    while (!ended && !(cancelled && cancelled->load(std::memory_order_relaxed))) {
        render(nullptr, 1u << 20, syncs ? &collector : nullptr);
    }
    // Restored for a later seek, which plays from the start again.
    xmp_set_player(ctx, XMP_PLAYER_VOLUME, volume);
    for (int channel = 0; channel < channels; ++channel) {
        xmp_channel_mute(ctx, channel, wasMuted[channel] ? 1 : 0);
    }
    return true;
}

bool VxModuleRenderer::renderWhole(std::vector<int16_t>& frames, std::vector<VxSyncEvent>* syncs)
{
    SyncCollector collector(syncs);
    if (!context) {
        return false;
    }
    constexpr uint32_t BLOCK = 1u << 16;
    while (!ended) {
        const size_t base = frames.size();
        frames.resize(base + 2 * static_cast<size_t>(BLOCK));
        const uint32_t count = render(frames.data() + base, BLOCK, syncs ? &collector : nullptr);
        frames.resize(base + 2 * static_cast<size_t>(count));
    }
    return true;
}
