#pragma once
// Reading a whole input file in the tools, safely against what a user may
// hand them by mistake: a folder, a FIFO or a device is refused by name
// before anything is read, and the size is checked before the bytes are.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Larger than any module or picture the show uses, small enough to hold.
constexpr uint64_t TOOL_INPUT_LIMIT = 64ull << 20;

// Reads path whole into bytes. False with error naming the path and the
// cause: not a regular file, larger than limit, or a failed open or read.
// At most limit + 1 bytes are read, so a file that grows meanwhile is caught.
bool toolReadFile(const std::string& path, uint64_t limit, std::vector<char>& bytes, std::string& error);
