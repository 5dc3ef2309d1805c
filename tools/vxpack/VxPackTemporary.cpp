/*
 * Keeps one watched temporary file path in plain static storage that the signal handler can read,
 * so the file is unlinked either by an explicit removal or on SIGINT, SIGTERM or SIGHUP.
 */
#include "tools/vxpack/VxPackTemporary.h"

#include <csignal>
#include <initializer_list>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Read by the signal handler: only plain data, and the flag set last.
char watchedName[4096];
volatile int watchedFolder = AT_FDCWD;
volatile sig_atomic_t watching = 0;

void removeOnSignal(int signalNumber)
{
    if (watching) {
        unlinkat(watchedFolder, watchedName, 0);
        watching = 0;
    }
    // Restoring the default action and raising again ends the process with the signal's own
    // status.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

} // namespace

void vxpackWatchTemporary(int folder, const char* name)
{
    // Clearing the flag first keeps a handler that fires mid-update from unlinking a half-written
    // name.
    watching = 0;
    snprintf(watchedName, sizeof watchedName, "%s", name);
    watchedFolder = folder;
    watching = 1;
}

void vxpackForgetTemporary()
{
    watching = 0;
}

void vxpackRemoveTemporary()
{
    if (watching) {
        watching = 0;
        unlinkat(watchedFolder, watchedName, 0);
    }
}

void vxpackCleanUpOnSignals()
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = removeOnSignal;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signalNumber, &action, nullptr);
    }
}
