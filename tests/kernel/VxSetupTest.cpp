#include "VxChildProcess.h"
#include "VxKernelFakes.h"
#include "VxKernelTestSupport.h"
#include "support/VxTestSupport.h"
#include "engine/kernel/IVxServer.h"
#include "engine/kernel/VxEffect.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxError.h"
#include "engine/kernel/VxServer.h"
#include "engine/kernel/VxSetup.h"
#include "engine/kernel/VxSystem.h"
#include "platform/os/VxOsDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Set by the fixture only for the length of each test.
void (*vxFakeDestroyed)(const char* name) = nullptr;

// The production's main routine, as far as these tests need one.
std::vector<std::string> gDemoCalls;
bool gDemoAnswer = true;

bool demoMain(const char* commandLine)
{
    // A null command line is recorded as "(null)", so it stays apart from an empty one.
    gDemoCalls.push_back(commandLine ? commandLine : "(null)");
    return gDemoAnswer;
}

namespace {

std::vector<std::string> gJournal;

void recordDestroyed(const char* name)
{
    gJournal.push_back(std::string("~") + name);
}

class SetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Singletons left by an earlier test are destroyed before the hook is installed, so their
        // destruction is not journaled.
        destroyEngine();
        gJournal.clear();
        gDemoCalls.clear();
        gDemoAnswer = true;
        vxFakeDestroyed = recordDestroyed;
    }
    void TearDown() override
    {
        destroyEngine();
        // Cleared after teardown so later destructions do not write into gJournal.
        vxFakeDestroyed = nullptr;
    }
};

TEST_F(SetupTest, DestroyEngineTearsDownInTheFixedOrder)
{
    // Teardown runs effect, system, server, storage, error, skipping any singleton that was not
    // made, and every global ends up null.
    const struct {
        const char* name;
        bool effect, system, server, storage, error;
        std::vector<std::string> expected;
    } rows[] = {
        {"all five", true, true, true, true, true, {"~effect", "~system", "~server", "~storage", "~error"}},
        {"server, storage and error", false, false, true, true, true, {"~server", "~storage", "~error"}},
        {"effect host and error", true, false, false, false, true, {"~effect", "~error"}},
        {"none", false, false, false, false, false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gJournal.clear();
        // Made in the start-up order, so a teardown in creation order would show.
        if (row.error) gError = new VxFakeError;
        if (row.storage) gStorage = new VxFakeStorage;
        if (row.server) gServer = new VxFakeServer;
        if (row.system) gSystem = new VxFakeSystem;
        if (row.effect) gEffect = new VxFakeEffect;
        destroyEngine();
        EXPECT_EQ(gJournal, row.expected);
        EXPECT_EQ(gError, nullptr);
        EXPECT_EQ(gStorage, nullptr);
        EXPECT_EQ(gServer, nullptr);
        EXPECT_EQ(gSystem, nullptr);
        EXPECT_EQ(gEffect, nullptr);
    }
}

// Start-up steps over the stand-ins; gFailingStep picks the one that fails.
int gFailingStep = -1;

// Journals "make <name>" before checking for failure, so a failing step is listed among those
// tried but creates nothing.
template <int Step>
bool makeFake()
{
    static const char* const names[] = {"error", "storage", "server", "system", "effect"};
    gJournal.push_back(std::string("make ") + names[Step]);
    // -1 matches no step, so every step succeeds.
    if (Step == gFailingStep) {
        return false;
    }
    switch (Step) {
    case 0: gError = new VxFakeError; break;
    case 1: gStorage = new VxFakeStorage; break;
    case 2: gServer = new VxFakeServer; break;
    case 3: gSystem = new VxFakeSystem; break;
    default: gEffect = new VxFakeEffect; break;
    }
    return true;
}

TEST_F(SetupTest, StartUpCreatesInOrderAndStopsAtTheFirstFailure)
{
    // The engine's own failure texts, with stand-in create functions.
    const VxSetupStep steps[5] = {
        {makeFake<0>, VX_SETUP_STEPS[0].failureText},
        {makeFake<1>, VX_SETUP_STEPS[1].failureText},
        {makeFake<2>, VX_SETUP_STEPS[2].failureText},
        {makeFake<3>, VX_SETUP_STEPS[3].failureText},
        {makeFake<4>, VX_SETUP_STEPS[4].failureText},
    };
    // A failing error step leaves nothing to report through, so its text appears as a plain box
    // titled "Vexlin"; each later failure is reported through the error object, and teardown
    // removes, newest first, only what was made before the failure.
    const struct {
        const char* name;
        int failingStep;
        std::vector<std::string> made;
        const char* report;       // reported through the error object
        const char* box;          // shown as a plain message box
        std::vector<std::string> teardown;
    } rows[] = {
        {"all succeed", -1, {"make error", "make storage", "make server", "make system", "make effect"}, nullptr,
         nullptr, {"~effect", "~system", "~server", "~storage", "~error"}},
        {"error object fails", 0, {"make error"}, nullptr, "Unable to create error object", {}},
        {"storage fails", 1, {"make error", "make storage"}, "Unable to create storage object.", nullptr, {"~error"}},
        {"server fails", 2, {"make error", "make storage", "make server"}, "Unable to create server object.",
         nullptr, {"~storage", "~error"}},
        {"system fails", 3, {"make error", "make storage", "make server", "make system"},
         "Unable to create system object.", nullptr, {"~server", "~storage", "~error"}},
        {"effect host fails", 4, {"make error", "make storage", "make server", "make system", "make effect"},
         "Unable to create effect object.", nullptr, {"~system", "~server", "~storage", "~error"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gJournal.clear();
        gFailingStep = row.failingStep;
        VxScriptedDialogs dialogs;
        // The scripted answer lets a box return without a person.
        dialogs.answer(VxScriptedDialogs::ENTER);
        VxScopedDialogs scoped(&dialogs);
        VxSetup* setup = new VxSetup;
        // True only when all five steps succeed; the first failure stops the sequence.
        EXPECT_EQ(setup->initializeSteps(steps, 5), row.failingStep < 0);
        EXPECT_EQ(gJournal, row.made);

        // What was made stays until the setup goes.
        EXPECT_EQ(gError != nullptr, row.failingStep != 0);
        EXPECT_EQ(gStorage != nullptr, row.failingStep < 0 || row.failingStep > 1);
        EXPECT_EQ(gServer != nullptr, row.failingStep < 0 || row.failingStep > 2);
        EXPECT_EQ(gSystem != nullptr, row.failingStep < 0 || row.failingStep > 3);
        EXPECT_EQ(gEffect != nullptr, row.failingStep < 0);
        if (row.report) {
            VxFakeError* error = static_cast<VxFakeError*>(gError);
            // A single report call, tagged Setup, is expected from the failing step.
            EXPECT_EQ(error->calls, "report Setup;");
            EXPECT_EQ(error->lastText, row.report);
        }
        if (row.box) {
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_EQ(dialogs.shown[0].title, "Vexlin");
            EXPECT_EQ(dialogs.shown[0].text, row.box);
            EXPECT_EQ(dialogs.shown[0].buttons, (std::vector<std::string>{"OK"}));
        } else {
            EXPECT_TRUE(dialogs.shown.empty());
        }
        gJournal.clear();
        // Deleting the setup destroys what the steps made, newest first.
        delete setup;
        EXPECT_EQ(gJournal, row.teardown);
    }
    gFailingStep = -1;
}

TEST_F(SetupTest, TheEngineStepsComeInTheFixedOrderWithTheirTexts)
{
    const struct {
        bool (*create)();   // null: not compared (the storage step wraps its call)
        const char* text;
    } expected[] = {
        {createError, "Unable to create error object"},
        {nullptr, "Unable to create storage object."},
        {createServer, "Unable to create server object."},
        {createSystem, "Unable to create system object."},
        {createEffect, "Unable to create effect object."},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        if (expected[i].create) {
            EXPECT_EQ(VX_SETUP_STEPS[i].create, expected[i].create);
        }
        // Each step's failure text is checked even when its create function is not.
        EXPECT_STREQ(VX_SETUP_STEPS[i].failureText, expected[i].text);
    }
}

// An object with no fixed id, registered to see whether a second initialize keeps it.
class Marker : public VxServerObject {
public:
    Marker() : VxServerObject(0) {}
    ~Marker() override { gJournal.push_back("~marker"); }
};

TEST_F(SetupTest, RealStartUpRegistersTheEffectHostAndRebuildsWhenCalledAgain)
{
    VxScopedTempDir temp;
    VxSetup setup;
    // The real initialize opens one log file in the redirected TMPDIR and registers the effect
    // host under ID_EFFECT.
    ASSERT_TRUE(setup.initialize());
    ASSERT_NE(gError, nullptr);
    ASSERT_NE(gServer, nullptr);
    ASSERT_NE(gEffect, nullptr);
    // gEffect and the server's object for ID_EFFECT are the same object, seen through
    // VxServerObject.
    EXPECT_EQ(gServer->findObject(ID_EFFECT), dynamic_cast<VxServerObject*>(gEffect));
    // One file after the first start-up; its name is kept to compare with the log of the second.
    ASSERT_EQ(temp.logFiles().size(), 1u);
    const std::string firstLog = temp.logFiles()[0];

    Marker* marker = new Marker;
    const int markerId = marker->id;
    ASSERT_TRUE(gServer->registerObject(marker));
    // Initializing again replaces the whole engine, so the marker goes with the old server.
    ASSERT_TRUE(setup.initialize());
    // The old server went, and with it the object registered there.
    EXPECT_EQ(gJournal, (std::vector<std::string>{"~marker"}));
    EXPECT_EQ(gServer->findObject(markerId), nullptr);
    EXPECT_EQ(gServer->findObject(ID_EFFECT), dynamic_cast<VxServerObject*>(gEffect));
    // A new error object opens a new log; the old one, empty, is gone.
    ASSERT_EQ(temp.logFiles().size(), 1u);
    EXPECT_NE(temp.logFiles()[0], firstLog);
}

TEST_F(SetupTest, CreatingAnExistingSingletonKeepsIt)
{
    VxScopedTempDir temp;
    ASSERT_TRUE(createServer());
    // Each row creates a singleton twice and compares the objects the two calls leave.
    const struct {
        const char* name;
        bool (*create)();
        void* (*get)();
    } rows[] = {
        {"error object", createError, [] { return static_cast<void*>(gError); }},
        {"server", createServer, [] { return static_cast<void*>(gServer); }},
        {"effect host", createEffect, [] { return static_cast<void*>(gEffect); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.create());
        void* first = row.get();
        ASSERT_NE(first, nullptr);
        // A second create returns true and keeps the existing object.
        EXPECT_TRUE(row.create());
        EXPECT_EQ(row.get(), first);
    }
    // Only one log file, so the repeated createError opened no second one.
    EXPECT_EQ(temp.logFiles().size(), 1u);
}

TEST_F(SetupTest, RunPassesTheCommandLineAndAlwaysAnswersZero)
{
    for (bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "demoMain succeeds" : "demoMain fails");
        gDemoCalls.clear();
        gDemoAnswer = answer;
        VxSetup setup;
        // run answers 0 whether demoMain succeeds or fails, and passes the command line unchanged,
        // quotes included.
        EXPECT_EQ(setup.run("-x \"a b\""), 0);
        EXPECT_EQ(gDemoCalls, (std::vector<std::string>{"-x \"a b\""}));
    }
}

TEST_F(SetupTest, NoErrorObjectShowsTheBoxAndCreatesNothing)
{
    VxScopedTempDir temp;
    // Overrides the TMPDIR that temp set with a folder that does not exist; temp's destructor
    // still restores the value from before temp.
    setenv("TMPDIR", (temp.path() + "/missing").c_str(), 1);
    VxScriptedDialogs dialogs;
    dialogs.answer(VxScriptedDialogs::ENTER);
    VxScopedDialogs scoped(&dialogs);
    VxSetup setup;
    // Without an error object start-up stops at once, so no server or effect host is made.
    EXPECT_FALSE(setup.initialize());
    EXPECT_EQ(gError, nullptr);
    EXPECT_EQ(gServer, nullptr);
    EXPECT_EQ(gEffect, nullptr);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Vexlin");
    EXPECT_EQ(dialogs.shown[0].text, "Unable to create error object");
}

// The whole program in a child process.

VxChildResult runHelper(const std::vector<std::string>& arguments, const std::string& tmpdir)
{
    // Runs the helper program with TMPDIR set to the given folder.
    return vxRunChild(VX_KERNEL_HELPER, arguments, {{"TMPDIR", tmpdir}});
}

TEST(ProgramRun, UnwritableTemporaryFolderGivesTheBoxAndExitCodeOne)
{
    VxScopedTempDir temp;
    const std::string plainFile = temp.path() + "/plain";
    std::ofstream(plainFile) << "not a folder";
    const std::string readOnly = temp.path() + "/readonly";
    ASSERT_EQ(mkdir(readOnly.c_str(), 0555), 0);
    struct Row {
        const char* name;
        std::string folder;
    };
    // Each folder rules out creating the log file: missing, a plain file, /proc, and for ordinary
    // users a read-only folder.
    std::vector<Row> rows = {
        {"missing folder", temp.path() + "/missing"},
        {"a file, not a folder", plainFile},
        {"a file system that takes no files", "/proc"},
    };
    // The superuser writes into read-only folders regardless.
    if (geteuid() != 0) {
        rows.push_back({"read-only folder", readOnly});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The expected output is the helper's record of one dialog: title, text and its single OK
        // button.
        const VxChildResult result = runHelper({"start", "x"}, row.folder);
        ASSERT_TRUE(result.started);
        EXPECT_TRUE(result.exited) << "ended by a signal";
        EXPECT_EQ(result.exitCode, 1) << "a program that could not start says so in its status";
        EXPECT_EQ(result.output, "dialog|Vexlin|Unable to create error object|OK\n");
    }
}

TEST(ProgramRun, BoxThatCannotBeShownStillReachesStandardError)
{
    VxScopedTempDir temp;
    // The offscreen video driver has no message boxes.
    const VxChildResult result = vxRunChild(VX_KERNEL_HELPER, {"real", "x"},
        {{"TMPDIR", temp.path() + "/missing"}, {"SDL_VIDEODRIVER", "offscreen"}}, true);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 1) << "a program that could not start says so in its status";
    // With the box unavailable, the text still reaches the output as "Vexlin: " plus the failure
    // text.
    EXPECT_EQ(result.output, "Vexlin: Unable to create error object\n");
}

TEST(ProgramRun, TwoRunsLeaveTwoLogFilesEachStartingWithItsFirstRecord)
{
    VxScopedTempDir temp;
    const char* const commandLines[] = {"first run", "second run"};
    for (const char* commandLine : commandLines) {
        SCOPED_TRACE(commandLine);
        // Each run writes its own log and prints the command line that demoMain received.
        const VxChildResult result = runHelper({"start", commandLine}, temp.path());
        ASSERT_TRUE(result.started);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.output, std::string("demoMain got '") + commandLine + "'\n");
    }
    const std::vector<std::string> files = temp.logFiles();
    ASSERT_EQ(files.size(), 2u);
    std::vector<std::string> firstRecords;
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const std::string path = temp.path() + "/" + name;
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        // Only permission bits are compared: the log is readable and writable by its owner alone.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        const std::string text = vxReadFile(path);
        // Every log ends with the same fixed second record, so only the first record tells the
        // runs apart.
        const std::string second = "Module: Helper\r\nsecond record\r\n";
        ASSERT_GT(text.size(), second.size());
        EXPECT_EQ(text.compare(text.size() - second.size(), second.size(), second), 0);
        // What is left before the second record is the first record of that run.
        firstRecords.push_back(text.substr(0, text.size() - second.size()));
    }
    // Sorted because the file names need not sort in run order.
    std::sort(firstRecords.begin(), firstRecords.end());
    EXPECT_EQ(firstRecords, (std::vector<std::string>{
        "Module: Helper\r\nfirst record of 'first run'\r\n",
        "Module: Helper\r\nfirst record of 'second run'\r\n"}));
}

TEST(ProgramExit, LeftoverSingletonsGoInTheExitOrder)
{
    VxScopedTempDir temp;
    const struct {
        // mode names the helper's exit scenario; expected is its full output, in order.
        const char* mode;
        const char* expected;
    } rows[] = {
        {"exit-fakes",
         "leaving main\ndestroyed error\ndestroyed storage\ndestroyed system\ndestroyed server\ndestroyed effect\n"},
        // The server deletes the registered effect host; its holder must not delete it again.
        {"exit-engine", "leaving main\ndestroyed server object\ndestroyed effect object\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        const VxChildResult result = runHelper({row.mode}, temp.path());
        ASSERT_TRUE(result.started);
        EXPECT_TRUE(result.exited) << "ended by a signal";
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.output, row.expected);
    }
}

} // namespace
