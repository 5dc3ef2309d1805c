#pragma once
// Where the checks find the build's data and the sources: the test
// environment's VX_BUILD_DIR and VX_SOURCE_DIR, or else the folders this
// program was configured with (CMake 3.25 passes only the first variable of
// a discovered test's environment list).

#include <cstdlib>
#include <string>

inline std::string contentBuildDir() {
    const char* value = std::getenv("VX_BUILD_DIR");
    return value && *value ? value : VX_CONFIGURED_BUILD_DIR;
}

inline std::string contentSourceDir() {
    const char* value = std::getenv("VX_SOURCE_DIR");
    return value && *value ? value : VX_CONFIGURED_SOURCE_DIR;
}
