#pragma once
// The one temporary file vxpack may have open at a time, so that it can be
// removed on every way out: a failure, or SIGINT, SIGTERM or SIGHUP.

// Remembers folder (a descriptor, or AT_FDCWD) and name as the temporary file.
void vxpackWatchTemporary(int folder, const char* name);
// Forgets it; call after it was renamed into place or removed.
void vxpackForgetTemporary();
// Removes the watched file, if any, and forgets it.
void vxpackRemoveTemporary();
// Installs handlers that remove the watched file and then end the process
// as the signal would have.
void vxpackCleanUpOnSignals();
