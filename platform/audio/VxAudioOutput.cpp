#include "platform/audio/VxAudioOutput.h"

#include "platform/audio/VxManualAudio.h"
#include "platform/audio/VxModuleRenderer.h"
#include "platform/audio/VxSoundStream.h"

#include <algorithm>
#include <cmath>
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
    clock.reset(info.queuedFrames, driver->getHeardFrame, device);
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
    uint32_t made = 0;
    const uint64_t channelStart = channel ? channel->getPosition() : 0;
    if (channel && playing && !paused && !channel->isEnd()) {
        scheduler.setBlock(deviceFrames, channelStart);
        made = channel->render(out, frames, syncsEnabled ? &scheduler : nullptr);
    }
    memset(out + 2 * made, 0, (frames - made) * 2 * sizeof(int16_t));
    if (channel) {
        spans[spanNext] = Span{deviceFrames, channelStart, made};
        spanNext = (spanNext + 1) % SPAN_CAPACITY;
        spanCount = std::min(spanCount + 1, SPAN_CAPACITY);
    }
    clock.onBlock(deviceFrames, frames);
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
    IVxAudioSource* old = nullptr;
    {
        DeviceLock hold(driver, device);
        old = channel;
        channel = nullptr;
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
    return static_cast<double>(channelAt(clock.getHeardFrame())) / VX_AUDIO_RATE;
}

bool VxAudioOutput::setPosition(double seconds)
{
    DeviceLock hold(driver, device);
    if (!channel || !std::isfinite(seconds) || seconds < 0.0) {
        return false;
    }
    const uint64_t frame = static_cast<uint64_t>(std::llround(seconds * VX_AUDIO_RATE));
    const uint64_t before = channel->getPosition();
    const bool moved = channel->seek(frame);
    // What was rendered before the move is no longer the channel's future.
    if (moved || channel->getPosition() != before) {
        clearTimeline(channel->getPosition());
    }
    return moved;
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
