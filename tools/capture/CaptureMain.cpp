// orimund-capture: runs the production through the engine in the offline
// mode (virtual clock, offscreen display, music played in step with the
// frames, the full-screen question answered No) and writes the show as a
// video, its music as a WAV and its scene commands as a log.

#include "CaptureFiles.h"
#include "CaptureOptions.h"
#include "CaptureProgress.h"
#include "CaptureVideo.h"

#include "engine/display/VxDisplay.h"
#include "engine/kernel/IVxServer.h"
#include "engine/kernel/IVxSystem.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxServerObject.h"
#include "engine/kernel/VxSetup.h"
#include "platform/audio/VxManualAudio.h"
#include "platform/audio/VxModuleRenderer.h"
#include "platform/os/VxOsDataFolder.h"
#include "platform/os/VxOsDialogs.h"
#include "platform/os/VxOsOffline.h"
#include "platform/os/VxOsTime.h"
#include "platform/os/VxOsWindow.h"
#include "tools/common/ToolFiles.h"
#include "tools/common/ToolFrames.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint64_t AUDIO_RATE = 44100;
constexpr int ANSWER_NO = 7;                 // the full-screen question's "No"
constexpr int64_t CAPTURE_SEED_TIME = 1000000000; // layouts drawn the same on every capture
constexpr int OBSERVER_ID = 900;             // below the ids the server hands out
// Music that ends without the end command leaves the show running on
// silence for ever; the capture keeps this much after the last sample, so
// the final notes' release and the last picture are in.
constexpr double TAIL_SECONDS = 2.0;
const char* const MUSIC_PATH = "data/music.xm";

volatile sig_atomic_t gStopSignal = 0;

void onStopSignal(int number)
{
    gStopSignal = number;
}

void catchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(number, &action, nullptr);
    }
}

int usageError(const std::string& message)
{
    fprintf(stderr, "orimund-capture: %s\nTry 'orimund-capture --help'.\n", message.c_str());
    return 2;
}

// The last audio frame that belongs to video frame k or before; xmsync names
// a row's frame by the same rule.
uint64_t audioFramesBefore(uint64_t videoFrame, int fps)
{
    return toolLastSampleOfFrame(videoFrame, static_cast<uint64_t>(fps));
}

struct SyncRecord {
    uint64_t frame;
    unsigned command;
};

// What the capture knows of the music before the run: where the show ends.
struct MusicFacts {
    double endCommand = -1.0;   // seconds of the first end command; < 0: none
    double musicEnd = 0.0;      // seconds of the last sample
    double showEnd() const { return endCommand >= 0.0 ? endCommand : musicEnd + TAIL_SECONDS; }
};

bool readMusicFacts(const std::string& musicPath, MusicFacts& facts, std::string& error)
{
    std::vector<char> bytes;
    if (!toolReadFile(musicPath, TOOL_INPUT_LIMIT, bytes, error)) {
        return false;
    }
    VxModuleRenderer renderer;
    if (bytes.empty() || !renderer.load(bytes.data(), bytes.size())) {
        error = "'" + musicPath + "' is not music that can be played" +
                (bytes.empty() ? std::string(" (the file is empty)") : " (" + std::string(renderer.getError()) + ")");
        return false;
    }
    std::vector<VxSyncEvent> syncs;
    renderer.skipToEnd(&syncs);
    facts.musicEnd = static_cast<double>(renderer.getPosition()) / AUDIO_RATE;
    for (const VxSyncEvent& sync : syncs) {
        if (sync.value == 0) {
            facts.endCommand = static_cast<double>(sync.frame) / AUDIO_RATE;
            break;
        }
    }
    return true;
}

// The capture's answers: No to the full-screen question (the one dialog
// with a No button); every other dialog is an error of the show, kept to be
// told and closed as Escape would.
class CaptureDialogs : public IVxDialogs {
public:
    int show(const VxDialogRequest& request) override
    {
        for (int i = 0; i < request.buttonCount; ++i) {
            if (request.buttons[i].id == ANSWER_NO) {
                return ANSWER_NO;
            }
        }
        ++errorCount;
        // The error object has told the terminal already; other boxes are ours to tell.
        const std::string title = request.title ? request.title : "";
        if (title != "Vexlin Runtime Error") {
            std::string text = title + ": " + (request.text ? request.text : "");
            std::replace(text.begin(), text.end(), '\r', ' ');
            std::replace(text.begin(), text.end(), '\n', ' ');
            fprintf(stderr, "orimund-capture: the show reported: %s\n", text.c_str());
        }
        return request.escapeId;
    }
    int errorCount = 0;
};

class Capture : public IVxFrameSink {
public:
    Capture(const CaptureOptions& options_, VxManualAudio& audio_, CaptureProgress& progress_, double stopAt_)
        : options(options_), audio(audio_), progress(progress_),
          firstFrame(static_cast<uint64_t>(options.from * options.fps + 0.999999)), stopAt(stopAt_),
          wavPart(captureTemporaryName(options.outDir + "/music.wav"))
    {
    }

    // Before the first frame: the music's first frame is played, so that a
    // row at time 0 reaches frame 0. With --from the show is rebuilt at the
    // first frame written instead, without drawing the frames before it.
    void onStart()
    {
        if (firstFrame == 0 || !offline || !gSystem) {
            playUpTo(0);
            return;
        }
        // The clock reads firstFrame / fps from the counter itself, as in a
        // run from the start, so that the frame times agree to the bit.
        offline->skipFrames(firstFrame);
        rebuilding = true;
        rebuildStart = std::clock();
        gSystem->setReplayRate(static_cast<unsigned>(options.fps));
        gSystem->seek(static_cast<double>(firstFrame) / options.fps);
    }

    // The rebuild is done and the music stands at the first row not replayed.
    void onSeeked(const VxSeekResult& result)
    {
        rebuilding = false;
        printf("Rebuilt the show at %.3f s in %.3f s of CPU time\n", result.seconds,
               static_cast<double>(std::clock() - rebuildStart) / CLOCKS_PER_SEC);
        played = result.musicFrame;
        pendingStart = played;
        playUpTo(firstFrame);
    }

    // Commands replayed by a rebuild were not shown, so they are not logged.
    void onSync(unsigned command)
    {
        if (!rebuilding) {
            syncs.push_back(SyncRecord{framesPresented, command});
        }
    }

    // The pixels come first at each present; onPresented follows.
    void onFrame(const uint8_t* rgb, int width, int height, uint64_t frame) override
    {
        if (gStopSignal == 0 && frame >= firstFrame) {
            writeFrame(rgb, width, height, frame);
        }
    }

    void onPresented(uint64_t frame) override
    {
        if (gStopSignal != 0) {
            // Interrupted: the run winds down.
            if (gSystem) {
                gSystem->requestStop();
            }
            return;
        }
        framesPresented = frame + 1;
        // The music for the next frame, before its messages are pumped.
        playUpTo(frame + 1);
        writeMusic();
        const double nextTime = static_cast<double>(frame + 1) / options.fps;
        progress.update(frame + 1, nextTime);
        if (nextTime >= stopAt - 1e-9 && gSystem) {
            reachedStop = true;
            gSystem->requestStop();
        }
        if (!error.empty() && gSystem) {
            gSystem->requestStop();
        }
    }

    bool finish(std::string& message);
    // Drops what an interrupted or failed run wrote: the frames and the partial video.
    void discard();
    uint64_t getFramesPresented() const { return framesPresented; }
    uint64_t getFramesWritten() const { return framesPresented > firstFrame ? framesPresented - firstFrame : 0; }

    std::string encoder;
    VxOfflineMode* offline = nullptr;
    bool encoderMissing = false;    // frames go to PNG files in place of a video
    std::string error;
    bool reachedStop = false;   // stopped by the capture's own end time, not the show

private:
    // Plays the music up to and including the last audio frame of video frame k.
    void playUpTo(uint64_t videoFrame)
    {
        const uint64_t wanted = audioFramesBefore(videoFrame, options.fps) + 1;
        if (wanted <= played) {
            return;
        }
        const uint64_t count = wanted - played;
        const size_t at = pending.size();
        pending.resize(at + 2 * count);
        audio.advance(count, pending.data() + at);
        played = wanted;
    }

    // Streams to music.wav's temporary file the music of the frames written
    // so far: from the first written frame's start to the end of the last
    // frame presented. Only the music played ahead of that stays in memory.
    void writeMusic()
    {
        const uint64_t target = std::min(audioFramesBefore(framesPresented, options.fps), played);
        if (target <= pendingStart) {
            return;
        }
        const uint64_t from = std::max(pendingStart, audioFramesBefore(firstFrame, options.fps));
        if (from < target && error.empty() && !options.dryRun) {
            std::string message;
            if (!wav.isOpen() && !wav.open(wavPart, 2, AUDIO_RATE, message)) {
                error = message;
            } else if (!wav.append(pending.data() + 2 * (from - pendingStart), target - from)) {
                wav.close(message);
                error = message;
            }
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(2 * (target - pendingStart)));
        pendingStart = target;
    }

    void writeFrame(const uint8_t* rgb, int width, int height, uint64_t frame)
    {
        if (!error.empty()) {
            return;
        }
        if (options.png || encoderMissing) {
            char name[32];
            snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frame));
            std::string message;
            if (!writePngFile(options.outDir + "/" + name, rgb, width, height, message)) {
                error = message;
                return;
            }
            framesOnDisk = frame + 1;
        }
        if (!encoder.empty()) {
            if (!video.isStarted()) {
                std::string message;
                video.setQuality(options.quality);
                printf("Encoding %dx%d at %d frames a second: %s\n", width, height, options.fps,
                       video.describeSettings().c_str());
                if (!video.start(encoder, videoPath(), logPath(), width, height, options.fps, message)) {
                    error = message;
                    return;
                }
                videoWidth = width;
                videoHeight = height;
            }
            if (width != videoWidth || height != videoHeight) {
                error = "the frame size changed during the show";
                return;
            }
            if (!video.writeFrame(rgb)) {
                error = "the video encoder stopped taking frames (see " + logPath() + ")";
            }
        }
    }

    // A visible name that says it is unfinished: a killed run leaves no hidden file.
    std::string videoPath() const
    {
        if (videoName.empty()) {
            videoName = captureTemporaryName(options.outDir + "/orimund.mp4");
        }
        return videoName;
    }
    std::string logPath() const { return options.outDir + "/ffmpeg.log"; }

    const CaptureOptions& options;
    VxManualAudio& audio;
    CaptureProgress& progress;
    const uint64_t firstFrame;
    const double stopAt;
    mutable std::string videoName;
    uint64_t framesPresented = 0;
    uint64_t framesOnDisk = 0;   // frames [firstFrame, framesOnDisk) are PNG files
    uint64_t played = 0;
    std::vector<int16_t> pending;   // the music played but not yet written, from audio frame pendingStart
    uint64_t pendingStart = 0;
    const std::string wavPart;
    CaptureWavStream wav;
    bool rebuilding = false;
    std::clock_t rebuildStart = 0;
    std::vector<SyncRecord> syncs;
    CaptureVideo video;
    int videoWidth = 0;
    int videoHeight = 0;
};

void Capture::discard()
{
    if (options.dryRun) {
        return;   // nothing was written
    }
    std::string ignored;
    video.finish(ignored);
    remove(videoPath().c_str());
    wav.discard();
    for (uint64_t frame = firstFrame; frame < framesOnDisk; ++frame) {
        char name[32];
        snprintf(name, sizeof name, "/frame-%06llu.png", static_cast<unsigned long long>(frame));
        remove((options.outDir + name).c_str());
    }
    framesOnDisk = 0;
}

bool Capture::finish(std::string& message)
{
    if (!error.empty()) {
        message = error;
        return false;
    }
    if (options.dryRun) {
        return true;
    }
    std::string videoError;
    if (!video.finish(videoError)) {
        message = videoError;
        return false;
    }
    const std::string wavPath = options.outDir + "/music.wav";
    const std::string syncsPath = options.outDir + "/syncs.tsv";
    const std::string videoOut = options.outDir + "/orimund.mp4";
    // Written under temporary names; renamed into place only once all are complete.
    const std::string syncsPart = captureTemporaryName(syncsPath);
    const std::string videoPart = captureTemporaryName(videoOut);
    auto dropParts = [&]() {
        remove(wavPart.c_str());
        remove(syncsPart.c_str());
        remove(videoPart.c_str());
        remove(videoPath().c_str());
    };
    std::string fileError;
    writeMusic();
    // A run that wrote no music still leaves an empty WAV.
    if ((!wav.isOpen() && !wav.open(wavPart, 2, AUDIO_RATE, fileError)) || !error.empty() || !wav.close(fileError)) {
        message = error.empty() ? fileError : error;
        dropParts();
        return false;
    }
    CaptureTextFile log;
    if (!log.open(syncsPart, fileError)) {
        message = fileError;
        dropParts();
        return false;
    }
    log.printLine("# frame\tseconds\tcommand");
    for (const SyncRecord& sync : syncs) {
        char line[64];
        snprintf(line, sizeof line, "%llu\t%.3f\t%u", static_cast<unsigned long long>(sync.frame),
                 static_cast<double>(sync.frame) / options.fps, sync.command);
        log.printLine(line);
    }
    if (!log.commit(fileError)) {
        message = fileError;
        dropParts();
        return false;
    }
    const bool muxed = !encoder.empty() && getFramesWritten() > 0;
    if (muxed && !CaptureVideo::mux(encoder, videoPath(), wavPart, videoPart, logPath(), fileError)) {
        message = fileError;
        dropParts();
        return false;
    }
    if (gStopSignal != 0) {
        dropParts();
        return false;
    }
    const std::pair<const std::string*, const std::string*> moves[] = {
        {&wavPart, &wavPath}, {&syncsPart, &syncsPath}, {&videoPart, &videoOut}};
    for (const auto& move : moves) {
        if (move.second == &videoOut && !muxed) {
            continue;
        }
        if (rename(move.first->c_str(), move.second->c_str()) != 0) {
            message = "cannot move '" + *move.first + "' to '" + *move.second + "': " + strerror(errno);
            dropParts();
            return false;
        }
    }
    remove(videoPath().c_str());
    std::error_code failure;
    if (std::filesystem::file_size(logPath(), failure) == 0 && !failure) {
        remove(logPath().c_str());   // ffmpeg had nothing to say
    }
    return true;
}

// Hears the engine's broadcasts for the capture: the start of the loop and
// every scene command.
class CaptureObserver : public VxServerObject {
public:
    explicit CaptureObserver(Capture& capture_) : VxServerObject(OBSERVER_ID), capture(capture_) {}
    bool receive(const VxMessage& message) override
    {
        if (message.code == MSG_START) {
            capture.onStart();
        } else if (message.code == MSG_SEEKED && message.data) {
            capture.onSeeked(*static_cast<const VxSeekResult*>(message.data));
        } else if (message.code == MSG_MUSIC_SYNC && message.data) {
            capture.onSync(*static_cast<const unsigned char*>(message.data));
        }
        return true;
    }

private:
    Capture& capture;
};

bool prepareFolder(const std::string& folder, std::string& error)
{
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    std::error_code checked;
    if (!std::filesystem::is_directory(folder, checked)) {
        if (!failure) {
            failure = checked;
        }
        error = "cannot use '" + folder + "' as the output folder" + (failure ? ": " + failure.message() : std::string());
        return false;
    }
    CaptureTextFile probe;
    if (!probe.open(folder + "/.orimund-capture-probe", error)) {
        error = "cannot write into '" + folder + "': " + error;
        return false;
    }
    return true;   // the probe is dropped uncommitted
}

// Frames of an earlier capture would pass for this one's: they go first.
bool removeStaleOutputs(const std::string& folder, std::string& error)
{
    std::error_code failure;
    std::vector<std::string> stale;
    for (std::filesystem::directory_iterator entry(folder, failure), end; !failure && entry != end;
         entry.increment(failure)) {
        const std::string name = entry->path().filename().string();
        const bool frame = name.size() == 16 && name.compare(0, 6, "frame-") == 0 &&
                           name.compare(12, 4, ".png") == 0 &&
                           name.find_first_not_of("0123456789", 6) == 12;
        if (frame || name == "orimund.mp4" || name == "music.wav" || name == "syncs.tsv") {
            stale.push_back(entry->path().string());
        }
    }
    if (failure) {
        error = "cannot list '" + folder + "': " + failure.message();
        return false;
    }
    for (const std::string& path : stale) {
        if (!std::filesystem::remove(path, failure) && failure) {
            error = "cannot remove '" + path + "' of an earlier capture: " + failure.message();
            return false;
        }
    }
    if (!stale.empty()) {
        fprintf(stderr, "orimund-capture: removed %zu files of an earlier capture from '%s'\n", stale.size(),
                folder.c_str());
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    CaptureOptions options;
    std::string error;
    if (!parseCaptureOptions(argc, argv, options, error)) {
        return usageError(error);
    }
    if (options.help) {
        fputs(captureUsage(), stdout);
        return 0;
    }
    if (!options.dryRun) {
        if (!prepareFolder(options.outDir, error)) {
            return usageError(error);
        }
        // The output folder is named from here; the data may be elsewhere.
        options.outDir = vxAbsolutePath(options.outDir);
    }
    const std::string dataRoot = vxFindDataRoot(MUSIC_PATH, ORIMUND_INSTALLED_DATA);
    if (!dataRoot.empty() && dataRoot != "." && !vxChangeFolder(dataRoot)) {
        fprintf(stderr, "orimund-capture: cannot enter %s: %s\n", dataRoot.c_str(), strerror(errno));
        return 1;
    }
    MusicFacts facts;
    std::error_code failure;
    if (!std::filesystem::is_directory("data", failure)) {
        fprintf(stderr, "orimund-capture: there is no data folder here, beside the program or in its installed "
                "data folder (%s): run it from the folder that holds data/\n",
                failure ? failure.message().c_str() : "not found");
        return 1;
    }
    if (!readMusicFacts(MUSIC_PATH, facts, error)) {
        fprintf(stderr, "orimund-capture: %s\n", error.c_str());
        return 1;
    }
    if (options.from >= facts.showEnd()) {
        char text[160];
        snprintf(text, sizeof text, "--from %.3f is past the end of the show (%.3f s)", options.from, facts.showEnd());
        return usageError(text);
    }
    if (!options.dryRun && !removeStaleOutputs(options.outDir, error)) {
        fprintf(stderr, "orimund-capture: %s\n", error.c_str());
        return 1;
    }
    const double stopAt = options.to >= 0.0 ? options.to : facts.showEnd() + (facts.endCommand >= 0.0 ? TAIL_SECONDS : 0.0);
    const double expectedEnd = std::min(stopAt, facts.showEnd());
    CaptureProgress progress(expectedEnd, options.from);
    VxManualAudio audio;
    Capture capture(options, audio, progress, stopAt);
    capture.encoder = options.video ? CaptureVideo::findEncoder() : std::string();
    capture.encoderMissing = options.video && capture.encoder.empty();
    if (capture.encoderMissing) {
        fprintf(stderr, "orimund-capture: ffmpeg is not installed: writing PNG frames and a WAV instead of a video\n");
    }

    catchStopSignals();
    CaptureDialogs dialogs;
    // A capture is the same run every time: seeks are done before it goes on.
    audio.setSeeksAtOnce(true);
    VxManualAudio::install(&audio);
    vxFixCalendarTime(CAPTURE_SEED_TIME);
    VxOfflineMode offline;
    // Pixels are read only when something takes them: with neither a video
    // nor PNG frames, the run writes just the music and the sync log.
    const bool framesWanted = !options.dryRun && (options.png || options.video);
    offline.setReadback(framesWanted ? VxReadback::AT_ONCE : VxReadback::NONE);
    if (!offline.start(static_cast<unsigned>(options.fps), &capture, &dialogs)) {
        fprintf(stderr, "orimund-capture: cannot start the offline display: %s\n", vxGetWindowError());
        return 1;
    }
    capture.offline = &offline;
    VxDisplay::setRenderSize(static_cast<unsigned>(options.width), static_cast<unsigned>(options.height));

    VxSetup* setup = new VxSetup;
    if (setup->initialize()) {
        CaptureObserver* observer = new CaptureObserver(capture);
        if (gServer->registerObject(observer)) {
            setup->run("");
        } else {
            capture.error = "cannot listen to the engine's messages";
        }
        delete observer;
    } else {
        capture.error = "the engine did not start";
    }
    delete setup;
    offline.stop();
    VxManualAudio::install(nullptr);
    vxReleaseCalendarTime();

    const double shown = static_cast<double>(capture.getFramesPresented()) / options.fps;
    progress.finish(capture.getFramesPresented(), shown,
                    gStopSignal == 0 && dialogs.errorCount == 0 && capture.error.empty() &&
                        capture.getFramesPresented() > 0);
    if (gStopSignal != 0) {
        capture.discard();
        fprintf(stderr, "orimund-capture: interrupted by %s: nothing was kept\n", strsignal(gStopSignal));
        return 128 + gStopSignal;
    }
    if (capture.getFramesPresented() == 0 && capture.error.empty()) {
        capture.error = "the show did not start";
    }
    if (dialogs.errorCount > 0 && capture.error.empty()) {
        capture.error = "the show ended on an error";
    }
    if (!capture.finish(error)) {
        capture.discard();
        if (gStopSignal != 0) {
            fprintf(stderr, "orimund-capture: interrupted by %s: nothing was kept\n", strsignal(gStopSignal));
            return 128 + gStopSignal;
        }
        fprintf(stderr, "orimund-capture: %s: nothing was kept\n", error.c_str());
        return 1;
    }
    if (capture.reachedStop && options.to < 0.0 && facts.endCommand < 0.0) {
        fprintf(stderr, "orimund-capture: stopped %.1f s after the end of the music: it has no end command\n",
                TAIL_SECONDS);
    }
    if (options.dryRun) {
        printf("Ran %llu frames (%.2f s of show); nothing was read back or written\n",
               static_cast<unsigned long long>(capture.getFramesWritten()), shown - options.from);
        return 0;
    }
    printf("Captured %llu frames (%.2f s of show) into %s\n",
           static_cast<unsigned long long>(capture.getFramesWritten()), shown - options.from, options.outDir.c_str());
    if (!capture.encoder.empty()) {
        printf("Video: %s/orimund.mp4\n", options.outDir.c_str());
    }
    return 0;
}
