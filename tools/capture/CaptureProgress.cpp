/*
 * Prints a capture's progress to stderr: a 30-character bar, the frame number, show time against
 * the expected end, and an estimate of the real time left. On a terminal, update redraws one line
 * in place at most every 100 ms. Into a file or pipe, it prints a new line each time the show
 * crosses another tenth of the expected end.
 */
#include "CaptureProgress.h"

#include "tools/capture/VxProcess.h"

#include <algorithm>
#include <cstdio>

namespace {
void formatDuration(char* text, size_t size, double seconds)
{
    // Rounds to whole seconds and prints minutes:seconds, so 125.6 gives 126, shown as "2:06".
    const long total = static_cast<long>(seconds + 0.5);
    snprintf(text, size, "%ld:%02ld", total / 60, total % 60);
}
} // namespace

CaptureProgress::CaptureProgress(double expectedEnd_, double from_)
    : expectedEnd(expectedEnd_), from(from_), terminal(vxIsErrorTerminal()),
      started(std::chrono::steady_clock::now()), lastDraw(started)
{
}

void CaptureProgress::update(uint64_t frame, double showTime)
{
    const auto now = std::chrono::steady_clock::now();
    if (terminal) {
        if (now - lastDraw < std::chrono::milliseconds(100)) {
            return;
        }
        lastDraw = now;
        draw(frame, showTime, false);
        return;
    }
    const double share = expectedEnd > 0 ? showTime / expectedEnd : 0.0;
    // Example: 37 s of a 120 s show is a share of 0.308, so tenth is 3; lastTenth starts at -1, so
    // the first call always prints.
    const int tenth = static_cast<int>(std::min(share, 1.0) * 10.0);
    if (tenth != lastTenth) {
        lastTenth = tenth;
        draw(frame, showTime, false);
    }
}

void CaptureProgress::finish(uint64_t frames, double showTime, bool complete)
{
    full = complete;
    draw(frames, showTime, true);
}

void CaptureProgress::draw(uint64_t frame, double showTime, bool last)
{
    const double share = expectedEnd > 0 ? std::clamp(showTime / expectedEnd, 0.0, 1.0) : 0.0;
    constexpr int WIDTH = 30;
    char bar[WIDTH + 1];
    const int filled = last && full ? WIDTH : static_cast<int>(share * WIDTH);
    for (int i = 0; i < WIDTH; ++i) {
        bar[i] = i < filled ? '#' : '-';
    }
    bar[WIDTH] = '\0';
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char left[32] = "--:--";
    const double done = showTime;
    if ((last && full) || showTime >= expectedEnd) {
        snprintf(left, sizeof left, "0:00");
    } else if (done > 0.05) {
        // Scales the time spent so far by the show time still to run: 30 s taken for 10 s of show,
        // with 50 s to go, gives 150 s, shown as "2:30". Below 0.05 s of show the estimate stays
        // "--:--".
        formatDuration(left, sizeof left, elapsed / done * (expectedEnd - showTime));
    }
    char shown[32];
    char total[32];
    formatDuration(shown, sizeof shown, showTime);
    formatDuration(total, sizeof total, expectedEnd);
    fprintf(stderr, "%s[%s] frame %llu  show %s / %s%s  left %s%s", terminal ? "\r" : "", bar,
            static_cast<unsigned long long>(frame), shown, total, showTime < from ? " (silent)" : "", left,
            terminal && !last ? "   " : "\n");
    fflush(stderr);
}
