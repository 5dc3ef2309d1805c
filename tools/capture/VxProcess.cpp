/*
 * Wraps the POSIX calls needed to run a helper program: finding it on PATH, spawning it with a
 * pipe on its standard input and its output sent to a log file, feeding that pipe, and reaping it.
 * A VxChildProcess holds one child at a time through pid and input. start fills both; finish or
 * finishWithin then close the pipe so the child sees end of input, wait for it, and clear both.
 */
#include "tools/capture/VxProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

bool vxIsErrorTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

std::string vxFindProgram(const char* name)
{
    if (!name || !name[0]) {
        return std::string();
    }
    // A name containing a slash is already a path and is not searched.
    if (strchr(name, '/')) {
        return access(name, X_OK) == 0 ? std::string(name) : std::string();
    }
    const char* path = getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // Using <= visits the entry after the last colon, so "/usr/bin:/bin" tries /usr/bin/ffmpeg,
    // then /bin/ffmpeg. Empty entries are skipped, and S_ISREG excludes directories.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) {
            end = folders.size();
        }
        std::string candidate = folders.substr(start, end - start);
        if (!candidate.empty()) {
            candidate += "/";
            candidate += name;
            struct stat info {};
            if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        start = end + 1;
    }
    return std::string();
}

VxChildProcess::~VxChildProcess()
{
    finish();
}

bool VxChildProcess::start(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& outputPath)
{
    if (pid > 0) {
        return false;
    }
    int pipeEnds[2];
    // Both ends are close-on-exec, so the child never holds the write end, which would keep its
    // input from ever ending. The dup2 onto stdin gives the child a copy without that flag.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    if (!outputPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // A process group of its own: Ctrl-C on the terminal reaches only us, and
    // we decide what becomes of the child's work.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t child = -1;
    // posix_spawn does not search PATH, so program must be a path such as the one vxFindProgram
    // returns.
    const int result = posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[0]);
    if (result != 0) {
        close(pipeEnds[1]);
        return false;
    }
    pid = child;
    input = pipeEnds[1];
    // A child that exits early must not kill us with SIGPIPE on the next write.
    ::signal(SIGPIPE, SIG_IGN);
    return true;
}

bool VxChildProcess::write(const void* data, size_t size)
{
    if (input < 0) {
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    // A pipe may accept only part of a large buffer per call, so writing continues from where it
    // stopped and retries on EINTR.
    while (size > 0) {
        const ssize_t written = ::write(input, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

size_t VxChildProcess::growInputBuffer(size_t bytes)
{
    if (input < 0) {
        return 0;
    }
#ifdef F_SETPIPE_SZ
    // The system caps the size (pipe-max-size): ask for less until it agrees.
    for (size_t wanted = bytes; wanted >= 65536; wanted /= 2) {
        const int size = fcntl(input, F_SETPIPE_SZ, static_cast<int>(wanted));
        if (size > 0) {
            return static_cast<size_t>(size);
        }
    }
    const int size = fcntl(input, F_GETPIPE_SZ);
    return size > 0 ? static_cast<size_t>(size) : 0;
#else
    (void)bytes;
    return 0;
#endif
}

bool VxChildProcess::signal(int number)
{
    return pid > 0 && kill(pid, number) == 0;
}

int VxChildProcess::finishWithin(double seconds)
{
    if (input >= 0) {
        close(input);
        input = -1;
    }
    if (pid <= 0) {
        return -1;
    }
    // Polls every 10 ms: 2.5 seconds gives 250 steps, so 251 polls before the child is killed and
    // reaped.
    const long steps = static_cast<long>(seconds * 100.0);
    for (long step = 0; step <= steps; ++step) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (done < 0 && errno != EINTR) {
            pid = -1;
            return -1;
        }
        usleep(10000);
    }
    kill(pid, SIGKILL);
    finish();
    return TIMED_OUT;
}

int VxChildProcess::finish()
{
    if (input >= 0) {
        close(input);
        input = -1;
    }
    if (pid <= 0) {
        return -1;
    }
    int status = 0;
    // Blocks until the child exits. pid is cleared on every path, so a later finish, such as the
    // destructor's, returns -1 at once.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            pid = -1;
            return -1;
        }
    }
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
