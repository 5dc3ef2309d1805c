#pragma once
// Shared helpers for the engine's tests.

#include "engine/storage/VxDynamicBlockStream.h"

#include <cstdint>
#include <string>
#include <vector>

// Path of a file of the test data under tests/data (PNG suite, XM modules).
std::string vxTestDataPath(const std::string& relative);
// A fresh empty folder under the temporary folder, removed by the caller's fixture.
std::string vxMakeTempFolder(const char* prefix);
void vxRemoveTree(const std::string& path);
// Any 8-bit PNG file as RGB bytes, top row first (alpha dropped); false when
// it cannot be read.
bool vxTestReadPngRgb(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb);

// The engine's own memory stream holding bytes, positioned at their start.
class VxTestBytesStream : public VxDynamicBlockStream {
public:
    explicit VxTestBytesStream(const std::vector<uint8_t>& bytes);
};
