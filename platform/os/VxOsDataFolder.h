#pragma once
// Where the show's data is: the programs read "data/..." relative to the
// working folder, so the folder that holds data/ becomes the working folder.

#include <string>

// The first folder holding the file marker (a relative path such as
// "data/music.xm"): the working folder ("."), then the running program's
// folder, then installedRelative taken from the program's folder (where an
// install puts the data, whatever its prefix). Empty when none holds it.
std::string vxFindDataRoot(const char* marker, const char* installedRelative);
// Makes folder the working folder; false, with errno, when it cannot.
bool vxChangeFolder(const std::string& folder);
// path made absolute against the working folder; unchanged when it is already.
std::string vxAbsolutePath(const std::string& path);
