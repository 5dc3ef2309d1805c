#pragma once
// Starts a program directly (never through a shell, so no argument is ever
// read as shell syntax) with a pipe to its standard input: the capture feeds
// its encoder this way.

#include <cstddef>
#include <string>
#include <vector>

// Whether standard error is a terminal (progress bars draw only there).
bool vxIsErrorTerminal();

// Full path of a program found on PATH, or empty.
std::string vxFindProgram(const char* name);

class VxChildProcess {
public:
    VxChildProcess() = default;
    ~VxChildProcess();                      // closes the pipe and waits
    VxChildProcess(const VxChildProcess&) = delete;
    VxChildProcess& operator=(const VxChildProcess&) = delete;

    // Starts program with arguments (argv[0] included); its standard output
    // goes to outputPath (empty: inherited). False when it could not start.
    bool start(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& outputPath);
    // Writes all bytes to the child's input; false once the child has gone.
    bool write(const void* data, size_t size);
    // Asks for a pipe to the child's input that holds at least bytes, so that
    // a whole block crosses in one hand-over; the size it has, or 0 when
    // there is no pipe or the size cannot be read.
    size_t growInputBuffer(size_t bytes);
    // Closes the input and waits; the child's exit code, or -1 when it died
    // by a signal or was never started.
    int finish();
    // As finish, but a child still running after seconds is killed and
    // TIMED_OUT returned.
    int finishWithin(double seconds);
    static constexpr int TIMED_OUT = -2;
    // Sends a signal to the child; false when there is none.
    bool signal(int number);

private:
    int pid = -1;
    int input = -1;
};
