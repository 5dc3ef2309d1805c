#pragma once
// Helpers shared by the kernel's tests.

#include <string>
#include <vector>

// Points TMPDIR at a fresh empty folder for the lifetime of the object and
// removes the folder afterwards.
class VxScopedTempDir {
public:
    VxScopedTempDir();
    ~VxScopedTempDir();
    VxScopedTempDir(const VxScopedTempDir&) = delete;
    VxScopedTempDir& operator=(const VxScopedTempDir&) = delete;

    const std::string& path() const { return folder; }
    // Names of the error log files in the folder ("Vex*.tmp"), sorted.
    std::vector<std::string> logFiles() const;

private:
    std::string folder;
    std::string oldValue;
    bool hadOldValue = false;
};

std::string vxReadFile(const std::string& path);
