#pragma once
// The vxpack command: pack FOLDER ARCHIVE, list ARCHIVE, extract ARCHIVE FOLDER.

#include <cstdio>

enum VxPackExit {
    VXPACK_OK = 0,
    VXPACK_FAILED = 1,      // a file, folder or archive problem; the message says which
    VXPACK_USAGE = 2,       // bad arguments
};

// Runs one command; messages go to err, listings and help to out.
int runVxpack(int argc, const char* const* argv, FILE* out, FILE* err);
