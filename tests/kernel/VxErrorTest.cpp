/*
 * Tests the engine's error object: logError, reportError and askContinue each append the same
 * "Module:" record to a log file made in the temporary folder, and the latter two also show a
 * dialog whose text, buttons and answer are checked through scripted dialogs. At engine teardown
 * an empty log file is removed, while a kept one is named on standard error together with the
 * cause. The helpers build the expected texts from fixed pieces, and ErrorTest gives each test a
 * temporary folder, scripted dialogs and a fresh error object.
 */
#include "VxKernelTestSupport.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxError.h"
#include "platform/os/VxOsDialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const char* const kIntro = "A runtime error has occurred in module ";
const char* const kSeeBelow = ".\r\nFor more detailed information, see below.\r\n\r\n";
const char* const kResumeHint =
    "\r\n\r\nIf you wish to attempt resuming the operation, click Continue. Or click Abort to cancel the operation.";

// The reportError dialog text; askText adds the resume hint for askContinue.
std::string reportText(const std::string& module, const std::string& message)
{
    return kIntro + module + kSeeBelow + message;
}

std::string askText(const std::string& module, const std::string& message)
{
    return reportText(module, message) + kResumeHint;
}

// One log record: "Module: " and the module, then the message, each line ended by CRLF.
std::string record(const std::string& module, const std::string& message)
{
    return "Module: " + module + "\r\n" + message + "\r\n";
}

enum Level { LOG, REPORT, ASK };

class ErrorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        destroyEngine();
        ASSERT_TRUE(createError());
        error = static_cast<VxError*>(gError);
    }
    void TearDown() override { destroyEngine(); }

    std::string logText() const { return vxReadFile(error->getLogPath()); }

    // Reports "%s" with message at the given level; the answer of askContinue.
    bool raise(Level level, const char* module, const std::string& message)
    {
        // The scripted dialogs answer any dialog shown while raise runs.
        VxScopedDialogs scoped(&dialogs);
        switch (level) {
        // The message goes in as the argument of "%s", so its own percent signs are never read as
        // format directives.
        case LOG: error->logError(module, "%s", message.c_str()); return false;
        case REPORT: error->reportError(module, "%s", message.c_str()); return false;
        default: return error->askContinue(module, "%s", message.c_str());
        }
    }

    VxScopedTempDir temp;
    VxScriptedDialogs dialogs;
    VxError* error = nullptr;
};

TEST_F(ErrorTest, LogIsANewPrivateFileInTheTemporaryFolder)
{
    const std::string path = error->getLogPath();
    const std::vector<std::string> files = temp.logFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(path, temp.path() + "/" + files[0]);
    // The file name has the length of the "VexXXXXXX.tmp" pattern, 13 characters.
    EXPECT_EQ(files[0].size(), strlen("VexXXXXXX.tmp"));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // Readable and writable by the owner only, and empty until something is logged.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 0);
}

TEST_F(ErrorTest, EveryLevelWritesTheSameRecord)
{
    const struct {
        const char* name;
        Level level;
        size_t dialogs;
    } rows[] = {{"logError", LOG, 0}, {"reportError", REPORT, 1}, {"askContinue", ASK, 1}};
    std::string expected;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        dialogs.shown.clear();
        raise(row.level, "Display", std::string("Unable to load 'pic.png' from ") + row.name);
        expected += record("Display", std::string("Unable to load 'pic.png' from ") + row.name);
        // The expected text accumulates, so each level must append after the earlier records.
        EXPECT_EQ(logText(), expected) << "records are appended in order";
        EXPECT_EQ(dialogs.shown.size(), row.dialogs);
    }
}

TEST_F(ErrorTest, FormatArgumentsAreFormatted)
{
    error->logError("Music", "Unable to play %s (code %d, %.1f%%)", "data\\music.xm", 42, 12.5);
    EXPECT_EQ(logText(), record("Music", "Unable to play data\\music.xm (code 42, 12.5%)"));
}

TEST_F(ErrorTest, PercentSignsInAMessageAreLoggedAndShownExactly)
{
    const std::string message = "100% of %s %d %n %%";
    dialogs.answer(VxScriptedDialogs::ENTER);
    dialogs.answer(VxScriptedDialogs::ENTER);
    raise(REPORT, "Music", message);
    raise(ASK, "Music", message);
    EXPECT_EQ(logText(), record("Music", message) + record("Music", message));
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text, reportText("Music", message));
    EXPECT_EQ(dialogs.shown[1].text, askText("Music", message));
}

TEST_F(ErrorTest, LongMessagesAreCutTo2047Characters)
{
    // With message length n, the record is 17 + n + 2 characters: 2020 gives 2039 and fits whole,
    // while 2047 gives 2066 and keeps only its first 2047, losing the final CRLF.
    for (size_t length : {10u, 2020u, 2047u, 2048u, 5000u}) {
        SCOPED_TRACE("message of " + std::to_string(length));
        std::string message;
        for (size_t i = 0; i < length; ++i) {
            message += static_cast<char>('a' + i % 26);
        }
        dialogs.shown.clear();
        dialogs.answer(VxScriptedDialogs::ENTER);
        // Records pile up over the rounds, so only what this round appended is compared.
        const size_t before = logText().size();
        raise(REPORT, "Storage", message);

        const std::string cut = message.substr(0, 2047);
        EXPECT_EQ(logText().substr(before), record("Storage", cut).substr(0, 2047));
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, reportText("Storage", cut).substr(0, 2047));
    }
}

TEST_F(ErrorTest, DialogShowsTheTextAndButtonsAndAnswers)
{
    struct Row {
        const char* name;
        Level level;
        VxScriptedDialogs::Answer answer;
        int button;        // answered by this button id when not 0
        bool expected;     // askContinue's answer
    };
    // Enter answers Continue on askContinue and Escape answers Abort; when no dialog can be shown,
    // askContinue answers false.
    const Row rows[] = {
        {"report, Enter", REPORT, VxScriptedDialogs::ENTER, 0, false},
        {"report, Escape", REPORT, VxScriptedDialogs::ESCAPE, 0, false},
        {"report, no dialog possible", REPORT, VxScriptedDialogs::FAIL, 0, false},
        {"ask, Enter is Continue", ASK, VxScriptedDialogs::ENTER, 0, true},
        {"ask, Escape is Abort", ASK, VxScriptedDialogs::ESCAPE, 0, false},
        {"ask, no dialog possible", ASK, VxScriptedDialogs::FAIL, 0, false},
        {"ask, Continue button", ASK, VxScriptedDialogs::ENTER, 1, true},
        {"ask, Abort button", ASK, VxScriptedDialogs::ENTER, 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dialogs.shown.clear();
        if (row.button) {
            // Answers by pressing the button with this id instead of a key.
            dialogs.answerButton(row.button);
        } else {
            dialogs.answer(row.answer);
        }
        const bool answer = raise(row.level, "Display", "OpenGL error 1282");
        EXPECT_EQ(answer, row.expected);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        const VxScriptedDialogs::Shown& shown = dialogs.shown[0];
        EXPECT_EQ(shown.title, "Vexlin Runtime Error");
        if (row.level == REPORT) {
            EXPECT_EQ(shown.text, reportText("Display", "OpenGL error 1282"));
            EXPECT_EQ(shown.buttons, (std::vector<std::string>{"OK"}));
        } else {
            EXPECT_EQ(shown.text, askText("Display", "OpenGL error 1282"));
            EXPECT_EQ(shown.buttons, (std::vector<std::string>{"Continue", "Abort"}));
        }
    }
}

TEST_F(ErrorTest, ReopeningTheLogStartsANewFile)
{
    const std::string firstPath = error->getLogPath();
    error->logError("Setup", "one");
    // openLog starts a new file; the first file stays with its single record.
    ASSERT_TRUE(error->openLog());
    error->logError("Setup", "two");
    EXPECT_NE(error->getLogPath(), firstPath);
    EXPECT_EQ(temp.logFiles().size(), 2u);
    EXPECT_EQ(vxReadFile(firstPath), record("Setup", "one"));
    EXPECT_EQ(logText(), record("Setup", "two"));
}

TEST(ErrorCreation, FailsWhenTheTemporaryFolderTakesNoFile)
{
    destroyEngine();
    VxScopedTempDir temp;
    // TMPDIR names a folder that does not exist, so no log file can be made and createError must
    // fail, leaving gError null.
    setenv("TMPDIR", (temp.path() + "/missing").c_str(), 1);
    EXPECT_FALSE(createError());
    EXPECT_EQ(gError, nullptr);
}

} // namespace

namespace {

struct LogEndCase {
    const char* name;
    Level level;            // what the run reported, if anything
    bool reports;           // false: the run reports nothing
    bool logKept;
    const char* terminal;   // a piece of standard error; empty: nothing said
};

// Lets gtest print a row by its name in failure messages.
void PrintTo(const LogEndCase& c, std::ostream* out)
{
    *out << c.name;
}

class ErrorLogAtExit : public ErrorTest, public ::testing::WithParamInterface<LogEndCase> {};

// A run that logged nothing leaves no file; one that logged says where its log is,
// and the user-facing levels tell the terminal the file being loaded and the cause.
TEST_P(ErrorLogAtExit, EmptyLogGoesAndAKeptOneIsNamed)
{
    const LogEndCase& c = GetParam();
    const std::string path = error->getLogPath();
    testing::internal::CaptureStderr();
    if (c.reports) {
        // Names the file being loaded while it is in scope; standard error shows it with the
        // backslash turned into a slash.
        const VxErrorSubject subject("data\\wrong.png");
        // Escape closes whichever dialog comes up, so the run does not wait on it.
        dialogs.answer(VxScriptedDialogs::ESCAPE);
        raise(c.level, "Display", "IDAT: CRC error");
    }
    // Ending the engine closes the log and prints the final lines, so this happens inside the
    // capture.
    destroyEngine();
    const std::string said = testing::internal::GetCapturedStderr();
    struct stat info {};
    // The file is still there after teardown exactly when something was logged.
    EXPECT_EQ(stat(path.c_str(), &info) == 0, c.logKept);
    if (c.terminal[0]) {
        EXPECT_NE(said.find(c.terminal), std::string::npos) << said;
        EXPECT_NE(said.find("the log of this run is " + path), std::string::npos) << said;
    } else {
        // With nothing logged, nothing at all may reach the terminal.
        EXPECT_EQ(said, "");
    }
}

// logError names no cause on the terminal, so the Logged row only looks for the line that names
// the log.
const LogEndCase logEndCases[] = {
    {"NothingLogged", LOG, false, false, ""},
    {"Logged", LOG, true, true, "the log of this run"},
    {"Reported", REPORT, true, true, "Vexlin: Display: data/wrong.png: IDAT: CRC error\n"},
    {"Asked", ASK, true, true, "Vexlin: Display: data/wrong.png: IDAT: CRC error\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, ErrorLogAtExit, ::testing::ValuesIn(logEndCases),
                         [](const ::testing::TestParamInfo<LogEndCase>& info) { return info.param.name; });

} // namespace
