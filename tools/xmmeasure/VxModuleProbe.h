#pragma once
// A second opinion on a module for the tools and the content checks: loads it
// from memory with libopenmpt and with libxmp, so that two replayers must
// agree on its length, and renders it with libopenmpt for level measurements.

#include <cstddef>
#include <string>
#include <vector>

struct VxModuleLength {
    bool loaded = false;
    double seconds = 0;   // playing time to the end of the order list
    std::string error;    // why it did not load
};

// Length as libopenmpt computes it.
VxModuleLength vxModuleLengthOpenmpt(const void* data, size_t size);
// Length as libxmp computes it.
VxModuleLength vxModuleLengthXmp(const void* data, size_t size);

// Renders the whole module once with libopenmpt's default settings into
// interleaved stereo floats (full scale 1.0). False with error on failure.
bool vxRenderModule(const void* data, size_t size, int sampleRate, std::vector<float>& stereo,
                    std::string& error);
