/*
 * Runs zenity as a child process with its standard output sent into a pipe, reads everything it
 * prints, waits for it to end, and accepts the chosen path only when zenity exited with status 0
 * and the text fit and held no NUL byte. The program is found on PATH by posix_spawnp and gets the
 * arguments directly, so no shell parses them.
 */
#include "platform/os/VxOsFileChooser.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

bool vxPromptFileName(char* buffer, size_t size, bool forOpening)
{
    if (!buffer || size == 0) {
        return false;
    }
    int pipeEnds[2];
    // Close-on-exec keeps the parent's pipe ends out of the child; only the copy that dup2 places
    // on standard output reaches zenity.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);

    char program[] = "zenity";
    char selection[] = "--file-selection";
    char save[] = "--save";
    char confirm[] = "--confirm-overwrite";
    char* openArguments[] = {program, selection, nullptr};
    char* saveArguments[] = {program, selection, save, confirm, nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, program, &actions, nullptr,
                                     forOpening ? openArguments : saveArguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end here: otherwise read below would never see end of file
    // and the loop would wait forever after zenity exits.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return false;
    }

    // Read all the output so the chooser never blocks on a full pipe.
    char chosen[4096];
    size_t length = 0;
    bool overflow = false;
    for (;;) {
        char piece[512];
        const ssize_t got = read(pipeEnds[0], piece, sizeof piece);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        const size_t n = static_cast<size_t>(got);
        // Using >= keeps one byte of chosen unused. After an overflow the rest is still drained
        // but thrown away, and the result is refused once the child has ended.
        if (length + n >= sizeof chosen) {
            overflow = true;
        } else {
            memcpy(chosen + length, piece, n);
            length += n;
        }
    }
    close(pipeEnds[0]);

    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || overflow) {
        return false;
    }
    // Trailing newlines and carriage returns are dropped, so "/home/a.txt\n" becomes 11
    // characters.
    while (length > 0 && (chosen[length - 1] == '\n' || chosen[length - 1] == '\r')) {
        length--;
    }
    // length >= size leaves room for the terminator; an embedded NUL would silently cut the path
    // short.
    if (length == 0 || length >= size || memchr(chosen, '\0', length)) {
        return false;
    }
    memcpy(buffer, chosen, length);
    buffer[length] = '\0';
    return true;
}
