// orimund-capture: runs the production through the engine in the offline
// mode (virtual clock, offscreen display, music played in step with the
// frames, the full-screen question answered No) and writes the show as a
// video, its music as a WAV and its scene commands as a log.

#include "CaptureFiles.h"
#include "CaptureOptions.h"
#include "CaptureProgress.h"
#include "CaptureVideo.h"

#include "engine/kernel/IVxServer.h"
#include "engine/kernel/IVxSystem.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxServerObject.h"
#include "engine/kernel/VxSetup.h"
#include "platform/audio/VxAudioOutput.h"
#include "platform/audio/VxModuleRenderer.h"
#include "platform/os/VxOsDataFolder.h"
#include "platform/os/VxOsDialogs.h"
#include "platform/os/VxOsOffline.h"
#include "platform/os/VxOsTime.h"
#include "platform/os/VxOsWindow.h"


#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr uint64_t AUDIO_RATE = 44100;
constexpr int ANSWER_NO = 7;                 // the full-screen question's "No"
constexpr int64_t CAPTURE_SEED_TIME = 1000000000; // layouts drawn the same on every capture
constexpr int OBSERVER_ID = 900;             // below the ids the server hands out

int usageError(const std::string& message)
{
    fprintf(stderr, "orimund-capture: %s\nTry 'orimund-capture --help'.\n", message.c_str());
    return 2;
}

// The last audio frame that belongs to video frame k or before: a row heard
// at audio frame s belongs to the first video frame k with k / fps >= s / rate.
uint64_t audioFramesBefore(uint64_t videoFrame, int fps)
{
    return videoFrame * AUDIO_RATE / static_cast<uint64_t>(fps);
}

struct SyncRecord {
    uint64_t frame;
    unsigned command;
};

// What the capture knows of the music before the run: for the progress line.
double expectedShowLength(const std::string& musicPath)
{
    std::ifstream file(musicPath, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    VxModuleRenderer renderer;
    if (bytes.empty() || !renderer.load(bytes.data(), bytes.size())) {
        return 0.0;
    }
    std::vector<int16_t> frames;
    std::vector<VxSyncEvent> syncs;
    renderer.renderWhole(frames, &syncs);
    for (const VxSyncEvent& sync : syncs) {
        if (sync.value == 0) {
            return static_cast<double>(sync.frame) / AUDIO_RATE;
        }
    }
    return static_cast<double>(frames.size() / 2) / AUDIO_RATE;
}

class Capture : public IVxFrameSink {
public:
    Capture(const CaptureOptions& options_, VxManualAudio& audio_, CaptureProgress& progress_)
        : options(options_), audio(audio_), progress(progress_),
          firstFrame(static_cast<uint64_t>(options.from * options.fps + 0.999999))
    {
    }

    // Before the first frame: the music's first frame is played, so that a
    // row at time 0 reaches frame 0.
    void onStart() { playUpTo(0); }

    void onSync(unsigned command) { syncs.push_back(SyncRecord{framesPresented, command}); }

    void onFrame(const uint8_t* rgb, int width, int height, uint64_t frame) override
    {
        framesPresented = frame + 1;
        if (frame >= firstFrame) {
            writeFrame(rgb, width, height, frame);
        }
        // The music for the next frame, before its messages are pumped.
        playUpTo(frame + 1);
        const double nextTime = static_cast<double>(frame + 1) / options.fps;
        progress.update(frame + 1, nextTime);
        if (options.to >= 0.0 && nextTime >= options.to - 1e-9 && gSystem) {
            gSystem->requestStop();
        }
        if (!error.empty() && gSystem) {
            gSystem->requestStop();
        }
    }

    bool finish(std::string& message);
    uint64_t getFramesPresented() const { return framesPresented; }
    uint64_t getFramesWritten() const { return framesPresented > firstFrame ? framesPresented - firstFrame : 0; }

    std::string encoder;
    bool encoderMissing = false;    // frames go to PNG files in place of a video
    std::string error;

private:
    // Plays the music up to and including the last audio frame of video frame k.
    void playUpTo(uint64_t videoFrame)
    {
        const uint64_t wanted = audioFramesBefore(videoFrame, options.fps) + 1;
        if (wanted <= played) {
            return;
        }
        const uint64_t count = wanted - played;
        const size_t at = music.size();
        music.resize(at + 2 * count);
        audio.advance(count, music.data() + at);
        played = wanted;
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
        }
        if (!encoder.empty()) {
            if (!video.isStarted()) {
                std::string message;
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

    std::string videoPath() const { return options.outDir + "/.orimund-video.mp4"; }
    std::string logPath() const { return options.outDir + "/ffmpeg.log"; }

    const CaptureOptions& options;
    VxManualAudio& audio;
    CaptureProgress& progress;
    const uint64_t firstFrame;
    uint64_t framesPresented = 0;
    uint64_t played = 0;
    std::vector<int16_t> music;
    std::vector<SyncRecord> syncs;
    CaptureVideo video;
    int videoWidth = 0;
    int videoHeight = 0;
};

bool Capture::finish(std::string& message)
{
    bool ok = error.empty();
    if (!ok) {
        message = error;
    }
    std::string videoError;
    if (!video.finish(videoError) && ok) {
        message = videoError;
        ok = false;
    }
    // The music of the frames written: from the first written frame's start
    // to the end of the last frame.
    const uint64_t begin = std::min<uint64_t>(audioFramesBefore(firstFrame, options.fps), music.size() / 2);
    const uint64_t end = std::min<uint64_t>(audioFramesBefore(framesPresented, options.fps), music.size() / 2);
    const std::string wavPath = options.outDir + "/music.wav";
    std::string fileError;
    if (!writeWavFile(wavPath, music.data() + 2 * begin, end > begin ? end - begin : 0, 2, AUDIO_RATE, fileError) && ok) {
        message = fileError;
        ok = false;
    }
    CaptureTextFile log;
    if (log.open(options.outDir + "/syncs.tsv", fileError)) {
        log.printLine("# frame\tseconds\tcommand");
        for (const SyncRecord& sync : syncs) {
            char line[64];
            snprintf(line, sizeof line, "%llu\t%.3f\t%u", static_cast<unsigned long long>(sync.frame),
                     static_cast<double>(sync.frame) / options.fps, sync.command);
            log.printLine(line);
        }
        if (!log.commit(fileError) && ok) {
            message = fileError;
            ok = false;
        }
    } else if (ok) {
        message = fileError;
        ok = false;
    }
    if (ok && !encoder.empty() && getFramesWritten() > 0) {
        if (!CaptureVideo::mux(encoder, videoPath(), wavPath, options.outDir + "/orimund.mp4", logPath(), fileError)) {
            message = fileError;
            ok = false;
        }
    }
    remove(videoPath().c_str());
    std::error_code ignored;
    if (ok && std::filesystem::exists(logPath()) && std::filesystem::file_size(logPath(), ignored) == 0) {
        remove(logPath().c_str());   // ffmpeg had nothing to say
    }
    return ok;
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
    if (!std::filesystem::is_directory(folder)) {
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
    if (!prepareFolder(options.outDir, error)) {
        return usageError(error);
    }
    // The output folder is named from here; the data may be elsewhere.
    options.outDir = vxAbsolutePath(options.outDir);
    const std::string dataRoot = vxFindDataRoot("data/music.xm", ORIMUND_INSTALLED_DATA);
    if (dataRoot.empty()) {
        fprintf(stderr, "orimund-capture: no data/music.xm here, beside the program or in its installed data folder\n");
        return 2;
    }
    if (dataRoot != "." && !vxChangeFolder(dataRoot)) {
        fprintf(stderr, "orimund-capture: cannot enter %s: %s\n", dataRoot.c_str(), strerror(errno));
        return 2;
    }

    double expectedEnd = expectedShowLength("data/music.xm");
    if (options.to >= 0.0 && (expectedEnd <= 0.0 || options.to < expectedEnd)) {
        expectedEnd = options.to;
    }
    CaptureProgress progress(expectedEnd, options.from);
    VxManualAudio audio;
    Capture capture(options, audio, progress);
    capture.encoder = options.video ? CaptureVideo::findEncoder() : std::string();
    capture.encoderMissing = options.video && capture.encoder.empty();
    if (capture.encoderMissing) {
        fprintf(stderr, "orimund-capture: ffmpeg is not installed: writing PNG frames and a WAV instead of a video\n");
    }

    VxScriptedDialogs dialogs;
    dialogs.answerButton(ANSWER_NO);
    VxManualAudio::install(&audio);
    vxFixCalendarTime(CAPTURE_SEED_TIME);
    VxOfflineMode offline;
    if (!offline.start(static_cast<unsigned>(options.fps), &capture, &dialogs)) {
        fprintf(stderr, "orimund-capture: cannot start the offline display: %s\n", vxGetWindowError());
        return 1;
    }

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
    progress.finish(capture.getFramesPresented(), shown);
    const bool written = capture.finish(error);
    int status = 0;
    if (!written) {
        fprintf(stderr, "orimund-capture: %s\n", error.c_str());
        status = 1;
    }
    // The full-screen question is expected; any other dialog is an error of the show.
    for (size_t i = 1; i < dialogs.shown.size(); ++i) {
        fprintf(stderr, "orimund-capture: the show reported: %s\n%s\n", dialogs.shown[i].title.c_str(),
                dialogs.shown[i].text.c_str());
        status = 1;
    }
    if (capture.getFramesPresented() == 0) {
        fprintf(stderr, "orimund-capture: the show did not start (is data/ complete? see the Vex*.tmp log in the temporary folder)\n");
        status = 1;
    }
    if (status == 0) {
        printf("Captured %llu frames (%.2f s of show) into %s\n",
               static_cast<unsigned long long>(capture.getFramesWritten()), shown - options.from, options.outDir.c_str());
        if (!capture.encoder.empty()) {
            printf("Video: %s/orimund.mp4\n", options.outDir.c_str());
        }
    }
    return status;
}
