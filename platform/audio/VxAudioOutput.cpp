#include "platform/audio/VxAudioOutput.h"

#include "platform/audio/VxAudioSource.h"
#include "platform/audio/VxModuleRenderer.h"
#include "platform/audio/VxSoundStream.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned SPAN_CAPACITY = 32;
constexpr unsigned PENDING_CAPACITY = 4096;
// The sync thread looks again at least this often, in case the device stalls.
constexpr auto SYNC_POLL = std::chrono::milliseconds(20);

double framesToSeconds(double frames)
{
    return frames / VX_AUDIO_RATE;
}

// The sync and silent threads keep time for the show: on a busy machine a
// late wake-up is a late scene. Where the system refuses, they run as they are.
void raiseThreadPriority()
{
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL);
}

} // namespace

struct VxAudioOutput::State : IVxSyncSink {
    // One block handed to the device: where it sits on the device's clock
    // and which frames of the channel it carries.
    struct Span {
        uint64_t device;
        uint64_t channel;
        uint32_t frames;
    };
    struct Pending {
        uint64_t device;
        uint8_t value;
    };

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::string error;

    bool open = false;
    bool silent = false;
    VxManualAudio* manual = nullptr;   // the device, when a manual one plays
    bool sdlStarted = false;
    SDL_AudioDeviceID device = 0;
    std::thread silentThread;
    std::thread syncThread;
    bool quit = false;
    IVxSyncTarget* target = nullptr;
    std::vector<int16_t> silentBuffer;

    // The device's clock: the last block it took, and when.
    bool running = false;
    uint64_t deviceFrames = 0;
    bool clockValid = false;
    uint64_t clockFrames = 0;
    uint32_t clockLength = 0;
    Clock::time_point clockTime;
    int64_t frozenHeard = -1;
    uint32_t latency = 0;

    IVxAudioSource* channel = nullptr;
    VxModuleRenderer* module = nullptr;   // the channel, when it is a module
    bool syncsEnabled = false;
    bool playing = false;
    bool paused = false;

    Span spans[SPAN_CAPACITY] = {};
    unsigned spanCount = 0;
    unsigned spanNext = 0;
    uint64_t floorChannel = 0;

    Pending pending[PENDING_CAPACITY] = {};
    unsigned pendingHead = 0;
    unsigned pendingCount = 0;
    uint64_t mixDevice = 0;   // the block being rendered, for onSync
    uint64_t mixChannel = 0;

    void mix(int16_t* out, uint32_t frames);
    void onSync(const VxSyncEvent& sync) override;
    int64_t heard(Clock::time_point now) const;
    uint64_t channelAt(int64_t heardFrame) const;
    void clearTimeline(uint64_t channelFrame);
    void runSyncs();
    void runSilent();
    void postDue(std::unique_lock<std::mutex>& lock);
};

namespace {
VxManualAudio* gManualAudio = nullptr;
} // namespace

void VxAudioOutput::State::mix(int16_t* out, uint32_t frames)
{
    std::lock_guard<std::mutex> lock(mutex);
    uint32_t made = 0;
    const uint64_t channelStart = channel ? channel->getPosition() : 0;
    if (channel && playing && !paused && !channel->isEnd()) {
        mixDevice = deviceFrames;
        mixChannel = channelStart;
        made = channel->render(out, frames, syncsEnabled ? this : nullptr);
    }
    memset(out + 2 * made, 0, (frames - made) * 2 * sizeof(int16_t));
    if (channel) {
        spans[spanNext] = Span{deviceFrames, channelStart, made};
        spanNext = (spanNext + 1) % SPAN_CAPACITY;
        spanCount = std::min(spanCount + 1, SPAN_CAPACITY);
    }
    clockValid = true;
    clockFrames = deviceFrames;
    clockLength = frames;
    clockTime = Clock::now();
    deviceFrames += frames;
    wake.notify_all();
}

void VxAudioOutput::State::onSync(const VxSyncEvent& sync)
{
    if (pendingCount == PENDING_CAPACITY) {
        // Thousands of syncs inside two device blocks: the oldest go first.
        pendingHead = (pendingHead + 1) % PENDING_CAPACITY;
        --pendingCount;
    }
    const unsigned slot = (pendingHead + pendingCount) % PENDING_CAPACITY;
    pending[slot] = Pending{mixDevice + (sync.frame - mixChannel), sync.value};
    ++pendingCount;
}

// The device frame being heard: the block the device took last started
// playing when it was taken, less what the device still holds before it.
int64_t VxAudioOutput::State::heard(Clock::time_point now) const
{
    if (!clockValid) {
        return -1;
    }
    if (!running) {
        return frozenHeard;
    }
    if (manual) {
        // The last frame taken is the one being heard: a sync lands once its
        // row's first frame has been played, never before.
        return static_cast<int64_t>(deviceFrames) - 1;
    }
    const double elapsed = std::chrono::duration<double>(now - clockTime).count() * VX_AUDIO_RATE;
    const int64_t into = static_cast<int64_t>(std::min<double>(std::max(elapsed, 0.0), clockLength));
    return static_cast<int64_t>(clockFrames) + into - static_cast<int64_t>(latency);
}

uint64_t VxAudioOutput::State::channelAt(int64_t heardFrame) const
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

void VxAudioOutput::State::clearTimeline(uint64_t channelFrame)
{
    spanCount = 0;
    spanNext = 0;
    floorChannel = channelFrame;
    pendingHead = 0;
    pendingCount = 0;
}

// The manual device's dispatch: every sync played by now, on this thread.
void VxAudioOutput::State::postDue(std::unique_lock<std::mutex>& lock)
{
    while (pendingCount > 0 && heard(Clock::now()) >= static_cast<int64_t>(pending[pendingHead].device)) {
        const Pending next = pending[pendingHead];
        pendingHead = (pendingHead + 1) % PENDING_CAPACITY;
        --pendingCount;
        IVxSyncTarget* to = target;
        lock.unlock();
        if (to) {
            to->postSync(next.value);
        }
        lock.lock();
    }
}

void VxAudioOutput::State::runSyncs()
{
    raiseThreadPriority();
    std::unique_lock<std::mutex> lock(mutex);
    while (!quit) {
        if (pendingCount == 0 || !running || !clockValid) {
            wake.wait(lock);
            continue;
        }
        const Pending next = pending[pendingHead];
        const int64_t now = heard(Clock::now());
        if (now >= static_cast<int64_t>(next.device)) {
            pendingHead = (pendingHead + 1) % PENDING_CAPACITY;
            --pendingCount;
            IVxSyncTarget* to = target;
            lock.unlock();
            if (to) {
                to->postSync(next.value);
            }
            lock.lock();
            continue;
        }
        const auto wait = std::chrono::duration<double>(framesToSeconds(static_cast<double>(next.device - now)));
        wake.wait_for(lock, std::min<Clock::duration>(std::chrono::duration_cast<Clock::duration>(wait), SYNC_POLL));
    }
}

// The silent output: takes one block per block's duration, on deadlines
// kept from the start so that it does not drift.
void VxAudioOutput::State::runSilent()
{
    raiseThreadPriority();
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(framesToSeconds(BUFFER_FRAMES)));
    std::unique_lock<std::mutex> lock(mutex);
    Clock::time_point deadline = Clock::now();
    bool wasRunning = false;
    while (!quit) {
        if (!running) {
            wasRunning = false;
            wake.wait(lock);
            continue;
        }
        if (!wasRunning) {
            deadline = Clock::now();
            wasRunning = true;
        }
        lock.unlock();
        mix(silentBuffer.data(), BUFFER_FRAMES);
        lock.lock();
        deadline += period;
        while (!quit && running && Clock::now() < deadline) {
            wake.wait_until(lock, deadline);
        }
    }
}

namespace {

void SDLCALL audioCallback(void* user, Uint8* stream, int length)
{
    static_cast<VxAudioOutput::State*>(user)->mix(reinterpret_cast<int16_t*>(stream),
        static_cast<uint32_t>(length) / (2 * sizeof(int16_t)));
}

} // namespace

VxAudioOutput::VxAudioOutput() : state(new State) {}

VxAudioOutput::~VxAudioOutput()
{
    close();
    delete state;
}

bool VxAudioOutput::open(int device, IVxSyncTarget* target)
{
    close();
    State& s = *state;
    s.error.clear();
    if (device == DEFAULT_DEVICE && gManualAudio) {
        if (gManualAudio->state) {
            s.error = "the manual audio device plays another output";
            return false;
        }
        s.manual = gManualAudio;
        s.manual->state = &s;
        s.latency = 0;
        s.silentBuffer.assign(2 * static_cast<size_t>(BUFFER_FRAMES), 0);
    } else if (device == DEFAULT_DEVICE) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            s.error = std::string("no audio output: ") + SDL_GetError();
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(VX_AUDIO_RATE);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = BUFFER_FRAMES;
        want.callback = audioCallback;
        want.userdata = &s;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the device wants.
        s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (s.device == 0) {
            s.error = std::string("no audio device: ") + SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        s.sdlStarted = true;
        // Drivers that sleep a block's length after taking it play each
        // block as it is taken; real devices hold one more block queued.
        const char* driver = SDL_GetCurrentAudioDriver();
        const bool paced = driver && (strcmp(driver, "dummy") == 0 || strcmp(driver, "disk") == 0);
        s.latency = paced ? 0 : have.samples;
    } else if (device == SILENT_DEVICE) {
        s.silent = true;
        s.latency = 0;
        s.silentBuffer.assign(2 * static_cast<size_t>(BUFFER_FRAMES), 0);
    } else {
        s.error = "no such audio device";
        return false;
    }
    s.target = target;
    s.quit = false;
    s.open = true;
    if (s.manual) {
        return true;
    }
    s.syncThread = std::thread([&s] { s.runSyncs(); });
    if (s.silent) {
        s.silentThread = std::thread([&s] { s.runSilent(); });
    }
    return true;
}

void VxAudioOutput::close()
{
    State& s = *state;
    if (!s.open) {
        return;
    }
    stop();
    if (s.sdlStarted) {
        // Joins SDL's audio thread: no callback runs after this.
        SDL_CloseAudioDevice(s.device);
        s.device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.sdlStarted = false;
    }
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.quit = true;
        s.wake.notify_all();
    }
    if (s.silentThread.joinable()) {
        s.silentThread.join();
    }
    if (s.syncThread.joinable()) {
        s.syncThread.join();
    }
    freeChannel();
    if (s.manual) {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.manual->state = nullptr;
        s.manual = nullptr;
    }
    s.open = false;
    s.silent = false;
    s.target = nullptr;
    s.silentBuffer.clear();
    s.deviceFrames = 0;
    s.clockValid = false;
    s.frozenHeard = -1;
    s.running = false;
}

bool VxAudioOutput::isOpen() const
{
    return state->open;
}

bool VxAudioOutput::isSilent() const
{
    return state->silent;
}

const char* VxAudioOutput::getError() const
{
    return state->error.c_str();
}

bool VxAudioOutput::loadModule(const void* data, size_t size)
{
    freeChannel();
    VxModuleRenderer* module = new (std::nothrow) VxModuleRenderer;
    if (!module) {
        state->error = "out of memory";
        return false;
    }
    if (!module->load(data, size)) {
        state->error = module->getError();
        delete module;
        return false;
    }
    std::lock_guard<std::mutex> lock(state->mutex);
    state->channel = module;
    state->module = module;
    state->clearTimeline(0);
    return true;
}

bool VxAudioOutput::loadStream(const void* data, size_t size)
{
    freeChannel();
    VxSoundStream* stream = new (std::nothrow) VxSoundStream;
    if (!stream) {
        state->error = "out of memory";
        return false;
    }
    if (!stream->open(data, size)) {
        state->error = stream->getError();
        delete stream;
        return false;
    }
    std::lock_guard<std::mutex> lock(state->mutex);
    state->channel = stream;
    state->module = nullptr;
    state->clearTimeline(0);
    return true;
}

bool VxAudioOutput::enableSyncs()
{
    std::lock_guard<std::mutex> lock(state->mutex);
    if (!state->module) {
        state->error = "no module to take syncs from";
        return false;
    }
    if (!state->module->hasSyncMap()) {
        state->error = std::string("the module's sync effects cannot be read: ") +
            state->module->getSyncMap().getError();
        return false;
    }
    state->syncsEnabled = true;
    return true;
}

void VxAudioOutput::freeChannel()
{
    IVxAudioSource* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        old = state->channel;
        state->channel = nullptr;
        state->module = nullptr;
        state->syncsEnabled = false;
        state->playing = false;
        state->paused = false;
        state->clearTimeline(0);
    }
    delete old;
}

bool VxAudioOutput::hasChannel() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->channel != nullptr;
}

void VxAudioOutput::start()
{
    State& s = *state;
    if (!s.open) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.running = true;
        s.wake.notify_all();
    }
    if (s.sdlStarted) {
        SDL_PauseAudioDevice(s.device, 0);
    }
}

void VxAudioOutput::stop()
{
    State& s = *state;
    if (!s.open) {
        return;
    }
    // SDL waits for a running callback, which takes the mutex: not held here.
    if (s.sdlStarted) {
        SDL_PauseAudioDevice(s.device, 1);
    }
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.running) {
        s.frozenHeard = s.heard(Clock::now());
        s.running = false;
    }
    s.wake.notify_all();
}

void VxAudioOutput::play()
{
    std::lock_guard<std::mutex> lock(state->mutex);
    state->playing = state->channel != nullptr;
}

void VxAudioOutput::pause()
{
    std::lock_guard<std::mutex> lock(state->mutex);
    state->paused = state->channel != nullptr;
}

void VxAudioOutput::resume()
{
    std::lock_guard<std::mutex> lock(state->mutex);
    state->paused = false;
}

double VxAudioOutput::getPosition()
{
    std::lock_guard<std::mutex> lock(state->mutex);
    if (!state->channel) {
        return -1.0;
    }
    return framesToSeconds(static_cast<double>(state->channelAt(state->heard(Clock::now()))));
}

bool VxAudioOutput::setPosition(double seconds)
{
    std::lock_guard<std::mutex> lock(state->mutex);
    if (!state->channel || !std::isfinite(seconds) || seconds < 0.0) {
        return false;
    }
    const uint64_t frame = static_cast<uint64_t>(std::llround(seconds * VX_AUDIO_RATE));
    const uint64_t before = state->channel->getPosition();
    const bool moved = state->channel->seek(frame);
    // What was rendered before the move is no longer the channel's future.
    if (moved || state->channel->getPosition() != before) {
        state->clearTimeline(state->channel->getPosition());
    }
    return moved;
}

uint64_t VxAudioOutput::getDeviceFrames()
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->deviceFrames;
}

uint32_t VxAudioOutput::getLatencyFrames() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->latency;
}

VxManualAudio::~VxManualAudio()
{
    if (gManualAudio == this) {
        gManualAudio = nullptr;
    }
}

void VxManualAudio::install(VxManualAudio* device)
{
    gManualAudio = device;
}

VxManualAudio* VxManualAudio::getInstalled()
{
    return gManualAudio;
}

uint64_t VxManualAudio::advance(uint64_t frames, int16_t* out)
{
    VxAudioOutput::State* s = state;
    if (!s) {
        if (out) {
            memset(out, 0, frames * 2 * sizeof(int16_t));
        }
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        if (!s->running) {
            if (out) {
                memset(out, 0, frames * 2 * sizeof(int16_t));
            }
            return 0;
        }
    }
    uint64_t done = 0;
    while (done < frames) {
        const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(frames - done, VxAudioOutput::BUFFER_FRAMES));
        int16_t* block = out ? out + 2 * done : s->silentBuffer.data();
        s->mix(block, count);
        done += count;
    }
    std::unique_lock<std::mutex> lock(s->mutex);
    s->postDue(lock);
    return done;
}

uint64_t VxManualAudio::getFrames()
{
    VxAudioOutput::State* s = state;
    if (!s) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(s->mutex);
    return s->deviceFrames;
}
