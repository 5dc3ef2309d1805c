#include "VxMusicTestSupport.h"
#include "support/VxTestSupport.h"
#include "VxTestSong.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ToolRun {
    int exitCode;
    std::string out;
};

class VxXmSyncTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* build = getenv("VX_BUILD_DIR");
        ASSERT_NE(build, nullptr);
        tool = std::string(build) + "/tools/xmsync";
        folder = vxMakeTempFolder("vxmusic");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override { vxRemoveTree(folder); }

    std::string write(const char* name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    ToolRun run(const std::string& arguments, const std::string& prefix = "")
    {
        const std::string command = prefix + "'" + tool + "' " + arguments + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ToolRun result{-1, ""};
        if (!pipe) {
            return result;
        }
        char buffer[512];
        size_t count;
        while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            result.out.append(buffer, count);
        }
        const int status = pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    // Two patterns of four rows, speed 3 at 125 BPM: 60 ms a row.
    std::vector<uint8_t> scriptSong()
    {
        XmSong song;
        XmPattern a(4), b(4);
        a.note(0, 0, XM_TEST_KEY);
        a.effect(2, 1, XM_EFFECT_W, 10);
        b.effect(0, 0, XM_EFFECT_W, 3);
        b.effect(1, 1, 0x0E, 0x85);
        b.effect(3, 0, XM_EFFECT_W, 3);
        song.patterns = {a, b};
        song.orders = {0, 1};
        return writeXm(song);
    }

    std::string tool;
    std::string folder;
};

TEST_F(VxXmSyncTool, ListsSyncsInPlayingOrder)
{
    const std::string path = write("script.xm", scriptSong());
    const ToolRun listing = run("'" + path + "'");
    EXPECT_EQ(listing.exitCode, 0) << listing.out;
    EXPECT_EQ(listing.out,
        "# time\torder\tpattern\trow\tchannel\tvalue\n"
        "0.120\t0\t0\t2\t1\t10\n"
        "0.240\t1\t1\t0\t0\t3\n"
        "0.300\t1\t1\t1\t1\t5\n"
        "0.420\t1\t1\t3\t0\t3\n");
    const ToolRun summary = run("--summary '" + path + "'");
    EXPECT_EQ(summary.exitCode, 0) << summary.out;
    EXPECT_EQ(summary.out,
        "length\t0.480\n"
        "# value\tcount\n"
        "3\t2\n"
        "5\t1\n"
        "10\t1\n");
}

TEST_F(VxXmSyncTool, RefusesWhatIsNoXmModule)
{
    struct Refused {
        const char* name;
        std::string arguments;
        int exitCode;
        const char* says;
    };
    const std::string text = write("notes.txt", std::vector<uint8_t>(300, 'n'));
    const std::string mod = write("song.mod", writeMod());
    const std::vector<Refused> cases = {
        {"a text file", "'" + text + "'", 2, "not a module"},
        {"a module of another format", "'" + mod + "'", 2, "not an XM module"},
        {"a missing file", "'" + folder + "/missing.xm'", 2, "cannot open"},
        {"no file", "", 1, "usage"},
        {"an unknown option", "--fast '" + text + "'", 1, "usage"},
        {"two files", "'" + text + "' '" + mod + "'", 1, "usage"},
    };
    for (const Refused& refused : cases) {
        SCOPED_TRACE(refused.name);
        const ToolRun result = run(refused.arguments);
        EXPECT_EQ(result.exitCode, refused.exitCode);
        EXPECT_NE(result.out.find(refused.says), std::string::npos) << result.out;
    }
}

// What a user may hand the tool by mistake is refused by name, at once, and
// never read whole: a folder, a FIFO no one writes to, an endless device, a
// 2 GB file that is all holes.
TEST_F(VxXmSyncTool, RefusesWhatIsNoFileQuicklyAndWithoutReadingIt)
{
    struct Hostile {
        const char* name;
        std::string path;
        const char* says;
    };
    const std::string fifo = folder + "/pipe.xm";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string sparse = folder + "/huge.xm";
    std::ofstream(sparse).close();
    ASSERT_EQ(truncate(sparse.c_str(), 2ll << 30), 0);
    const std::vector<Hostile> cases = {
        {"a folder", folder, "is a folder, not a file"},
        {"a FIFO", fifo, "is a FIFO, not a file"},
        {"an endless device", "/dev/zero", "is a device, not a file"},
        {"a 2 GB sparse file", sparse, "is too large (2147483648 bytes"},
    };
    for (const Hostile& hostile : cases) {
        SCOPED_TRACE(hostile.name);
        // timeout ends a tool that would wait on the FIFO or read for ever (status 124).
        const ToolRun result = run("'" + hostile.path + "'", "timeout 60 ");
        EXPECT_EQ(result.exitCode, 2) << result.out;
        EXPECT_NE(result.out.find("'" + hostile.path + "' " + hostile.says), std::string::npos) << result.out;
    }
    // Nothing was read whole: the largest child stayed far below the file's size.
    struct rusage usage {};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 512L * 1024) << "kilobytes";
}

// The real modules hold no sync effects: a header and nothing else.
TEST_F(VxXmSyncTool, RealModulesListNoSyncs)
{
    for (const std::string& name : listTestModules()) {
        SCOPED_TRACE(name);
        const ToolRun result = run("'" + vxTestDataPath("xm/" + name) + "'");
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, "# time\torder\tpattern\trow\tchannel\tvalue\n");
    }
}

} // namespace
