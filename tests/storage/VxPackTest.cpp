#include "VxStorageTestHelpers.h"
#include "support/VxTestSupport.h"

#include "tools/vxpack/VxPack.h"
#include "tools/vxpack/VxPackTemporary.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int code;
    std::string out;
    std::string err;
};

std::string drain(FILE* file)
{
    std::string text;
    rewind(file);
    char piece[4096];
    size_t got = 0;
    while ((got = fread(piece, 1, sizeof piece, file)) > 0) {
        text.append(piece, got);
    }
    fclose(file);
    return text;
}

RunResult runTool(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "vxpack");
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    FILE* out = tmpfile();
    FILE* err = tmpfile();
    const int code = runVxpack(static_cast<int>(argv.size()), argv.data(), out, err);
    return RunResult{code, drain(out), drain(err)};
}

// Every file and folder below root, relative, with the file bytes.
std::map<std::string, std::string> treeOf(const std::string& root)
{
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).string();
        tree[relative] = entry.is_directory() ? "<folder>" : readFileBytes(entry.path().string());
    }
    return tree;
}

class VxPackTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = vxMakeTempFolder("vx_pack_");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override { vxRemoveTree(folder); }
    std::string at(const std::string& relative) const { return folder + "/" + relative; }
    void makeTree(const std::map<std::string, std::string>& tree)
    {
        for (const auto& [path, bytes] : tree) {
            if (bytes == "<folder>") {
                fs::create_directories(at(path));
            } else {
                fs::create_directories(fs::path(at(path)).parent_path());
                ASSERT_TRUE(writeFileBytes(at(path), bytes));
            }
        }
    }
    std::string folder;
};

TEST_F(VxPackTest, PackListAndExtractARealTree)
{
    // The project's test data. The PNG suite is left out: its names such as
    // s02i3p01.png and s32i3p04.png hash equal, which an archive refuses.
    fs::create_directories(at("src/testdata"));
    fs::copy(vxTestDataPath("xm"), at("src/testdata/xm"), fs::copy_options::recursive);
    for (const auto& entry : fs::recursive_directory_iterator(at("src"))) {
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
    }
    makeTree({{"src/empty file", ""}, {"src/empty folder", "<folder>"}, {"src/d/e/deep", "deep"}});

    RunResult packed = runTool({"pack", at("src"), at("data.vxp")});
    ASSERT_EQ(packed.code, VXPACK_OK) << packed.err;
    RunResult listed = runTool({"list", at("data.vxp")});
    ASSERT_EQ(listed.code, VXPACK_OK) << listed.err;
    EXPECT_NE(listed.out.find("           4  d\\e\\deep\n"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("           -  empty folder\\\n"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("           0  empty file\n"), std::string::npos) << listed.out;

    RunResult extracted = runTool({"extract", at("data.vxp"), at("out")});
    ASSERT_EQ(extracted.code, VXPACK_OK) << extracted.err;
    const std::map<std::string, std::string> source = treeOf(at("src"));
    EXPECT_GT(source.size(), 10u);
    EXPECT_EQ(treeOf(at("out")), source);

    // Packing the same tree again gives the same bytes.
    const std::string first = readFileBytes(at("data.vxp"));
    ASSERT_EQ(runTool({"pack", at("src"), at("data.vxp")}).code, VXPACK_OK);
    EXPECT_EQ(readFileBytes(at("data.vxp")), first);
}

TEST_F(VxPackTest, BadArguments)
{
    struct Row {
        std::vector<std::string> arguments;
        const char* message;
    };
    const std::vector<Row> rows = {
        {{}, "no command given"},
        {{"frob"}, "unknown command 'frob'"},
        {{"pack", "only-one"}, "wrong number of arguments for 'pack'"},
        {{"list"}, "wrong number of arguments for 'list'"},
        {{"extract", "a", "b", "c"}, "wrong number of arguments for 'extract'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        const RunResult result = runTool(row.arguments);
        EXPECT_EQ(result.code, VXPACK_USAGE);
        EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("usage: vxpack pack [--skip-special] [--dereference] FOLDER ARCHIVE"), std::string::npos);
    }
}

TEST_F(VxPackTest, FailuresNameTheirCause)
{
    const std::string unsafe = chunkBytes(8, nullptr, "", 1) + chunkBytes(10, "..", "escape", 0);
    const std::string slashed = chunkBytes(8, nullptr, "", 1) + chunkBytes(10, "a/b", "x", 0);
    const std::string twins = chunkBytes(8, nullptr, "", 2) + chunkBytes(10, "Name", "1", 0)
        + chunkBytes(10, "name", "2", 0);
    std::string tooDeep = chunkBytes(8, nullptr, "", 1);
    for (int level = 0; level < 300; ++level) {
        tooDeep += chunkBytes(9, "d", "", level + 1 < 300 ? 1 : 0);
    }
    ASSERT_TRUE(writeFileBytes(at("unsafe.vxp"), unsafe));
    ASSERT_TRUE(writeFileBytes(at("slashed.vxp"), slashed));
    ASSERT_TRUE(writeFileBytes(at("twins.vxp"), twins));
    ASSERT_TRUE(writeFileBytes(at("deep.vxp"), tooDeep));
    const std::string damaged("\x10\0\0\0\x08\0\0\0", 8);
    ASSERT_TRUE(writeFileBytes(at("damaged.vxp"), damaged));
    makeTree({{"cased/Readme", "1"}, {"cased/README", "2"}, {"slash/a\\b", "x"}});

    struct Row {
        std::vector<std::string> arguments;
        const char* message;
    };
    const std::vector<Row> rows = {
        {{"list", at("missing.vxp")}, "cannot open archive"},
        {{"list", at("damaged.vxp")}, "is not a valid archive"},
        {{"extract", at("damaged.vxp"), at("out")}, "is not a valid archive"},
        {{"extract", at("unsafe.vxp"), at("out")}, "unsafe as a file name"},
        {{"extract", at("slashed.vxp"), at("out")}, "unsafe as a file name"},
        {{"extract", at("twins.vxp"), at("out")}, "only in letter case"},
        {{"extract", at("deep.vxp"), at("out")}, "nested too deeply"},
        {{"list", at("deep.vxp")}, "nested too deeply"},
        {{"pack", at("missing"), at("new.vxp")}, "cannot read folder"},
        {{"pack", at("cased"), at("new.vxp")}, "only in letter case"},
        {{"pack", at("slash"), at("new.vxp")}, "has a backslash in its name"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.arguments[0] << " " << row.arguments[1]);
        const RunResult result = runTool(row.arguments);
        EXPECT_EQ(result.code, VXPACK_FAILED);
        EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
    }
    EXPECT_FALSE(fs::exists(at("escape")));
    EXPECT_FALSE(fs::exists(at("new.vxp")));
    EXPECT_EQ(readFileBytes(at("damaged.vxp")), damaged);
}

TEST_F(VxPackTest, AFailedPackKeepsTheOldArchive)
{
    makeTree({{"good/a", "a"}, {"bad/x", "1"}, {"bad/X", "2"}});
    ASSERT_EQ(runTool({"pack", at("good"), at("data.vxp")}).code, VXPACK_OK);
    const std::string before = readFileBytes(at("data.vxp"));
    EXPECT_EQ(runTool({"pack", at("bad"), at("data.vxp")}).code, VXPACK_FAILED);
    EXPECT_EQ(readFileBytes(at("data.vxp")), before);
}

// An archive of a root holding the given top-level chunks.
std::string archiveOf(const std::vector<std::string>& chunks)
{
    std::string bytes = chunkBytes(8, nullptr, "", static_cast<uint32_t>(chunks.size()));
    for (const std::string& chunk : chunks) {
        bytes += chunk;
    }
    return bytes;
}

// Each row prepares a folder as a hostile user would, runs one command and
// checks the exit status, the message, and that "elsewhere" (outside every
// target) is exactly as it was.
struct HostileRow {
    const char* name;
    std::function<void(const std::string& folder)> prepare;
    std::vector<std::string> arguments;   // "@" stands for the folder
    int code;
    std::string message;                  // in the err stream, or the out stream for list
    std::function<void(const std::string& folder, const RunResult& result)> check;
};

void makeLink(const std::string& target, const std::string& link)
{
    fs::create_directories(fs::path(link).parent_path());
    fs::create_symlink(target, link);
}

void writeArchive(const std::string& path, const std::vector<std::string>& chunks)
{
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(writeFileBytes(path, archiveOf(chunks)));
}

// Writes a file, making its folders first.
void put(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(writeFileBytes(path, bytes));
}

void PrintTo(const HostileRow& row, std::ostream* os)
{
    *os << row.name;
}

std::string at(const std::string& folder, const std::string& relative)
{
    return folder + "/" + relative;
}

std::vector<std::string> entriesOf(const std::string& archivePath)
{
    const RunResult listed = runTool({"list", "-0", archivePath});
    std::vector<std::string> names;
    size_t start = 0;
    for (size_t end; (end = listed.out.find('\0', start)) != std::string::npos; start = end + 1) {
        names.push_back(listed.out.substr(start, end - start));
    }
    return names;
}

const std::vector<HostileRow> HOSTILE_ROWS = {
    {"ExtractRefusesALinkedFolderInTheTarget",
     [](const std::string& f) {
         writeArchive(at(f, "a.vxp"), {chunkBytes(9, "d", "", 1) + chunkBytes(10, "x", "evil", 0)});
         makeLink(at(f, "elsewhere/dir"), at(f, "out/d"));
     },
     {"extract", "@/a.vxp", "@/out"}, VXPACK_FAILED, "out/d' is a symbolic link", nullptr},
    {"ExtractRefusesALinkedFileEvenWithForce",
     [](const std::string& f) {
         writeArchive(at(f, "a.vxp"), {chunkBytes(10, "f", "evil", 0)});
         makeLink(at(f, "elsewhere/file.txt"), at(f, "out/f"));
     },
     {"extract", "--force", "@/a.vxp", "@/out"}, VXPACK_FAILED, "out/f' is a symbolic link", nullptr},
    {"ExtractKeepsAnExistingFile",
     [](const std::string& f) {
         writeArchive(at(f, "a.vxp"), {chunkBytes(10, "f", "new", 0)});
         put(at(f, "out/f"), "old");
     },
     {"extract", "@/a.vxp", "@/out"}, VXPACK_FAILED, "out/f' already exists (--force replaces it)",
     [](const std::string& f, const RunResult&) { EXPECT_EQ(readFileBytes(at(f, "out/f")), "old"); }},
    {"ExtractWithForceReplacesAnExistingFile",
     [](const std::string& f) {
         writeArchive(at(f, "a.vxp"), {chunkBytes(10, "f", "new", 0)});
         put(at(f, "out/f"), "old");
     },
     {"extract", "--force", "@/a.vxp", "@/out"}, VXPACK_OK, "",
     [](const std::string& f, const RunResult&) {
         EXPECT_EQ(readFileBytes(at(f, "out/f")), "new");
         EXPECT_EQ(std::distance(fs::directory_iterator(at(f, "out")), fs::directory_iterator()), 1)
             << "f and nothing else";
     }},
    {"ExtractNeverOverwritesTheArchiveBeingRead",
     [](const std::string& f) { writeArchive(at(f, "out/a.vxp"), {chunkBytes(10, "a.vxp", "entry", 0)}); },
     {"extract", "--force", "@/out/a.vxp", "@/out"}, VXPACK_FAILED, "out/a.vxp' is the archive being read",
     [](const std::string& f, const RunResult&) {
         EXPECT_EQ(readFileBytes(at(f, "out/a.vxp")), archiveOf({chunkBytes(10, "a.vxp", "entry", 0)}));
     }},
    {"ExtractRefusesDotDot",
     [](const std::string& f) { writeArchive(at(f, "a.vxp"), {chunkBytes(9, "..", "", 1) + chunkBytes(10, "x", "", 0)}); },
     {"extract", "@/a.vxp", "@/out"}, VXPACK_FAILED, "entry '..' has a name that is unsafe", nullptr},
    {"ExtractRefusesDot",
     [](const std::string& f) { writeArchive(at(f, "a.vxp"), {chunkBytes(9, "d", "", 1) + chunkBytes(9, ".", "", 0)}); },
     {"extract", "@/a.vxp", "@/out"}, VXPACK_FAILED, "entry 'd\\.' has a name that is unsafe", nullptr},
    {"ExtractRefusesAnEmptyName",
     [](const std::string& f) { writeArchive(at(f, "a.vxp"), {chunkBytes(10, "", "x", 0)}); },
     {"extract", "@/a.vxp", "@/out"}, VXPACK_FAILED, "entry '' has a name that is unsafe", nullptr},
    {"ExtractRefusesAnUnnamedEntry",
     [](const std::string& f) { writeArchive(at(f, "a.vxp"), {chunkBytes(9, "d", "", 1) + chunkBytes(10, nullptr, "x", 0)}); },
     {"extract", "@/a.vxp", "@/out"}, VXPACK_FAILED, "directory 'd' holds an unnamed entry", nullptr},
    {"ExtractRefusesASlashInAName",
     [](const std::string& f) { writeArchive(at(f, "a.vxp"), {chunkBytes(10, "../elsewhere/file.txt", "x", 0)}); },
     {"extract", "@/a.vxp", "@/out"}, VXPACK_FAILED, "entry '../elsewhere/file.txt' has a name that is unsafe", nullptr},
    {"PackRefusesALinkToAFile",
     [](const std::string& f) { makeLink(at(f, "elsewhere/file.txt"), at(f, "src/link")); },
     {"pack", "@/src", "@/a.vxp"}, VXPACK_FAILED, "src/link' is a symbolic link; only regular files and folders",
     [](const std::string& f, const RunResult&) { EXPECT_FALSE(fs::exists(at(f, "a.vxp"))); }},
    {"PackRefusesAFifo",
     [](const std::string& f) {
         fs::create_directories(at(f, "src"));
         ASSERT_EQ(mkfifo(at(f, "src/pipe").c_str(), 0600), 0);
     },
     {"pack", "@/src", "@/a.vxp"}, VXPACK_FAILED, "src/pipe' is a FIFO", nullptr},
    {"PackSkipsSpecialEntriesWhenAsked",
     [](const std::string& f) {
         makeLink(at(f, "elsewhere/dir"), at(f, "src/folderlink"));
         makeLink(at(f, "missing"), at(f, "src/dangling"));
         put(at(f, "src/kept"), "k");
     },
     {"pack", "--skip-special", "@/src", "@/a.vxp"}, VXPACK_OK, "skipping '",
     [](const std::string& f, const RunResult& result) {
         EXPECT_NE(result.err.find("src/dangling': a symbolic link"), std::string::npos) << result.err;
         EXPECT_EQ(entriesOf(at(f, "a.vxp")), std::vector<std::string>{"kept"});
     }},
    {"PackDereferenceStoresWhatLinksPointTo",
     [](const std::string& f) {
         makeLink(at(f, "elsewhere/file.txt"), at(f, "src/file"));
         makeLink(at(f, "elsewhere/dir"), at(f, "src/folder"));
     },
     {"pack", "--dereference", "@/src", "@/a.vxp"}, VXPACK_OK, "",
     [](const std::string& f, const RunResult&) {
         EXPECT_EQ(entriesOf(at(f, "a.vxp")), (std::vector<std::string>{"file", "folder\\"}));
     }},
    {"PackDereferenceRefusesALinkLoop",
     [](const std::string& f) { makeLink("..", at(f, "src/d/up")); },
     {"pack", "--dereference", "@/src", "@/a.vxp"}, VXPACK_FAILED, "src/d/up' leads back to a folder", nullptr},
    {"PackLeavesOutTheArchiveItWrites",
     [](const std::string& f) {
         put(at(f, "src/kept"), "k");
         writeArchive(at(f, "src/a.vxp"), {chunkBytes(10, "old", "o", 0)});
     },
     {"pack", "@/src", "@/src/a.vxp"}, VXPACK_OK, "leaving out '",
     [](const std::string& f, const RunResult&) {
         EXPECT_EQ(entriesOf(at(f, "src/a.vxp")), std::vector<std::string>{"kept"});
     }},
    {"PackRefusesNamesOfEqualHash",
     [](const std::string& f) {
         put(at(f, "src/aq"), "1");
         put(at(f, "src/ba"), "2");
     },
     {"pack", "@/src", "@/a.vxp"}, VXPACK_FAILED, "src/aq' and '@/src/ba' have the same name hash", nullptr},
    {"PackRefusesNamesEqualButForCase",
     [](const std::string& f) {
         put(at(f, "src/d/Read"), "1");
         put(at(f, "src/d/rEAD"), "2");
     },
     {"pack", "@/src", "@/a.vxp"}, VXPACK_FAILED, "src/d/Read' and '@/src/d/rEAD' differ only in letter case", nullptr},
    {"ListRefusesAFolderByName",
     [](const std::string& f) { fs::create_directories(at(f, "a.vxp")); },
     {"list", "@/a.vxp"}, VXPACK_FAILED, "@/a.vxp' is a folder, not an archive", nullptr},
    {"ExtractRefusesAFifoByName",
     [](const std::string& f) { ASSERT_EQ(mkfifo(at(f, "a.vxp").c_str(), 0600), 0); },
     {"extract", "@/a.vxp", "@/out"}, VXPACK_FAILED, "@/a.vxp' is not a regular file",
     [](const std::string& f, const RunResult&) { EXPECT_FALSE(fs::exists(at(f, "out"))); }},
    {"PackRefusesAFolderAsItsArchive",
     [](const std::string& f) {
         put(at(f, "src/a"), "a");
         fs::create_directories(at(f, "a.vxp"));
     },
     {"pack", "@/src", "@/a.vxp"}, VXPACK_FAILED, "@/a.vxp' exists and is not a regular file", nullptr},
    {"ListEscapesControlBytes",
     [](const std::string& f) {
         writeArchive(at(f, "a.vxp"), {chunkBytes(10, "red\x1b[31m\n           0  forged\\x\xff", "", 0)});
     },
     {"list", "@/a.vxp"}, VXPACK_OK, "           0  red\\033[31m\\n           0  forged\\\\x\\377\n",
     [](const std::string&, const RunResult& result) {
         EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
     }},
    {"ListZeroPrintsRawNames",
     [](const std::string& f) {
         writeArchive(at(f, "a.vxp"), {chunkBytes(9, "d\nx", "", 1) + chunkBytes(10, "s", "", 0)});
     },
     {"list", "-0", "@/a.vxp"}, VXPACK_OK, std::string("d\nx\\\0d\nx\\s\0", 11), nullptr},
};

class VxPackHostile : public testing::TestWithParam<HostileRow> {
protected:
    void SetUp() override
    {
        folder = vxMakeTempFolder("vx_hostile_");
        ASSERT_FALSE(folder.empty());
        fs::create_directories(at(folder, "elsewhere/dir"));
        ASSERT_TRUE(writeFileBytes(at(folder, "elsewhere/file.txt"), "precious"));
    }
    void TearDown() override { vxRemoveTree(folder); }
    std::string folder;
};

TEST_P(VxPackHostile, StaysInsideItsTargetAndSaysWhy)
{
    const HostileRow& row = GetParam();
    row.prepare(folder);
    const std::map<std::string, std::string> elsewhere = treeOf(at(folder, "elsewhere"));
    std::vector<std::string> arguments;
    for (std::string argument : row.arguments) {
        if (argument[0] == '@') {
            argument = folder + argument.substr(1);
        }
        arguments.push_back(argument);
    }
    const RunResult result = runTool(arguments);
    EXPECT_EQ(result.code, row.code) << result.err;
    std::string message = row.message;
    for (size_t at = message.find('@'); at != std::string::npos; at = message.find('@', at + 1)) {
        message.replace(at, 1, folder);
    }
    const std::string where = arguments[0] == "list" ? result.out + result.err : result.err;
    EXPECT_NE(where.find(message), std::string::npos) << "wanted: " << message << "\ngot: " << where;
    EXPECT_EQ(treeOf(at(folder, "elsewhere")), elsewhere);
    EXPECT_FALSE(fs::exists(at(folder, "elsewhere/dir/x")));
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename().string().find(".vxp."), std::string::npos) << entry.path();
        EXPECT_EQ(entry.path().filename().string().find(".vxpack-"), std::string::npos) << entry.path();
    }
    if (row.check) {
        row.check(folder, result);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, VxPackHostile, testing::ValuesIn(HOSTILE_ROWS),
                         [](const testing::TestParamInfo<HostileRow>& info) { return info.param.name; });

TEST_F(VxPackTest, HelpSaysHardLinksAreBroken)
{
    const RunResult help = runTool({"--help"});
    EXPECT_EQ(help.code, VXPACK_OK);
    EXPECT_NE(help.out.find("Other hard links to the old ARCHIVE are broken"), std::string::npos) << help.out;
}

TEST_F(VxPackTest, PackKeepsThePermissionBitsOfTheArchiveItReplaces)
{
    makeTree({{"src/a", "a"}});
    ASSERT_TRUE(writeFileBytes(at("data.vxp"), ""));
    fs::permissions(at("data.vxp"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    ASSERT_EQ(runTool({"pack", at("src"), at("data.vxp")}).code, VXPACK_OK);
    EXPECT_EQ(fs::status(at("data.vxp")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entriesOf(at("data.vxp")), std::vector<std::string>{"a"});
}

TEST_F(VxPackTest, ATerminatingSignalRemovesTheTemporaryFile)
{
    for (const int signalNumber : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signalNumber);
        const std::string temporary = at("archive.vxp.tmp" + std::to_string(signalNumber));
        ASSERT_TRUE(writeFileBytes(temporary, "half"));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            vxpackCleanUpOnSignals();
            vxpackWatchTemporary(AT_FDCWD, temporary.c_str());
            raise(signalNumber);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
        EXPECT_FALSE(fs::exists(temporary));
    }
}

} // namespace
