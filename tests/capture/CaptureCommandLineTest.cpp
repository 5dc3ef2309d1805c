// orimund-capture refuses what it cannot do before it starts: a bad command
// line or a folder it cannot write gets a clear message and exit code 2.

#include "support/VxTestSupport.h"
#include "tools/capture/VxProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One refused command line: the test's name, the arguments after the program name, and the text
// its output must contain.
struct RefusedCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;   // a piece of what the user is told
};

// Lets gtest show a case by its name instead of dumping the struct's bytes when a parameter is
// printed.
void PrintTo(const RefusedCase& c, std::ostream* out)
{
    *out << c.name;
}

// Each entry of refusedCases runs WithAMessageAndExitCodeTwo once.
class CaptureRefuses : public testing::TestWithParam<RefusedCase> {};

TEST_P(CaptureRefuses, WithAMessageAndExitCodeTwo)
{
    const char* buildDir = getenv("VX_BUILD_DIR");
    // The program is looked for in VX_BUILD_DIR, or in the current folder when that variable is
    // unset.
    const std::string program = std::string(buildDir ? buildDir : ".") + "/orimund-capture";
    const std::string folder = vxMakeTempFolder("orimund-capture-args-");
    ASSERT_FALSE(folder.empty());
    std::vector<std::string> arguments{"orimund-capture"};
    for (const std::string& argument : GetParam().arguments) {
        // Each "@" becomes folder/out, a path inside the fresh temporary folder that does not
        // exist yet.
        arguments.push_back(argument == "@" ? folder + "/out" : argument);
    }
    VxChildProcess process;
    // Everything the child says goes to said.txt, which the message check reads back.
    ASSERT_TRUE(process.start(program, arguments, folder + "/said.txt"));
    EXPECT_EQ(process.finish(), 2);
    std::ifstream said(folder + "/said.txt");
    const std::string text((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
    // On failure the whole output is printed, to show what was said instead.
    EXPECT_NE(text.find(GetParam().message), std::string::npos) << text;
    // The refusal must come before any work, so no syncs.tsv may appear in the output folder.
    EXPECT_FALSE(std::ifstream(folder + "/out/syncs.tsv").good()) << "nothing is written";
    vxRemoveTree(folder);
}

// Messages are matched as substrings, so a case checks only the part it cares about, such as the
// quoted value or the allowed range.
const RefusedCase refusedCases[] = {
    {"UnknownOption", {"--bogus", "@"}, "unknown option '--bogus'"},
    {"NoFolder", {"--fps", "30"}, "no output folder given"},
    {"TwoFolders", {"@", "other"}, "only one output folder"},
    {"FpsZero", {"--fps", "0", "@"}, "--fps takes a whole number from 1 to 240"},
    {"FpsNotANumber", {"--fps", "fast", "@"}, "--fps takes a whole number"},
    {"FpsFraction", {"--fps", "29.97", "@"}, "--fps takes a whole number"},
    {"FpsMissing", {"@", "--fps"}, "--fps needs a value"},
    {"QualityTooHigh", {"--quality", "52", "@"}, "--quality takes a whole number from 0 to 51, not '52'"},
    {"QualityFraction", {"--quality", "20.5", "@"}, "--quality takes a whole number from 0 to 51"},
    {"QualityMissing", {"@", "--quality"}, "--quality needs a value"},
    {"SizeWithoutCross", {"--size", "1920*1080", "@"}, "--size takes WIDTHxHEIGHT in pixels, such as 1920x1080, not '1920*1080'"},
    {"SizeWithoutWidth", {"--size", "x480", "@"}, "--size takes WIDTHxHEIGHT in pixels, such as 1920x1080, not 'x480'"},
    {"SizeWithoutHeight", {"--size", "640x", "@"}, "not '640x'"},
    {"SizeNegative", {"--size", "-640x480", "@"}, "not '-640x480'"},
    {"SizeThreeNumbers", {"--size", "640x480x2", "@"}, "not '640x480x2'"},
    {"SizeWithUnit", {"--size", "640x480px", "@"}, "not '640x480px'"},
    {"SizeHuge", {"--size", "99999999999x480", "@"}, "not '99999999999x480'"},
    {"SizeMissing", {"@", "--size"}, "--size needs a value"},
    {"SizeTooNarrow", {"--size", "62x48", "@"}, "--size 62x48 is smaller than 64x48"},
    {"SizeTooLow", {"--size", "64x46", "@"}, "--size 64x46 is smaller than 64x48"},
    {"SizeTooWide", {"--size", "7682x4320", "@"}, "--size 7682x4320 is larger than 7680x4320"},
    {"SizeTooHigh", {"--size", "7680x4322", "@"}, "--size 7680x4322 is larger than 7680x4320"},
    {"SizeOddForVideo", {"--size", "1281x720", "@"}, "--size 1281x720 is odd, and the video encoder takes only even"},
    {"NegativeFrom", {"--from", "-1", "@"}, "--from takes a time in seconds"},
    {"ToBeforeFrom", {"--from", "10", "--to", "5", "@"}, "--to must be later than --from"},
    {"DryRunWithAFolder", {"--dry-run", "@"}, "--dry-run writes nothing: it takes no output folder"},
    {"DryRunWithPng", {"--dry-run", "--png"}, "--dry-run writes nothing: it takes no --png"},
    {"UnwritableFolder", {"/proc/orimund-capture"}, "cannot use '/proc/orimund-capture' as the output folder"},
    {"FolderIsAFile", {"/proc/version"}, "cannot use '/proc/version' as the output folder"},
};

// The generator turns each case's name into its test name, so every name must be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, CaptureRefuses, testing::ValuesIn(refusedCases),
                         [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

TEST(CaptureHelp, SaysEveryOption)
{
    const char* buildDir = getenv("VX_BUILD_DIR");
    const std::string program = std::string(buildDir ? buildDir : ".") + "/orimund-capture";
    const std::string folder = vxMakeTempFolder("orimund-capture-help-");
    VxChildProcess process;
    ASSERT_TRUE(process.start(program, {"orimund-capture", "--help"}, folder + "/help.txt"));
    // Asking for help is not a refusal: exit code 0.
    EXPECT_EQ(process.finish(), 0);
    std::ifstream said(folder + "/help.txt");
    const std::string text((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
    // Each option and each output file name must appear somewhere in the help text; a missing one
    // is named in the failure.
    for (const char* option : {"--fps", "--from", "--to", "--size", "--quality", "--png", "--no-video", "--dry-run", "OUTDIR", "syncs.tsv", "music.wav"}) {
        EXPECT_NE(text.find(option), std::string::npos) << option;
    }
    vxRemoveTree(folder);
}

} // namespace
