#include "platform/audio/VxAudioOutput.h"

#include "platform/audio/VxManualAudio.h"
#include "platform/audio/VxModuleRenderer.h"
#include "platform/audio/VxSoundStream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Either kind of channel, made the same way: false with the source's reason.
template <class Source>
IVxAudioSource* makeSource(bool (Source::*load)(const void*, size_t), const void* data, size_t size,
    std::string& error)
{
    Source* source = new (std::nothrow) Source;
    if (!source) {
        error = "out of memory";
        return nullptr;
    }
    if (!(source->*load)(data, size)) {
        error = source->getError();
        delete source;
        return nullptr;
    }
    return source;
}

// The latency the listener set, in frames; false when unset. A value that is
// no number of milliseconds from 0 to 2000 is named in note and ignored.
bool readUserLatency(uint32_t& frames, std::string& note)
{
    const char* text = getenv(VX_AUDIO_LATENCY_VARIABLE);
    if (!text || !text[0]) {
        return false;
    }
    char* end = nullptr;
    const double milliseconds = strtod(text, &end);
    if (*end != '\0' || !(milliseconds >= 0.0 && milliseconds <= 2000.0)) {
        note = std::string("; ") + VX_AUDIO_LATENCY_VARIABLE + "=\"" + text +
            "\" ignored: not a number of milliseconds from 0 to 2000";
        return false;
    }
    frames = static_cast<uint32_t>(std::lround(milliseconds * VX_AUDIO_RATE / 1000.0));
    return true;
}

// Holds the device lock for a scope.
class DeviceLock {
public:
    DeviceLock(const VxAudioDriver* driver_, void* device_) : driver(driver_), device(device_)
    {
        if (driver) {
            driver->lock(device);
        }
    }
    ~DeviceLock()
    {
        if (driver) {
            driver->unlock(device);
        }
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    const VxAudioDriver* driver;
    void* device;
};

} // namespace

VxAudioOutput::~VxAudioOutput()
{
    close();
    stopSeeks();
}

bool VxAudioOutput::open(int deviceId, VxWindowHandle syncWindow, unsigned syncMessage)
{
    if (deviceId == DEFAULT_DEVICE) {
        return openDriver(VxManualAudio::getInstalled() ? VX_MANUAL_AUDIO_DRIVER : VX_SDL_AUDIO_DRIVER,
            syncWindow, syncMessage);
    }
    if (deviceId == SILENT_DEVICE) {
        return openDriver(VX_SILENT_AUDIO_DRIVER, syncWindow, syncMessage);
    }
    close();
    error = "no such audio device";
    return false;
}

bool VxAudioOutput::openDriver(const VxAudioDriver& driver_, VxWindowHandle syncWindow, unsigned syncMessage)
{
    close();
    error.clear();
    const VxAudioCallbacks callbacks{this, fillThunk, playedThunk};
    VxAudioDeviceInfo info;
    void* opened = nullptr;
    if (!driver_.open(&opened, callbacks, info, error)) {
        return false;
    }
    driver = &driver_;
    device = opened;
    deviceFrames = 0;
    uint32_t latency = info.queuedFrames;
    std::string ignored;
    const bool fromUser = info.audible && readUserLatency(latency, ignored);
    char note[256];
    snprintf(note, sizeof note, "%s device, %u-frame buffer, latency %.1f ms (%s)", info.name, info.bufferFrames,
        latency * 1000.0 / VX_AUDIO_RATE,
        driver->getHeardFrame ? "counted by the device"
            : fromUser ? VX_AUDIO_LATENCY_VARIABLE : "as the device reports it");
    latencyNote = note + ignored;
    clock.reset(latency, driver->getHeardFrame, device);
    // A device that reports what it plays is driven by its caller; the others
    // play on threads of their own, and so does the scheduler.
    scheduler.start(clock, syncWindow, syncMessage, driver->getHeardFrame == nullptr);
    return true;
}

void VxAudioOutput::close()
{
    if (!driver) {
        return;
    }
    stop();
    stopSeeks();
    driver->close(device);
    // No fill runs from here on: the rest needs no device lock.
    driver = nullptr;
    device = nullptr;
    scheduler.stop();
    freeChannel();
    deviceFrames = 0;
    clock.reset(0, nullptr, nullptr);
}

void VxAudioOutput::fillThunk(void* output, int16_t* out, uint32_t frames)
{
    static_cast<VxAudioOutput*>(output)->fill(out, frames);
}

void VxAudioOutput::playedThunk(void* output)
{
    static_cast<VxAudioOutput*>(output)->scheduler.postDue();
}

// Runs on the device's thread with the device lock held.
void VxAudioOutput::fill(int16_t* out, uint32_t frames)
{
    // Stamped as taken: the device plays the block from about now.
    clock.onBlock(deviceFrames, frames);
    uint32_t made = 0;
    const uint64_t channelStart = seeking ? seekFrame : channel ? channel->getPosition() : 0;
    if (channel && playing && !paused && !seeking && !channel->isEnd()) {
        scheduler.setBlock(deviceFrames, channelStart);
        made = channel->render(out, frames, syncsEnabled ? &scheduler : nullptr);
        if (syncsEnabled) {
            scheduler.postAhead();
        }
    }
    memset(out + 2 * made, 0, (frames - made) * 2 * sizeof(int16_t));
    if (channel) {
        spans[spanNext] = Span{deviceFrames, channelStart, made};
        spanNext = (spanNext + 1) % SPAN_CAPACITY;
        spanCount = std::min(spanCount + 1, SPAN_CAPACITY);
    }
    deviceFrames += frames;
    scheduler.wake();
}

bool VxAudioOutput::load(ChannelKind kind_, const void* data, size_t size)
{
    freeChannel();
    IVxAudioSource* made = kind_ == CHANNEL_MODULE
        ? makeSource<VxModuleRenderer>(&VxModuleRenderer::load, data, size, error)
        : makeSource<VxSoundStream>(&VxSoundStream::open, data, size, error);
    if (!made) {
        return false;
    }
    {
        std::lock_guard<std::mutex> seekLock(seekMutex);
        channelData = data;
        channelSize = size;
    }
    DeviceLock hold(driver, device);
    channel = made;
    kind = kind_;
    clearTimeline(0);
    return true;
}

bool VxAudioOutput::loadModule(const void* data, size_t size)
{
    return load(CHANNEL_MODULE, data, size);
}

bool VxAudioOutput::loadStream(const void* data, size_t size)
{
    return load(CHANNEL_STREAM, data, size);
}

bool VxAudioOutput::enableSyncs()
{
    DeviceLock hold(driver, device);
    if (!channel || kind != CHANNEL_MODULE) {
        error = "no module to take syncs from";
        return false;
    }
    const VxModuleRenderer& module = *static_cast<VxModuleRenderer*>(channel);
    if (!module.hasSyncMap()) {
        error = std::string("the module's sync effects cannot be read: ") + module.getSyncMap().getError();
        return false;
    }
    syncsEnabled = true;
    return true;
}

void VxAudioOutput::freeChannel()
{
    {
        // Waits for a seek reading the bytes, and cancels it.
        std::lock_guard<std::mutex> seekLock(seekMutex);
        seekCurrent = ++seekRequest;
        channelData = nullptr;
        channelSize = 0;
    }
    IVxAudioSource* old = nullptr;
    {
        DeviceLock hold(driver, device);
        old = channel;
        channel = nullptr;
        seeking = false;
        syncsEnabled = false;
        playing = false;
        paused = false;
        clearTimeline(0);
    }
    delete old;
}

bool VxAudioOutput::hasChannel()
{
    DeviceLock hold(driver, device);
    return channel != nullptr;
}

void VxAudioOutput::start()
{
    if (!driver) {
        return;
    }
    clock.run();
    scheduler.wake();
    driver->pause(device, false);
}

void VxAudioOutput::stop()
{
    if (!driver) {
        return;
    }
    // A device waits for a running fill, which holds the device lock: not held here.
    driver->pause(device, true);
    clock.freeze();
    scheduler.halt();
}

void VxAudioOutput::play()
{
    DeviceLock hold(driver, device);
    playing = channel != nullptr;
}

void VxAudioOutput::pause()
{
    DeviceLock hold(driver, device);
    paused = channel != nullptr;
}

void VxAudioOutput::resume()
{
    DeviceLock hold(driver, device);
    paused = false;
}

double VxAudioOutput::getPosition()
{
    DeviceLock hold(driver, device);
    if (!channel) {
        return -1.0;
    }
    // A sync handed over says its frame is heard, even where a later block
    // has moved the clock a little back since.
    const int64_t heard = std::max(clock.getHeardFrame(), scheduler.getHeardFloor());
    return static_cast<double>(channelAt(heard)) / VX_AUDIO_RATE;
}

bool VxAudioOutput::setPosition(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0.0) {
        return false;
    }
    const uint64_t frame = static_cast<uint64_t>(std::llround(seconds * VX_AUDIO_RATE));
    {
        DeviceLock hold(driver, device);
        if (!channel) {
            return false;
        }
        // A run on the manual device that must be the same every time waits
        // for the seek rather than hearing silence, however long it takes.
        const bool atOnce = driver == &VX_MANUAL_AUDIO_DRIVER && VxManualAudio::getInstalled() &&
                            VxManualAudio::getInstalled()->isSeekingAtOnce();
        if (kind != CHANNEL_MODULE || atOnce) {
            const uint64_t before = channel->getPosition();
            const bool moved = channel->seek(frame);
            // What was rendered before the move is no longer the channel's future.
            if (moved || channel->getPosition() != before) {
                clearTimeline(channel->getPosition());
            }
            return moved;
        }
        // A module seeks by rendering from its start: never here, where the
        // device waits for the lock.
        if (!static_cast<VxModuleRenderer*>(channel)->canReach(frame)) {
            return false;
        }
        seeking = true;
        seekFrame = frame;
        clearTimeline(frame);
        // The target first: a seek thread that sees the new request sees it.
        seekTarget = frame;
        seekCurrent = ++seekRequest;
    }
    // Not under the device lock: the seek thread holds this one while it loads.
    std::lock_guard<std::mutex> seekLock(seekMutex);
    if (!seeker.joinable()) {
        seekQuit = false;
        seeker = std::thread([this] { runSeeks(); });
    }
    seekWake.notify_all();
    return true;
}

bool VxAudioOutput::isSeeking()
{
    DeviceLock hold(driver, device);
    return seeking;
}

// The seek thread: renders a fresh copy of the module up to the point, then
// hands it to the device in place of the old one. A newer request, or the
// channel freed, drops the work done.
void VxAudioOutput::runSeeks()
{
    constexpr uint64_t STEP = VX_AUDIO_RATE;   // a newer request is looked for once a second of music
    std::unique_lock<std::mutex> lock(seekMutex);
    uint64_t served = 0;   // none yet: the latest request is served
    while (!seekQuit) {
        if (seekCurrent == served || !channelData) {
            served = seekCurrent;
            seekWake.wait(lock);
            continue;
        }
        const uint64_t request = seekCurrent;
        const uint64_t target = seekTarget;
        std::string ignored;
        IVxAudioSource* fresh = makeSource<VxModuleRenderer>(&VxModuleRenderer::load, channelData, channelSize, ignored);
        lock.unlock();
        uint64_t reached = 0;
        bool ended = !fresh;
        while (fresh && reached < target && seekCurrent == request && !ended) {
            reached = std::min(target, reached + STEP);
            ended = !fresh->seek(reached);
        }
        IVxAudioSource* old = fresh;
        {
            DeviceLock hold(driver, device);
            if (fresh && seekCurrent == request && channel) {
                old = channel;
                channel = fresh;
                seeking = false;
                clearTimeline(fresh->getPosition());
            }
        }
        delete old;
        lock.lock();
        served = request;
    }
}

void VxAudioOutput::stopSeeks()
{
    {
        std::lock_guard<std::mutex> lock(seekMutex);
        seekQuit = true;
        seekWake.notify_all();
    }
    if (seeker.joinable()) {
        seeker.join();
    }
}

uint64_t VxAudioOutput::getDeviceFrames()
{
    DeviceLock hold(driver, device);
    return deviceFrames;
}

uint64_t VxAudioOutput::channelAt(int64_t heardFrame) const
{
    if (spanCount == 0) {
        return floorChannel;
    }
    for (unsigned i = 0; i < spanCount; ++i) {
        const Span& span = spans[(spanNext + SPAN_CAPACITY - 1 - i) % SPAN_CAPACITY];
        if (heardFrame >= static_cast<int64_t>(span.device)) {
            const uint64_t into = static_cast<uint64_t>(heardFrame) - span.device;
            return span.channel + std::min<uint64_t>(into, span.frames);
        }
    }
    // Before every block still remembered: where the oldest one began.
    return spans[(spanNext + SPAN_CAPACITY - spanCount) % SPAN_CAPACITY].channel;
}

void VxAudioOutput::clearTimeline(uint64_t channelFrame)
{
    spanCount = 0;
    spanNext = 0;
    floorChannel = channelFrame;
    scheduler.clear();
}
