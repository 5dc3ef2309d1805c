#pragma once
// Offline mode: the same engine and production, run deterministically with
// nobody at a screen. Only the stand-ins change: time comes from a virtual
// counter that moves by exactly one frame (1/fps seconds) at each present,
// the display is an offscreen window of SDL's offscreen driver, every
// presented frame is read back into memory for a sink, and dialogs are
// answered by a script.
//
// Use (a capture tool, an end-to-end test):
//
//     VxScriptedDialogs dialogs;
//     dialogs.answerButton(7);            // "No" to the full-screen question: a window
//     MyPngWriter sink;                   // an IVxFrameSink of your own
//     VxOfflineMode offline;
//     if (!offline.start(60, &sink, &dialogs)) { /* vxGetWindowError() says why */ }
//     vxRunProgram("");                   // or create the engine and run it yourself
//     offline.stop();                     // also done by the destructor
//
// Start it before anything opens a window: it selects the offscreen video
// driver, which SDL takes only at video start-up. Frame k (from 0) of a run
// is rendered at getTime() == k / fps; the first frame's delta is 0. The
// counter moves only when a frame is presented, so a run without a display
// sees no time pass. The sink is called on the main thread, with the pixels
// as RGB bytes, top row first, valid during the call only; nothing is
// allocated per frame unless the frame size changes. Audio is left as it
// is: pick SDL's dummy driver (SDL_AUDIODRIVER=dummy) for silence.
//
// The readback (setReadback, before start): VxReadback::AT_ONCE (the
// default) hands the frame to onFrame inside its present, then calls
// onPresented; VxReadback::NONE reads no pixels and calls onPresented only
// (to time a run without the cost of reading it back).

#include "platform/os/VxOsClock.h"
#include "platform/os/VxOsGLContext.h"

#include <cstdint>
#include <vector>

class IVxDialogs;

class IVxFrameSink {
public:
    virtual ~IVxFrameSink() = default;
    // The pixels of a frame; frame counts the frames presented since start,
    // from 0. Frames come in order, each once.
    virtual void onFrame(const uint8_t* rgb, int width, int height, uint64_t frame) = 0;
    // Each present, after onFrame (if pixels are read) and before the clock
    // moves on: what keeps step with the clock goes here.
    virtual void onPresented(uint64_t frame) { (void)frame; }
};

enum class VxReadback { AT_ONCE, NONE };

class VxOfflineMode : public IVxFrameHook {
public:
    VxOfflineMode() = default;
    ~VxOfflineMode() override;
    VxOfflineMode(const VxOfflineMode&) = delete;
    VxOfflineMode& operator=(const VxOfflineMode&) = delete;

    // Installs the counter, the frame hook and the dialogs (either may be
    // null: no sink, or the real dialogs). False, nothing installed, when
    // fps is 0 or video already runs on another driver.
    bool start(unsigned fps, IVxFrameSink* sink, IVxDialogs* dialogs);
    // Whether present reads the frames back; AT_ONCE unless set.
    void setReadback(VxReadback mode) { readback = mode; }
    // Restores the system counter, the real dialogs and no hook.
    void stop();
    uint64_t getFrameCount() const { return frames; }
    // Moves the counter and the frame count on by count frames that are not
    // drawn: a show rebuilt at frame count then presents it as that frame.
    void skipFrames(uint64_t count);

    void onPresent(VxWindowHandle window, int width, int height) override;

private:
    bool started = false;
    VxReadback readback = VxReadback::AT_ONCE;
    VxManualCounter counter{1};
    IVxFrameSink* sink = nullptr;
    uint64_t frames = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> rowSwap;
};
