#include "engine/display/VxMusic.h"

#include "engine/kernel/IVxError.h"
#include "engine/kernel/IVxServer.h"
#include "engine/kernel/VxEngine.h"
#include "engine/storage/IVxInputStream.h"
#include "platform/audio/VxModuleRenderer.h"
#include "platform/audio/VxXmReader.h"

#include <new>

namespace {
const char* const MODULE = "Music";
const char* const SYNC_MESSAGE_NAME = "Vexlin Music Sync Message";
} // namespace

intptr_t VxMusicWindow::onMessage(unsigned message, uintptr_t wParam, intptr_t lParam)
{
    if (message != syncMessage) {
        return defaultProc(message, wParam, lParam);
    }
    unsigned char value = static_cast<unsigned char>(wParam & 0xFF);
    if (gServer) {
        gServer->send(MSG_MUSIC_SYNC, ID_ALL, ID_MUSIC, &value);
    }
    return 0;
}

IVxMusic* VxMusic::create(IVxInputStream& stream)
{
    VxMusic* music = new (std::nothrow) VxMusic;
    if (!music) {
        return nullptr;
    }
    if (!music->open(stream)) {
        delete music;
        return nullptr;
    }
    return music;
}

VxMusic::VxMusic() : VxServerObject(ID_MUSIC) {}

VxMusic::~VxMusic()
{
    close();
}

bool VxMusic::open(IVxInputStream& stream)
{
    close();
    const unsigned syncMessage = vxRegisterWindowMessage(SYNC_MESSAGE_NAME);
    if (syncMessage == 0) {
        gError->reportError(MODULE, "Unable to register music sync message.");
        return false;
    }
    delete window;
    window = new (std::nothrow) VxMusicWindow(syncMessage);
    if (!window || !window->create(VX_WINDOW_MESSAGE_ONLY)) {
        gError->reportError(MODULE, "Unable to create system message window.");
        return false;
    }
    if (!output.open(VxAudioOutput::DEFAULT_DEVICE, window->getHandle(), syncMessage)) {
        // The dialog names the cause: the log file's name is told nowhere.
        if (!gError->askContinue(MODULE, "The audio output could not be opened: %s.", output.getError())) {
            return false;
        }
        // No sound card: the silent output keeps the show and its syncs on time.
        if (!output.open(VxAudioOutput::SILENT_DEVICE, window->getHandle(), syncMessage)) {
            gError->logError(MODULE, "%s", output.getError());
            return false;
        }
    }
    gError->logError(MODULE, "Audio output: %s.", output.getLatencyNote());
    const uint32_t size = stream.getSize();
    fileData.allocate(size);
    if (size > 0) {
        const uint32_t got = fileData.getData() ? stream.read(fileData.getData(), size) : 0;
        if (got < size) {
            return gError->askContinue(MODULE, "Unable to read data from music file.\nOnly %u of %u bytes could be read.",
                got, size);
        }
    }
    if (output.loadModule(fileData.getData(), size)) {
        channel = CHANNEL_MODULE;
        // The replayer plays a cut sample without complaint; the maker should hear of it.
        VxXmReader layout;
        if (layout.read(fileData.getData(), size) && layout.isSampleDataCut()) {
            gError->logError(MODULE, "Warning: the module's sample data is cut short; it plays with what is there.");
        }
        if (!output.enableSyncs()) {
            return gError->askContinue(MODULE, "Unable to set music channel synchronizer.\n%s.", output.getError());
        }
        return true;
    }
    // Kept for the log, in case the file is no sound either.
    char moduleError[256];
    formatString(moduleError, sizeof moduleError, "%s", output.getError());
    if (!output.loadStream(fileData.getData(), size)) {
        return gError->askContinue(MODULE, "Unable to load music file as any known format.\nAs a module: %s. As a sound: %s.",
            moduleError, output.getError());
    }
    channel = CHANNEL_STREAM;
    return true;
}

void VxMusic::close()
{
    stop();
    playing = false;
    paused = false;
    // The channel plays from fileData: it goes first.
    output.freeChannel();
    channel = CHANNEL_NONE;
    cues.clear();
    cuesKnown = false;
    fileData.release();
    // Joins the audio threads: no sync is posted to the window after this.
    output.close();
    delete window;
    window = nullptr;
}

void VxMusic::play()
{
    stop();
    output.start();
    if (channel != CHANNEL_NONE) {
        output.play();
    }
    playing = true;
}

void VxMusic::stop()
{
    if (playing) {
        output.stop();
        playing = false;
    }
}

void VxMusic::pause()
{
    if (!paused) {
        output.pause();
        paused = true;
    }
}

void VxMusic::resume()
{
    if (paused) {
        output.resume();
        paused = false;
    }
}

float VxMusic::getPosition()
{
    if (channel == CHANNEL_NONE) {
        return 0.0f;
    }
    const double seconds = output.getPosition();
    return seconds > 0.0 ? static_cast<float>(seconds) : 0.0f;
}

bool VxMusic::setPosition(float seconds)
{
    if (channel == CHANNEL_NONE) {
        return false;
    }
    return output.setPosition(seconds);
}

bool VxMusic::setFramePosition(uint64_t frame)
{
    if (channel == CHANNEL_NONE) {
        return false;
    }
    // A frame count well below 2^53 survives the trip through seconds exactly.
    return output.setPosition(static_cast<double>(frame) / VX_AUDIO_RATE);
}

uint32_t VxMusic::getCues(const VxMusicCue** list)
{
    if (channel == CHANNEL_MODULE && !cuesKnown) {
        cuesKnown = true;
        // A replayer of its own: the one that is heard keeps its place.
        VxModuleRenderer renderer;
        if (renderer.load(fileData.getData(), fileData.getCapacity())) {
            std::vector<VxSyncEvent> syncs;
            renderer.skipToEnd(&syncs);
            cues.reserve(syncs.size());
            for (const VxSyncEvent& sync : syncs) {
                cues.push_back(VxMusicCue{sync.frame, sync.value});
            }
        }
    }
    *list = cues.empty() ? nullptr : cues.data();
    return static_cast<uint32_t>(cues.size());
}
