// The show and its capture, each started on a data folder broken in one
// way: each says on standard error which path failed and why, exits with 1,
// and the capture leaves nothing under a final name.

#include "support/VxTestSupport.h"
#include "tools/capture/VxProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Upper bound in seconds handed to finishWithin for each program run; run() returns -1 instead
// when the process could not be started.
constexpr double WAIT_SECONDS = 240.0;

// Each value selects one branch of damage(); NO_FOLDER and FOLDER_CLOSED act on the data folder
// itself, so their cases leave file empty.
enum class Damage { REMOVE, UNREADABLE, EMPTY, TRUNCATE, WRONG_FORMAT, TOO_LARGE, NO_FOLDER, FOLDER_CLOSED };

struct StartCase {
    const char* name;
    const char* file;      // under data/
    Damage damage;
    // Matched as a substring of a standard error line together with cause, so a relative path such
    // as "data/music.xm" matches however the program prefixes it.
    const char* path;      // named on standard error
    const char* cause;     // a piece of the reason, as each program words it
};

// Google Test prints a parameter with this, so failures and test lists show only the case name.
void PrintTo(const StartCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string buildDir()
{
    // Falls back to the current folder when VX_BUILD_DIR is unset; made absolute so paths built
    // from it do not depend on the current folder, which run() changes.
    const char* dir = getenv("VX_BUILD_DIR");
    return fs::absolute(dir ? dir : ".").string();
}

std::string readText(const std::string& path)
{
    // An unopenable or missing file gives an empty string, so a program that never wrote its words
    // fails the line search rather than crashing the test.
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool damage(const std::string& data, const StartCase& c)
{
    // For folder-level damage c.file is empty, so target is only "data/" and goes unused.
    const std::string target = data + "/" + c.file;
    std::error_code failure;
    switch (c.damage) {
    case Damage::REMOVE:
        // fs::remove returns false when nothing was removed, so a case naming a file that is not
        // in the copied data fails here rather than later.
        return fs::remove(target, failure);
    case Damage::UNREADABLE:
        fs::permissions(target, fs::perms::none, failure);
        return !failure;
    case Damage::EMPTY:
        fs::resize_file(target, 0, failure);
        return !failure;
    case Damage::TRUNCATE:
        // Cut inside the header and first tables, where nothing can be played or shown.
        fs::resize_file(target, std::min<uintmax_t>(fs::file_size(target) / 2, 200), failure);
        return !failure;
    case Damage::WRONG_FORMAT: {
        std::ofstream file(target, std::ios::binary | std::ios::trunc);
        file << "This is a text file with the wrong name.\n";
        return file.good();
    }
    case Damage::TOO_LARGE:
        // Sparse: large to the programs, nothing on the disk.
        fs::resize_file(target, 100ull << 20, failure);
        return !failure;
    case Damage::NO_FOLDER:
        fs::remove_all(data, failure);
        return !failure;
    case Damage::FOLDER_CLOSED:
        fs::permissions(data, fs::perms::none, failure);
        return !failure;
    }
    // Reached only for a value outside the enum, which counts as failure to damage.
    return false;
}

class StartFailure : public testing::TestWithParam<StartCase> {
protected:
    void SetUp() override
    {
        work = vxMakeTempFolder("orimund-start-");
        ASSERT_FALSE(work.empty());
        // This overload reports failure by throwing, which Google Test records as a failure of the
        // case.
        fs::copy(buildDir() + "/data", work + "/data", fs::copy_options::recursive);
        // The programs look for data beside themselves too: run them from a
        // folder of their own, where nothing is beside them.
        ASSERT_TRUE(fs::create_directory(work + "/bin"));
        for (const char* program : {"orimund", "orimund-capture"}) {
            std::error_code failure;
            // A hard link fails across file systems; the copy then clears or resets the same
            // error_code, so only a failure of both ways stops SetUp.
            fs::create_hard_link(buildDir() + "/" + program, work + "/bin/" + program, failure);
            if (failure) {
                fs::copy_file(buildDir() + "/" + program, work + "/bin/" + program, failure);
            }
            ASSERT_FALSE(failure) << program << ": " << failure.message();
        }
        // Mode bits bind the superuser only without its override capabilities.
        if (geteuid() == 0) {
            // setpriv is used only for the superuser; an empty wrapper makes run() start the
            // program directly.
            wrapper = vxFindProgram("setpriv");
        }
    }
    void TearDown() override
    {
        std::error_code ignored;
        // Gives the owner back every right on the data folder, so the tree can be removed after
        // FOLDER_CLOSED; errors are ignored because NO_FOLDER leaves no folder.
        fs::permissions(work + "/data", fs::perms::owner_all, ignored);
        vxRemoveTree(work);
    }

    int run(const std::string& program, const std::vector<std::string>& options, const std::string& said)
    {
        std::vector<std::string> arguments;
        std::string executable = work + "/bin/" + program;
        if (!wrapper.empty()) {
            // The wrapper becomes the executable and the program moves to the argument list:
            // setpriv drops these two capabilities from the bounding set, then runs the rest of
            // the line.
            arguments = {"setpriv", "--bounding-set=-dac_override,-dac_read_search"};
            executable = wrapper;
        }
        arguments.push_back(work + "/bin/" + program);
        arguments.insert(arguments.end(), options.begin(), options.end());
        const fs::path before = fs::current_path();
        // The process-wide current folder is work while the child starts, so a relative "data"
        // resolves to the damaged copy; it is restored before waiting so the rest of the test is
        // unaffected.
        fs::current_path(work);
        VxChildProcess process;
        const bool started = process.start(executable, arguments, said);
        fs::current_path(before);
        return started ? process.finishWithin(WAIT_SECONDS) : -1;
    }

    std::string work;
    std::string wrapper;
};

TEST_P(StartFailure, EachProgramSaysThePathAndTheCauseAndExitsWithOne)
{
    const StartCase& c = GetParam();
    // Only these two kinds of damage depend on mode bits; removing, emptying or resizing a file
    // still fails for the superuser.
    if (geteuid() == 0 && wrapper.empty() &&
        (c.damage == Damage::UNREADABLE || c.damage == Damage::FOLDER_CLOSED)) {
        GTEST_SKIP() << "run as root without setpriv: mode bits do not bind";
    }
    ASSERT_TRUE(damage(work + "/data", c));

    for (const char* program : {"orimund", "orimund-capture"}) {
        SCOPED_TRACE(program);
        const bool capture = std::string(program) == "orimund-capture";
        const std::string said = work + "/" + program + ".txt";
        // The capture gets an output folder under work so it can be listed afterwards; the show
        // gets no arguments.
        const int status = capture ? run(program, {"--png", "--no-video", work + "/out"}, said) : run(program, {}, said);
        const std::string text = readText(said);
        EXPECT_EQ(status, 1) << text;
        // One line holds both the path and the cause.
        bool named = false;
        size_t start = 0;
        // Splits on '\n' one line at a time; an empty text never enters the loop and leaves named
        // false, and a final line without a newline is still checked.
        while (start < text.size() && !named) {
            size_t end = text.find('\n', start);
            end = end == std::string::npos ? text.size() : end;
            const std::string line = text.substr(start, end - start);
            named = line.find(c.path) != std::string::npos && line.find(c.cause) != std::string::npos;
            start = end + 1;
        }
        EXPECT_TRUE(named) << "no line names '" << c.path << "' with '" << c.cause << "':\n" << text;
        if (capture) {
            std::error_code failure;
            std::string left;
            size_t count = 0;
            // A missing out folder sets failure before the first step and leaves count at 0, which
            // also passes.
            for (fs::directory_iterator entry(work + "/out", failure), end; !failure && entry != end;
                 entry.increment(failure)) {
                // Every entry is counted, but only the first three names are kept for the failure
                // message.
                left += ++count <= 3 ? entry->path().filename().string() + " " : std::string();
            }
            EXPECT_EQ(count, 0u) << "a failed capture keeps nothing; left " << left;
        }
    }
}

// Every picture case names a file under data/; the expected cause is the errno text for missing or
// closed files and each program's own wording for bad contents.
const StartCase startCases[] = {
    {"NoDataFolder", "", Damage::NO_FOLDER, "data", "No such file or directory"},
    {"DataFolderNotSearchable", "", Damage::FOLDER_CLOSED, "data", "Permission denied"},
    {"MusicMissing", "music.xm", Damage::REMOVE, "data/music.xm", "No such file or directory"},
    {"MusicUnreadable", "music.xm", Damage::UNREADABLE, "data/music.xm", "Permission denied"},
    {"MusicEmpty", "music.xm", Damage::EMPTY, "data/music.xm", "music"},
    {"MusicTruncated", "music.xm", Damage::TRUNCATE, "data/music.xm", "music"},
    {"MusicWrongFormat", "music.xm", Damage::WRONG_FORMAT, "data/music.xm", "music"},
    {"MusicTooLarge", "music.xm", Damage::TOO_LARGE, "data/music.xm", "too large"},
    {"PictureMissing", "dorvash.png", Damage::REMOVE, "data/dorvash.png", "No such file or directory"},
    {"PictureUnreadable", "dorvash.png", Damage::UNREADABLE, "data/dorvash.png", "Permission denied"},
    {"PictureEmpty", "lock3.png", Damage::EMPTY, "data/lock3.png", "not a PNG image"},
    {"PictureTruncated", "wrong.png", Damage::TRUNCATE, "data/wrong.png", "ends early"},
    {"PictureWrongFormat", "pelgruntext.png", Damage::WRONG_FORMAT, "data/pelgruntext.png", "not a PNG image"},
    {"PictureTooLarge", "dot.png", Damage::TOO_LARGE, "data/dot.png", "too large"},
};

// The case name becomes the test name, so each must be a valid identifier and unique in the table.
INSTANTIATE_TEST_SUITE_P(Table, StartFailure, testing::ValuesIn(startCases),
                         [](const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

} // namespace
