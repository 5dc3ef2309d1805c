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
    // The scans and the channel read the bytes: they go first.
    scan.cancel();
    nextScan.cancel();
    nextData.release();
    swappedUnplaced = false;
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
    const bool moved = output.setPosition(seconds);
    placeSwapped();
    return moved;
}

bool VxMusic::setFramePosition(uint64_t frame)
{
    if (channel == CHANNEL_NONE) {
        return false;
    }
    // A frame count well below 2^53 survives the trip through seconds exactly.
    const bool moved = output.setPosition(static_cast<double>(frame) / VX_AUDIO_RATE);
    placeSwapped();
    return moved;
}

uint32_t VxMusic::getCues(const VxMusicCue** list)
{
    // Listed at the first ask, a seek: most runs never seek, and the walk
    // costs a seek little beside the frames it rebuilds.
    if (channel == CHANNEL_MODULE && !cuesKnown) {
        cuesKnown = true;
        if (!scan.isStarted()) {
            scan.start(fileData.getData(), fileData.getCapacity());
        }
        if (scan.wait()) {
            takeCues(scan);
        }
        scan.cancel();
    }
    *list = cues.empty() ? nullptr : cues.data();
    return static_cast<uint32_t>(cues.size());
}

void VxMusic::takeCues(const VxModuleScan& done)
{
    cues.clear();
    cues.reserve(done.getSyncs().size());
    for (const VxSyncEvent& sync : done.getSyncs()) {
        cues.push_back(VxMusicCue{sync.frame, sync.value});
    }
}

bool VxMusic::beginReload(IVxInputStream& stream)
{
    nextScan.cancel();
    const uint32_t size = stream.getSize();
    nextData.allocate(size);
    const uint32_t got = size > 0 && nextData.getData() ? stream.read(nextData.getData(), size) : 0;
    if (size == 0 || got < size) {
        gError->tellError(MODULE, "The music was not reloaded: %s; the music playing goes on.",
            size == 0 ? "the file is empty" : "the file could not be read whole");
        nextData.release();
        return false;
    }
    nextScan.start(nextData.getData(), size);
    return true;
}

VxReloadState VxMusic::finishReload()
{
    if (!nextScan.isStarted()) {
        return VxReloadState::NONE;
    }
    if (!nextScan.isDone()) {
        return VxReloadState::LOADING;
    }
    if (!nextScan.wait()) {
        gError->tellError(MODULE, "The music was not reloaded: %s; the music playing goes on.", nextScan.getError());
        nextScan.cancel();
        nextData.release();
        return VxReloadState::FAILED;
    }
    swapIn();
    return VxReloadState::SWAPPED;
}

// The new bytes take the old ones' place; the old bytes go only once the
// channel that plays from them is gone.
void VxMusic::swapIn()
{
    scan.cancel();
    takeCues(nextScan);
    cuesKnown = true;
    nextScan.cancel();
    if (!output.loadModule(nextData.getData(), nextData.getCapacity()) || !output.enableSyncs()) {
        // Checked already; only a lack of memory gets here. The old module
        // comes back at its start, to be placed like a new one.
        gError->tellError(MODULE, "The music was not reloaded: %s; the music playing goes on.", output.getError());
        nextData.release();
        cues.clear();
        cuesKnown = false;
        if (output.loadModule(fileData.getData(), fileData.getCapacity())) {
            output.enableSyncs();
            scan.start(fileData.getData(), fileData.getCapacity());
        }
        swappedUnplaced = true;
        return;
    }
    fileData.swap(nextData);
    nextData.release();
    channel = CHANNEL_MODULE;
    swappedUnplaced = true;
}

// A swapped module was loaded stopped at its start: it plays, or stays
// paused, as the old one did, only once it stands where it belongs.
void VxMusic::placeSwapped()
{
    if (!swappedUnplaced) {
        return;
    }
    swappedUnplaced = false;
    if (playing) {
        output.play();
    }
    if (paused) {
        output.pause();
    }
}
