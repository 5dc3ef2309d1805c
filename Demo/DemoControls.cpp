/*
 * Handles the maker's keys and keeps the window title up to date. Key messages pause, resume, seek
 * or reload. MSG_SEEKED shows the position reached and starts a hold timer, and MSG_UPDATE counts
 * that timer down while the show is not paused, then puts back the plain title. A seek completes
 * later, so seekPending and seekTarget stand in for the clock until MSG_SEEKED arrives.
 */
#include "Demo/DemoControls.h"

#include "engine/display/IVxDisplay.h"
#include "engine/kernel/IVxServer.h"
#include "engine/kernel/IVxSystem.h"
#include "engine/kernel/VxEngine.h"
#include "engine/storage/VxString.h"
#include "engine/display/VxWindow.h"   // the key codes of MSG_KEY

DemoControls::DemoControls(const char* title_) : VxServerObject(gServer ? gServer->newId() : 0), title(title_) {}

bool DemoControls::receive(const VxMessage& message)
{
    if (!gSystem) {
        return true;
    }
    if (message.code == MSG_KEY && message.data) {
        // Quick repeated presses step from the pending target, not the old clock: at 12 s, two
        // quick Lefts ask for 7 and then 2.
        const double now = seekPending ? seekTarget : static_cast<double>(gSystem->getTime());
        switch (*static_cast<const unsigned*>(message.data)) {
        case VX_VK_SPACE:
            if (gSystem->isPaused()) {
                gSystem->resume();
                showTitle();
            } else {
                gSystem->pause();
                showPosition(now);
            }
            break;
        case VX_VK_LEFT:
            // Clamped at zero, so Left at 3 s goes to 0, not -2.
            seekTo(now > SEEK_STEP ? now - SEEK_STEP : 0.0);
            break;
        case VX_VK_RIGHT:
            seekTo(now + SEEK_STEP);
            break;
        case VX_VK_HOME:
            seekTo(0.0);
            break;
        case 'R':
            gSystem->reloadMusic();
            break;
        default:
            break;
        }
    } else if (message.code == MSG_SEEKED && message.data) {
        seekPending = false;
        showPosition(static_cast<const VxSeekResult*>(message.data)->seconds);
        holdLeft = TITLE_HOLD;
    } else if (message.code == MSG_UPDATE && message.data && holdLeft > 0.0f && !gSystem->isPaused()) {
        // The update payload is the seconds elapsed since the last update.
        holdLeft -= *static_cast<const float*>(message.data);
        if (holdLeft <= 0.0f) {
            showTitle();
        }
    }
    return true;
}

void DemoControls::seekTo(double seconds)
{
    seekPending = true;
    seekTarget = seconds;
    gSystem->seek(seconds);
}

void DemoControls::showPosition(double seconds)
{
    if (IVxDisplay* display = gSystem->getDisplay()) {
        char text[96];
        // For example "Title - paused at 12.3 s", written into a 96-byte buffer.
        formatString(text, sizeof text, "%s - %s %.1f s", title, gSystem->isPaused() ? "paused at" : "at", seconds);
        display->setTitle(text);
    }
}

void DemoControls::showTitle()
{
    // Clearing the hold stops a later update from rewriting the title.
    holdLeft = 0.0f;
    if (IVxDisplay* display = gSystem->getDisplay()) {
        display->setTitle(title);
    }
}
