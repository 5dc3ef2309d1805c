#pragma once
// Small helpers shared by the storage tests.

#include "engine/storage/VxDynamicBlockStream.h"

#include <cstdint>
#include <string>

// Bytes of one chunk header (little-endian), name and contents; the caller
// appends the children.
std::string chunkBytes(uint32_t kind, const char* name, const std::string& contents, uint32_t children);
// The stream's whole contents, position left unchanged.
std::string contentsOf(VxDynamicBlockStream& stream);
// A memory stream holding bytes, positioned at 0.
void fillStream(VxDynamicBlockStream& stream, const std::string& bytes);
std::string readFileBytes(const std::string& path);
bool writeFileBytes(const std::string& path, const std::string& bytes);
