#include "engine/kernel/VxSystem.h"

#include "engine/display/IVxDisplay.h"
#include "engine/display/IVxMusic.h"
#include "engine/display/VxDisplay.h"
#include "engine/display/VxMusic.h"
#include "engine/display/VxWindow.h"
#include "engine/kernel/IVxServer.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxError.h"
#include "engine/storage/IVxStorage.h"
#include "engine/storage/IVxStream.h"
#include "engine/storage/VxString.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

namespace {
constexpr uint64_t MUSIC_RATE = 44100;
// Far above any module the show plays; a larger file is a mistake, not music.
constexpr uint32_t VX_MUSIC_FILE_LIMIT = 64u << 20;
} // namespace

VxSystem::VxSystem() : VxServerObject(ID_SYSTEM)
{
    clock.reset();
}

VxSystem::~VxSystem()
{
    closeMusic();
    closeDisplay();
    stopRequested = false;
    time = previousTime = 0.0f;
    delete music;
    music = nullptr;
    delete display;
    display = nullptr;
}

void VxSystem::broadcast(int code, void* data)
{
    if (gServer) {
        gServer->send(code, ID_ALL, id, data);
    }
}

bool VxSystem::run()
{
    if (clock.isStarted()) {
        return false;
    }
    clock.start();
    broadcast(MSG_START, nullptr);
    while (!stopRequested) {
        if (musicWatch.poll()) {
            reloadRequested = true;
        }
        if (reloadRequested) {
            reloadRequested = false;
            beginReload();
        }
        finishReload();
        if (seekRequested) {
            seekRequested = false;
            rebuild(seekTarget);
        }
        if (!pumpMessages()) {
            requestStop();
        }
        previousTime = time;
        time = static_cast<float>(clock.now());
        // Taken from the two float times, so that it equals getFrameTime and
        // is exactly 0 while paused (the double reading minus its own float
        // rounding can come out just below 0). It travels by pointer to this
        // local: nothing is allocated.
        float delta = time - previousTime;
        broadcast(MSG_UPDATE, &delta);
        if (display) {
            broadcast(MSG_RENDER, nullptr);
            // A render handler may have closed the display.
            if (display) {
                display->present();
            }
        }
    }
    broadcast(MSG_STOP, nullptr);
    seekRequested = false;
    reloadRequested = false;
    clock.reset();
    stopRequested = false;
    time = previousTime = 0.0f;
    return true;
}

void VxSystem::requestStop()
{
    stopRequested = true;
}

void VxSystem::pause()
{
    // Pausing twice would turn the paused time back into a start instant.
    if (!clock.isStarted() || clock.isPaused()) {
        return;
    }
    broadcast(MSG_PAUSE, nullptr);
    if (music) {
        music->pause();
    }
    clock.pause();
}

void VxSystem::resume()
{
    if (!clock.isStarted() || !clock.isPaused()) {
        return;
    }
    broadcast(MSG_RESUME, nullptr);
    if (music) {
        music->resume();
    }
    clock.resume();
}

bool VxSystem::openDisplay(int width, int height)
{
    closeDisplay();
    if (width <= 0 || height <= 0) {
        return false;
    }
    display = VxDisplay::create(static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!display) {
        return false;
    }
    broadcast(MSG_DISPLAY_OPENED, nullptr);
    return true;
}

void VxSystem::closeDisplay()
{
    broadcast(MSG_DISPLAY_CLOSING, nullptr);
    if (display) {
        delete display;
        display = nullptr;
    }
}

bool VxSystem::openMusic(const char* name)
{
    closeMusic();
    if (!gStorage || !name) {
        return false;
    }
    formatString(musicName, sizeof musicName, "%s", name);
    if (musicWatch.isWatching()) {
        musicWatch.start(musicName);
    }
    // The music's own messages (the replayer's among them) name the file.
    const VxErrorSubject subject(name);
    errno = 0;
    IVxStream* stream = gStorage->openStream(name);
    if (!stream) {
        if (gError) {
            gError->reportError("Music", "Unable to open the music file: %s.", errno ? strerror(errno) : "not found");
        }
        return false;
    }
    if (stream->getSize() > VX_MUSIC_FILE_LIMIT) {
        if (gError) {
            gError->reportError("Music", "The music file is too large (%u bytes; at most %u).", stream->getSize(),
                                VX_MUSIC_FILE_LIMIT);
        }
        delete stream;
        return false;
    }
    music = VxMusic::create(*stream);
    if (music) {
        broadcast(MSG_MUSIC_OPENED, nullptr);
    }
    delete stream;
    return music != nullptr;
}

void VxSystem::closeMusic()
{
    broadcast(MSG_MUSIC_CLOSING, nullptr);
    reloading = false;
    if (music) {
        delete music;
        music = nullptr;
    }
}

bool VxSystem::isRunning()
{
    return clock.isStarted();
}

bool VxSystem::isPaused()
{
    return clock.isPaused();
}

float VxSystem::getTime()
{
    return time;
}

float VxSystem::getFrameTime()
{
    return time - previousTime;
}

void VxSystem::setTime(float seconds)
{
    if (music) {
        music->setPosition(seconds);
    }
    // Before the loop runs there is no clock to move; changing the frame
    // times alone would give the first frame a negative delta.
    if (!clock.isStarted()) {
        return;
    }
    clock.setTime(seconds);
    previousTime = time;
    time = seconds;
}

IVxDisplay* VxSystem::getDisplay()
{
    return display;
}

IVxMusic* VxSystem::getMusic()
{
    return music;
}

void VxSystem::seek(double seconds)
{
    if (!std::isfinite(seconds)) {
        return;
    }
    seekTarget = seconds > 0.0 ? seconds : 0.0;
    seekRequested = true;
}

void VxSystem::setReplayRate(unsigned framesPerSecond)
{
    if (framesPerSecond > 0) {
        replayRate = framesPerSecond;
    }
}

void VxSystem::rebuild(double seconds)
{
    const double step = 1.0 / static_cast<double>(replayRate);
    // The first frame at or after the target; a hair of tolerance so that a
    // target given as frames / rate lands on that frame.
    const uint64_t frames = static_cast<uint64_t>(std::ceil(seconds * replayRate - 1e-6));
    const VxMusicCue* cues = nullptr;
    const uint32_t cueCount = music ? music->getCues(&cues) : 0;
    broadcast(MSG_REWIND, nullptr);
    uint32_t next = 0;
    float frameTime = 0.0f;
    for (uint64_t frame = 0; frame < frames && !stopRequested; ++frame) {
        // A row heard at music frame s belongs to the first frame k with
        // k / rate >= s / 44100, as the music's own delivery has it.
        const uint64_t heard = frame * MUSIC_RATE / replayRate;
        while (next < cueCount && cues[next].frame <= heard) {
            unsigned char value = cues[next].value;
            ++next;
            if (gServer) {
                gServer->send(MSG_MUSIC_SYNC, ID_ALL, ID_MUSIC, &value);
            }
        }
        previousTime = frameTime;
        // The same arithmetic as the clock's: ticks times seconds per tick.
        frameTime = static_cast<float>(static_cast<double>(frame) * step);
        time = frameTime;
        float delta = time - previousTime;
        broadcast(MSG_UPDATE, &delta);
    }
    // The music plays on from the first frame whose rows were not replayed.
    VxSeekResult result{static_cast<double>(frames) * step,
                        frames > 0 ? (frames - 1) * MUSIC_RATE / replayRate + 1 : 0};
    if (music) {
        music->setFramePosition(result.musicFrame);
    }
    clock.setTime(result.seconds);
    previousTime = time = frameTime;
    broadcast(MSG_SEEKED, &result);
}

void VxSystem::reloadMusic()
{
    reloadRequested = true;
}

void VxSystem::watchMusic(bool on)
{
    if (on && musicName[0]) {
        musicWatch.start(musicName);
    } else {
        musicWatch.stop();
    }
}

void VxSystem::beginReload()
{
    if (!music || !gStorage) {
        return;
    }
    // The file as read now is the one loaded: a later save is a change again.
    musicWatch.acceptCurrent();
    const VxErrorSubject subject(musicName);
    errno = 0;
    IVxStream* stream = gStorage->openStream(musicName);
    if (!stream) {
        if (gError) {
            gError->tellError("Music", "The music was not reloaded: the file cannot be opened (%s); the music "
                              "playing goes on.", errno ? strerror(errno) : "not found");
        }
        return;
    }
    if (stream->getSize() > VX_MUSIC_FILE_LIMIT) {
        if (gError) {
            gError->tellError("Music", "The music was not reloaded: the file is too large (%u bytes; at most %u); "
                              "the music playing goes on.", stream->getSize(), VX_MUSIC_FILE_LIMIT);
        }
    } else {
        reloading = music->beginReload(*stream);
    }
    delete stream;
}

void VxSystem::finishReload()
{
    if (!reloading || !music) {
        return;
    }
    const VxErrorSubject subject(musicName);
    const VxReloadState state = music->finishReload();
    if (state == VxReloadState::LOADING) {
        return;
    }
    reloading = false;
    if (state != VxReloadState::SWAPPED) {
        return;
    }
    // The new script's state where the show stands, or where a seek asked
    // for in the meantime is going.
    if (!seekRequested) {
        seekTarget = clock.now();
        seekRequested = true;
    }
}

bool VxSystem::receive(const VxMessage& message)
{
    if (message.code == MSG_QUIT) {
        requestStop();
    }
    return true;
}

bool createSystem()
{
    if (gSystem) {
        return true;
    }
    if (!gServer) {
        return false;
    }
    VxSystem* system = new (std::nothrow) VxSystem;
    if (!system) {
        return false;
    }
    system->closeMusic();
    system->closeDisplay();
    if (!gServer->registerObject(system)) {
        delete system;
        return false;
    }
    gSystem = system;
    return true;
}
