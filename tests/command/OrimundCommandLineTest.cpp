// The show's command line: what each option sets, and what a user sees when
// typing one (the text, on which stream, the exit code).

#include "VxChildProcess.h"
#include "platform/main/OrimundOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Each row is a command line and the options parsing must give; watch defaults to false so only
// the rows that use --watch need to give it.
struct AcceptedCase {
    const char* name;
    std::vector<const char*> arguments;
    OrimundScreen screen;
    int audioLatencyMs;
    bool help;
    bool version;
    double from;
    bool watch = false;
};

void PrintTo(const AcceptedCase& c, std::ostream* out)
{
    *out << c.name;
}

class OrimundOptionsAccept : public testing::TestWithParam<AcceptedCase> {};

TEST_P(OrimundOptionsAccept, AndSetWhatTheySay)
{
    // argv[0] is the program name, as on a real command line, so argc is one more than the row's
    // argument count.
    std::vector<const char*> argv{"orimund"};
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    OrimundOptions options;
    // Every row expecting latency 0 fails if the parser keeps this -7 instead of resetting to its
    // defaults, for example NothingAsksAsBefore.
    options.audioLatencyMs = -7;    // parsing starts from the defaults, not from this
    std::string error;
    // ASSERT so the field checks below never run on a refused line; the error text shows why it
    // was refused.
    ASSERT_TRUE(parseOrimundOptions(static_cast<int>(argv.size()), argv.data(), options, error)) << error;
    EXPECT_EQ(options.screen, GetParam().screen);
    EXPECT_EQ(options.audioLatencyMs, GetParam().audioLatencyMs);
    EXPECT_EQ(options.help, GetParam().help);
    EXPECT_EQ(options.version, GetParam().version);
    // Exact comparison of doubles holds here because every expected time, such as 95.5 or 12.0, is
    // exactly representable and parsed from the same text.
    EXPECT_EQ(options.from, GetParam().from);
    EXPECT_EQ(options.watch, GetParam().watch);
}

// Only the accepted edges live here, 1 and 2000 for latency; their refused neighbours 0 and 2001
// are in typedCases. Naming the same screen twice is accepted, while both screens together are
// refused.
const AcceptedCase acceptedCases[] = {
    {"NothingAsksAsBefore", {}, OrimundScreen::ASK, 0, false, false, 0.0},
    {"Fullscreen", {"--fullscreen"}, OrimundScreen::FULLSCREEN, 0, false, false, 0.0},
    {"Window", {"--window"}, OrimundScreen::WINDOW, 0, false, false, 0.0},
    {"TheSameScreenTwice", {"--window", "--window"}, OrimundScreen::WINDOW, 0, false, false, 0.0},
    {"LatencyLowest", {"--audio-latency", "1"}, OrimundScreen::ASK, 1, false, false, 0.0},
    {"LatencyHighest", {"--audio-latency", "2000"}, OrimundScreen::ASK, 2000, false, false, 0.0},
    {"LatencyWithWindow", {"--window", "--audio-latency", "45"}, OrimundScreen::WINDOW, 45, false, false, 0.0},
    {"Help", {"--help"}, OrimundScreen::ASK, 0, true, false, 0.0},
    {"ShortHelp", {"-h"}, OrimundScreen::ASK, 0, true, false, 0.0},
    {"Version", {"--version"}, OrimundScreen::ASK, 0, false, true, 0.0},
    {"FromAnywhere", {"--from", "95.5"}, OrimundScreen::ASK, 0, false, false, 95.5},
    {"FromTheStart", {"--window", "--from", "0"}, OrimundScreen::WINDOW, 0, false, false, 0.0},
    {"Watch", {"--watch"}, OrimundScreen::ASK, 0, false, false, 0.0, true},
    {"WatchFromAnywhere", {"--from", "12", "--watch", "--window"}, OrimundScreen::WINDOW, 0, false, false, 12.0, true},
};

INSTANTIATE_TEST_SUITE_P(Table, OrimundOptionsAccept, testing::ValuesIn(acceptedCases),
                         [](const testing::TestParamInfo<AcceptedCase>& info) { return info.param.name; });

// The real program, as typed at a terminal.
struct TypedCase {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    const char* onOutput;    // a piece of standard output; null: nothing at all there
    const char* onErrors;    // a piece of standard error; null: nothing at all there
};

void PrintTo(const TypedCase& c, std::ostream* out)
{
    *out << c.name;
}

class OrimundTyped : public testing::TestWithParam<TypedCase> {};

TEST_P(OrimundTyped, SaysSoOnTheRightStreamWithTheRightExitCode)
{
    const char* buildDir = getenv("VX_BUILD_DIR");
    // Unlike the capture test's path, this one stays relative when VX_BUILD_DIR is unset, so the
    // test must run from the build folder.
    const std::string program = std::string(buildDir ? buildDir : ".") + "/orimund";
    const std::vector<std::string>& arguments = GetParam().arguments;
    // Run twice: standard output alone, then both streams together; what the
    // second adds is what went to standard error.
    const VxChildResult output = vxRunChild(program, arguments, {});
    const VxChildResult both = vxRunChild(program, arguments, {}, true);
    ASSERT_TRUE(output.started && output.exited);
    ASSERT_TRUE(both.started && both.exited);
    // On a wrong exit code the combined streams are printed, showing everything the program said.
    EXPECT_EQ(output.exitCode, GetParam().exitCode) << both.output;
    EXPECT_EQ(both.exitCode, GetParam().exitCode);
    // Splitting the streams by prefix relies on the program writing all standard output before any
    // standard error; for example output "A" and both "AB" give errors "B".
    ASSERT_EQ(both.output.compare(0, output.output.size(), output.output), 0) << "output comes first here";
    const std::string errors = both.output.substr(output.output.size());
    // A null expectation means the stream must be exactly empty, not merely free of some text.
    if (GetParam().onOutput) {
        EXPECT_NE(output.output.find(GetParam().onOutput), std::string::npos) << output.output;
    } else {
        EXPECT_EQ(output.output, "");
    }
    if (GetParam().onErrors) {
        EXPECT_NE(errors.find(GetParam().onErrors), std::string::npos) << errors;
        // Only rows with an error text reach this check, so every refusal must also print the
        // usage on standard error.
        EXPECT_NE(errors.find("Usage: orimund"), std::string::npos) << "a refusal shows the usage: " << errors;
    } else {
        EXPECT_EQ(errors, "");
    }
}

// Exit 0 for help and version with silent standard error; exit 2 for every refusal with silent
// standard output.
const TypedCase typedCases[] = {
    {"HelpListsEveryOption", {"--help"}, 0, "--audio-latency MS", nullptr},
    {"HelpNamesTheScreenOptions", {"-h"}, 0, "--fullscreen", nullptr},
    {"Version", {"--version"}, 0, "orimund 1.0\n", nullptr},
    {"UnknownOption", {"--bogus"}, 2, nullptr, "orimund: unknown option '--bogus'"},
    {"UnknownShortOption", {"-x"}, 2, nullptr, "unknown option '-x'"},
    {"StrayArgument", {"music.xm"}, 2, nullptr, "unexpected argument 'music.xm'"},
    {"BothScreens", {"--fullscreen", "--window"}, 2, nullptr, "--fullscreen and --window exclude each other"},
    {"LatencyMissing", {"--audio-latency"}, 2, nullptr, "--audio-latency needs a value"},
    {"LatencyZero", {"--audio-latency", "0"}, 2, nullptr, "from 1 to 2000, not '0'"},
    {"LatencyTooLong", {"--audio-latency", "2001"}, 2, nullptr, "not '2001'"},
    {"LatencyNegative", {"--audio-latency", "-5"}, 2, nullptr, "not '-5'"},
    {"LatencyWithUnit", {"--audio-latency", "40ms"}, 2, nullptr, "not '40ms'"},
    {"LatencyFraction", {"--audio-latency", "12.5"}, 2, nullptr, "not '12.5'"},
    {"LatencyHuge", {"--audio-latency", "99999999999999999999"}, 2, nullptr, "not '99999999999999999999'"},
    {"LatencyEmpty", {"--audio-latency", ""}, 2, nullptr, "not ''"},
    {"HelpSaysFromAndTheKeys", {"--help"}, 0, "--from SECONDS", nullptr},
    {"HelpSaysWatch", {"--help"}, 0, "--watch ", nullptr},
    {"HelpSaysTheReloadKey", {"--help"}, 0, "R reloads the music", nullptr},
    {"FromMissing", {"--from"}, 2, nullptr, "--from needs a time in seconds"},
    {"FromNegative", {"--from", "-3"}, 2, nullptr, "--from takes a time in seconds from 0, not '-3'"},
    {"FromWithUnit", {"--from", "12s"}, 2, nullptr, "not '12s'"},
    {"FromNotANumber", {"--from", "nan"}, 2, nullptr, "not 'nan'"},
};

INSTANTIATE_TEST_SUITE_P(Table, OrimundTyped, testing::ValuesIn(typedCases),
                         [](const testing::TestParamInfo<TypedCase>& info) { return info.param.name; });

} // namespace
