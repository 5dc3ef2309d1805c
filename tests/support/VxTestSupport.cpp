#include "VxTestSupport.h"

#include <cstdlib>
#include <filesystem>

std::string vxTestDataPath(const std::string& relative)
{
    const char* root = getenv("VX_TESTDATA");
#ifdef VX_DEFAULT_TESTDATA
    const char* fallback = VX_DEFAULT_TESTDATA;
#else
    const char* fallback = "../shared/testdata";
#endif
    return std::string(root ? root : fallback) + "/" + relative;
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
