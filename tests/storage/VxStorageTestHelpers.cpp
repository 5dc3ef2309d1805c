/*
 * Builds and reads test data for the storage tests. chunkBytes lays out one archive chunk as four
 * little-endian 32-bit words (contents size, kind, child count, name flag), then the name with its
 * NUL and the contents. The other helpers move whole byte strings into and out of memory streams
 * and files.
 */
#include "VxStorageTestHelpers.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {
void appendWord(std::string& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        // Low byte first: 16 is written as 10 00 00 00.
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}
} // namespace

std::string chunkBytes(uint32_t kind, const char* name, const std::string& contents, uint32_t children)
{
    std::string bytes;
    appendWord(bytes, static_cast<uint32_t>(contents.size()));
    appendWord(bytes, kind);
    appendWord(bytes, children);
    // The fourth word is 1 only when a name follows; the name is copied with its NUL.
    appendWord(bytes, name ? 1u : 0u);
    if (name) {
        bytes.append(name, strlen(name) + 1);
    }
    bytes += contents;
    return bytes;
}

std::string contentsOf(VxDynamicBlockStream& stream)
{
    const char* bytes = static_cast<const char*>(stream.lock());
    // A null lock result is read as an empty string; unlock is called either way.
    std::string result = bytes ? std::string(bytes, stream.getSize()) : std::string();
    stream.unlock();
    return result;
}

void fillStream(VxDynamicBlockStream& stream, const std::string& bytes)
{
    stream.allocate(static_cast<uint32_t>(bytes.size()));
    // Empty bytes need no copy, so the stream is not locked then.
    if (!bytes.empty()) {
        memcpy(stream.lock(), bytes.data(), bytes.size());
        stream.unlock();
    }
}

std::string readFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool writeFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // False when the file could not be opened or the write failed.
    return static_cast<bool>(file);
}
