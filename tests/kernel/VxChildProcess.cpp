/*
 * Starts a program with posix_spawn, giving it the parent's environment with the given names
 * replaced, added or dropped, and reads everything the child writes into a pipe until end of file,
 * then waits for it to end. The result says whether it started, whether it exited normally and
 * with which code, and holds the collected output; on a failed pipe or spawn only the defaults
 * come back.
 */
#include "VxChildProcess.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

VxChildResult vxRunChild(const std::string& program, const std::vector<std::string>& arguments,
    const std::map<std::string, std::string>& environment, bool withErrors)
{
    VxChildResult result;
    std::vector<std::string> envStrings;
    // A parent entry's name is the text before its first '=', or the whole entry when there is
    // none; any name present in environment is skipped here, so the map's value wins and an empty
    // value, added by nothing below, leaves the name unset.
    for (char** entry = environ; *entry; ++entry) {
        const char* equals = strchr(*entry, '=');
        const std::string name = equals ? std::string(*entry, static_cast<size_t>(equals - *entry)) : std::string(*entry);
        if (environment.count(name) == 0) {
            envStrings.push_back(*entry);
        }
    }
    for (const auto& [name, value] : environment) {
        if (!value.empty()) {
            envStrings.push_back(name + "=" + value);
        }
    }
    // envp and argv point into envStrings and argStrings, so those vectors must not change or go
    // away before posix_spawn has run.
    std::vector<char*> envp;
    for (std::string& entry : envStrings) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argStrings) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    if (withErrors) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    }
    // The child closes its copy of the read end, so only the parent holds it.
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end at once: read below sees end of file only when every write
    // end is closed, so keeping this one open would block the loop forever.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return result;
    }
    result.started = true;
    char buffer[4096];
    ssize_t got;
    // Output is drained before waitpid, so a child that fills the pipe cannot stall while the
    // parent waits for it.
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        result.output.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    // An interrupted wait is retried; any other failure returns with exited still false and
    // exitCode -1.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return result;
        }
    }
    result.exited = WIFEXITED(status);
    result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
    return result;
}
