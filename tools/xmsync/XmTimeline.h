#pragma once
// The show's running order as a picture (SVG): time across; one row per scene
// with a bar while it is on and a tick for each command that changes it; the
// clear colour as a strip; the music's loudness beneath.

#include <string>

// Plays the module through silently and writes the picture to path (under a
// temporary name, renamed when complete). False with error naming the path
// or the module and the cause.
bool writeTimeline(const void* module, size_t size, const std::string& path, std::string& error);
