/*
 * Test helpers that point TMPDIR at a private folder for one object's lifetime, list the error-log
 * files written there, and read a whole file into a string. The constructor records whether TMPDIR
 * existed and its value before overriding it, and the destructor restores exactly that state
 * before removing the folder.
 */
#include "VxKernelTestSupport.h"

#include "support/VxTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

VxScopedTempDir::VxScopedTempDir()
{
    const char* old = getenv("TMPDIR");
    hadOldValue = old != nullptr;
    oldValue = old ? old : "";
    folder = vxMakeTempFolder("vx_kernel_");
    setenv("TMPDIR", folder.c_str(), 1);
}

VxScopedTempDir::~VxScopedTempDir()
{
    if (hadOldValue) {
        setenv("TMPDIR", oldValue.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
    vxRemoveTree(folder);
}

std::vector<std::string> VxScopedTempDir::logFiles() const
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // At least one character must sit between "Vex" and ".tmp", so a bare "Vex.tmp" of 7
        // characters is skipped.
        if (name.size() > 7 && name.compare(0, 3, "Vex") == 0 && name.compare(name.size() - 4, 4, ".tmp") == 0) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string vxReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
