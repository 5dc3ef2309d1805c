#include "VxTestSupport.h"

#include <cstdlib>
#include <filesystem>

std::string vxTestDataPath(const std::string& relative)
{
    const char* root = getenv("VX_TESTDATA");
    return std::string(root ? root : VX_DEFAULT_TESTDATA) + "/" + relative;
}

std::string vxMakeTempFolder(const char* prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        return std::string();
    }
    return pattern;
}

void vxRemoveTree(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

VxTestBytesStream::VxTestBytesStream(const std::vector<uint8_t>& bytes) : VxDynamicBlockStream(0)
{
    write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    seek(0);
}
