/*
 * Finds the folder that holds the show's data by checking candidate folders for a marker file. It
 * also changes the working folder and makes paths absolute against it.
 */
#include "platform/os/VxOsDataFolder.h"

#include "platform/os/VxOsScreen.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool holds(const std::string& folder, const char* marker)
{
    struct stat info;
    // Only a regular file counts. stat follows links, so a link to a regular file counts as well.
    return stat((folder + "/" + marker).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::string vxFindDataRoot(const char* marker, const char* installedRelative)
{
    if (holds(".", marker)) {
        return ".";
    }
    std::string program = vxGetProgramFolder();
    if (program.empty()) {
        return std::string();
    }
    // Dropping a trailing slash stops the "/" joined below from doubling. A root "/" is kept as it
    // is.
    if (program.size() > 1 && program.back() == '/') {
        program.pop_back();
    }
    if (holds(program, marker)) {
        return program;
    }
    const std::string installed = program + "/" + installedRelative;
    char resolved[PATH_MAX];
    // realpath resolves any ".." in the install path. An empty installedRelative is skipped, since
    // it would only repeat the program folder check.
    if (installedRelative[0] && holds(installed, marker) && realpath(installed.c_str(), resolved)) {
        return resolved;
    }
    return std::string();
}

bool vxChangeFolder(const std::string& folder)
{
    return chdir(folder.c_str()) == 0;
}

std::string vxAbsolutePath(const std::string& path)
{
    if (path.empty() || path[0] == '/') {
        return path;
    }
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here)) {
        return path;
    }
    return std::string(here) + "/" + path;
}
