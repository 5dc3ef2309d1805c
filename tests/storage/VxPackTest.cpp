/*
 * Drives the vxpack command in-process through runVxpack, catching its output and error text in
 * temporary files, and checks packing a folder into an archive, listing it and extracting it back.
 * SetUp gives each test a fresh temporary folder, and TearDown removes it. makeTree and at build
 * inputs inside that folder, and chunkBytes builds archives byte by byte to feed the tool
 * malformed or hostile contents. Results are judged by exit code, by a phrase in the error text,
 * and by comparing whole trees or archive bytes before and after.
 */
#include "VxStorageTestHelpers.h"
#include "support/VxTestSupport.h"

#include "tools/vxpack/VxPack.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Exit code and the complete text the tool wrote to its output and error streams.
struct RunResult {
    int code;
    std::string out;
    std::string err;
};

// Reads back everything written to a temporary file. The rewind is needed because the tool left
// the position at the end of what it wrote. The file is closed here, so each one can be drained
// only once.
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
    // The tool expects the program name in argv[0], as a real command line has it. The argv
    // pointers borrow from arguments, which outlives the call.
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
    // Folders map to the marker "<folder>" so that an empty folder and an empty file are told
    // apart in a comparison. Keys use the platform's separator.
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
            // Uses the same marker as treeOf: such an entry becomes a folder, and any other entry
            // becomes a file whose parent folders are made first.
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
    // The project's test data, made writable (files are opened for writing).
    fs::create_directories(at("src"));
    fs::copy(vxTestDataPath(""), at("src/testdata"), fs::copy_options::recursive);
    for (const auto& entry : fs::recursive_directory_iterator(at("src"))) {
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
    }
    // Adds a name with a space, a zero-byte file, an empty folder and a three-level path beside
    // the copied test data.
    makeTree({{"src/empty file", ""}, {"src/empty folder", "<folder>"}, {"src/d/e/deep", "deep"}});

    RunResult packed = runTool({"pack", at("src"), at("data.vxp")});
    ASSERT_EQ(packed.code, VXPACK_OK) << packed.err;
    RunResult listed = runTool({"list", at("data.vxp")});
    ASSERT_EQ(listed.code, VXPACK_OK) << listed.err;
    // Each listing line shows a right-aligned size, or "-" for a folder, then the path with
    // backslash separators and a trailing backslash on folders, whatever the platform's separator.
    EXPECT_NE(listed.out.find("           4  d\\e\\deep\n"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("           -  empty folder\\\n"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("           0  empty file\n"), std::string::npos) << listed.out;

    RunResult extracted = runTool({"extract", at("data.vxp"), at("out")});
    ASSERT_EQ(extracted.code, VXPACK_OK) << extracted.err;
    const std::map<std::string, std::string> source = treeOf(at("src"));
    // Guards against the copy having produced an almost empty tree, which would make the equality
    // below trivial.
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
    // Every malformed command line must give the usage exit code, its own message and the usage
    // text.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        const RunResult result = runTool(row.arguments);
        EXPECT_EQ(result.code, VXPACK_USAGE);
        EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("usage: vxpack pack FOLDER ARCHIVE"), std::string::npos);
    }
}

TEST_F(VxPackTest, FailuresNameTheirCause)
{
    // unsafe holds an entry named ".." which, extracted into out, would land at out/../escape, the
    // test folder's escape file; the check after the loop shows it was not written. slashed puts a
    // forward slash inside one name, and twins holds two names differing only in case.
    const std::string unsafe = chunkBytes(8, nullptr, "", 1) + chunkBytes(10, "..", "escape", 0);
    const std::string slashed = chunkBytes(8, nullptr, "", 1) + chunkBytes(10, "a/b", "x", 0);
    const std::string twins = chunkBytes(8, nullptr, "", 2) + chunkBytes(10, "Name", "1", 0)
        + chunkBytes(10, "name", "2", 0);
    // 300 chunks, each nested in the one before; every chunk but the last declares one child.
    std::string tooDeep = chunkBytes(8, nullptr, "", 1);
    for (int level = 0; level < 300; ++level) {
        tooDeep += chunkBytes(9, "d", "", level + 1 < 300 ? 1 : 0);
    }
    ASSERT_TRUE(writeFileBytes(at("unsafe.vxp"), unsafe));
    ASSERT_TRUE(writeFileBytes(at("slashed.vxp"), slashed));
    ASSERT_TRUE(writeFileBytes(at("twins.vxp"), twins));
    ASSERT_TRUE(writeFileBytes(at("deep.vxp"), tooDeep));
    // Only two of the four header words are present, a contents size of 16 and kind 8, so the
    // header is cut short.
    const std::string damaged("\x10\0\0\0\x08\0\0\0", 8);
    ASSERT_TRUE(writeFileBytes(at("damaged.vxp"), damaged));
    // Readme and README can sit side by side only on a case-sensitive file system; "a\\b" is one
    // file whose name holds a backslash.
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
        // Every row has at least two arguments, so both can go in the trace.
        SCOPED_TRACE(testing::Message() << row.arguments[0] << " " << row.arguments[1]);
        const RunResult result = runTool(row.arguments);
        EXPECT_EQ(result.code, VXPACK_FAILED);
        EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
    }
    // Failed commands must leave nothing behind: no escaped file, no new archive, and the damaged
    // input as it was.
    EXPECT_FALSE(fs::exists(at("escape")));
    EXPECT_FALSE(fs::exists(at("new.vxp")));
    EXPECT_EQ(readFileBytes(at("damaged.vxp")), damaged);
}

TEST_F(VxPackTest, AFailedPackKeepsTheOldArchive)
{
    // bad holds x and X, which the pack refuses because they differ only in case.
    makeTree({{"good/a", "a"}, {"bad/x", "1"}, {"bad/X", "2"}});
    ASSERT_EQ(runTool({"pack", at("good"), at("data.vxp")}).code, VXPACK_OK);
    const std::string before = readFileBytes(at("data.vxp"));
    EXPECT_EQ(runTool({"pack", at("bad"), at("data.vxp")}).code, VXPACK_FAILED);
    // The archive from the good pack must come through the refused pack byte for byte.
    EXPECT_EQ(readFileBytes(at("data.vxp")), before);
}

} // namespace
