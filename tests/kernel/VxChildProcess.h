#pragma once
// Runs a program in a child process and collects its standard output.

#include <map>
#include <string>
#include <vector>

struct VxChildResult {
    bool started = false;
    bool exited = false;     // false when it ended by a signal
    int exitCode = -1;
    std::string output;
};

// environment entries replace (or add to) the parent's; an empty value unsets.
// With withErrors, standard error is collected into output too.
VxChildResult vxRunChild(const std::string& program, const std::vector<std::string>& arguments,
    const std::map<std::string, std::string>& environment, bool withErrors = false);
