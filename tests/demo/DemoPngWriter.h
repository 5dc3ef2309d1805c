#pragma once
// Writes small RGBA PNG files for fixture data folders (stored deflate
// blocks, no compression library needed).

#include <cstdint>
#include <string>
#include <vector>

// width by height pixels of 0xRRGGBBAA, top row first. False when the file
// cannot be written.
bool writeTestPng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);
