// The installer runs: their command lines, the questions and notices, and what gets started.
#include "UpdateExeApp.h"

#include "InstallState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CallTrace.h"
#include "InstallerRegistry.h"
#include "LogFiles.h"
#include "MachineRecords.h"
#include "ScopedEnv.h"
#include "TestMachine.h"

using namespace installer_test;

namespace {

// The media folder the run takes as its base; the patch and package paths below sit under it and
// are quoted whole in the expected command lines.
const char kBaseDir[] = "C:\\Media\\64\\";
const char kPatch[] = "C:\\Media\\64\\patch.msp";
const char kIfcPackage[] = "C:\\Media\\64\\IFC\\ifcsvrr300_setup_1008_jp.msi";
const char kSettings[] = "C:\\Users\\user\\AppData\\Local\\Temp\\tmp1A2B.tmp";
// The options expected for a product installed from another package; the leading and trailing
// blanks survive into command lines, so "vemus " followed by the separator leaves two spaces
// before /l*v.
const char kReinstall[] = " REINSTALL=ALL REINSTALLMODE=vemus ";

// Puts a package at windowsPath whose install state is the one asked for. The installed product is
// the state fixtures' one, registered with its cached package.
void PlacePackage(TestMachine& machine, const char* windowsPath, const char* notInstalledFixture, int state)
{
    // A package that is not installed is only the fixture on disk, with no product registration,
    // so no installed product is found for it.
    if (state == kPackageNotInstalled) {
        machine.WriteFile(windowsPath, FixtureBytes(notInstalledFixture));
        return;
    }
    // Both installed states register the state product with a cached copy of state-cached.msi; the
    // file at windowsPath is then either that same package or state-other.msi, a different
    // package.
    const std::string cached = CachePackage(machine, "state-cached.msi", "5c4a1.msi");
    machine.AddReg(ProductReg(kStateProductPacked, cached));
    machine.WriteFile(windowsPath,
                      FixtureBytes(state == kPackageInstalledSame ? "state-cached.msi" : "state-other.msi"));
}

// The run's state as the earlier stages leave it.
struct App {
    // The command line is copied into m_cmdLine and m_lpCmdLine points into that copy, so the
    // pointer stays valid for as long as this App lives.
    explicit App(const char* pszCmdLine = "", const char* pszSettings = kSettings, const char* pszTitle = "TALVERO2017")
        : m_cmdLine(pszCmdLine)
    {
        app.m_strBaseDir = kBaseDir;
        app.m_strSettingsPath = pszSettings;
        app.m_strTitle = pszTitle;
        app.m_lpCmdLine = &m_cmdLine[0];
    }
    std::string m_cmdLine;
    CUpdateExeApp app;
};

// Only the third case, a package other than the cached one of an installed product, yields
// options; the same package and an uninstalled one both give an empty string.
TEST(ReinstallOptions, OnlyForAProductInstalledFromAnotherPackage)
{
    struct Case {
        int state;
        const char* options;
    } cases[] = {{kPackageNotInstalled, ""}, {kPackageInstalledSame, ""}, {kPackageInstalledOther, kReinstall}};
    for (const Case& c : cases) {
        TestMachine machine;
        PlacePackage(machine, kPatch, "product64.msi", c.state);
        App run;
        EXPECT_STREQ(run.app.GetReinstallOptions(kPatch), c.options);
    }
}

// Lines are built in this order: /p or /i with the quoted path, any reinstall options, the /l*v
// log, for a patch the constant REINSTALL=ALL REINSTALLMODE=vomus /qb+, DATPATH when a settings
// path is set, and last the caller's command line as given. An empty settings path or command line
// adds nothing, not even a blank.
TEST(CommandLines, AsTheInstallerIsGivenThem)
{
    struct Case {
        bool bPatch;
        int state;
        const char* settings;
        const char* cmdLine;
        const char* expected;
    } cases[] = {
        {true, kPackageNotInstalled, kSettings, "",
         "/p \"C:\\Media\\64\\patch.msp\" /l*v \"C:\\OrvaneInstallLog.log\" REINSTALL=ALL REINSTALLMODE=vomus /qb+"
         " DATPATH=\"C:\\Users\\user\\AppData\\Local\\Temp\\tmp1A2B.tmp\""},
        {true, kPackageInstalledOther, kSettings, "/norestart TARGETDIR=\"C:\\x y\"",
         "/p \"C:\\Media\\64\\patch.msp\" REINSTALL=ALL REINSTALLMODE=vemus  /l*v \"C:\\OrvaneInstallLog.log\""
         " REINSTALL=ALL REINSTALLMODE=vomus /qb+ DATPATH=\"C:\\Users\\user\\AppData\\Local\\Temp\\tmp1A2B.tmp\""
         " /norestart TARGETDIR=\"C:\\x y\""},
        {true, kPackageNotInstalled, "", "/norestart",
         "/p \"C:\\Media\\64\\patch.msp\" /l*v \"C:\\OrvaneInstallLog.log\" REINSTALL=ALL REINSTALLMODE=vomus /qb+"
         " /norestart"},
        {true, kPackageNotInstalled, "", "",
         "/p \"C:\\Media\\64\\patch.msp\" /l*v \"C:\\OrvaneInstallLog.log\" REINSTALL=ALL REINSTALLMODE=vomus /qb+"},
        {false, kPackageNotInstalled, kSettings, "",
         "/i \"C:\\Media\\64\\IFC\\ifcsvrr300_setup_1008_jp.msi\" /l*v \"C:\\OrvaneInstallLog.log\""
         " DATPATH=\"C:\\Users\\user\\AppData\\Local\\Temp\\tmp1A2B.tmp\""},
        {false, kPackageInstalledOther, "", "/norestart",
         "/i \"C:\\Media\\64\\IFC\\ifcsvrr300_setup_1008_jp.msi\" REINSTALL=ALL REINSTALLMODE=vemus "
         " /l*v \"C:\\OrvaneInstallLog.log\" /norestart"},
        {false, kPackageNotInstalled, "", "",
         "/i \"C:\\Media\\64\\IFC\\ifcsvrr300_setup_1008_jp.msi\" /l*v \"C:\\OrvaneInstallLog.log\""},
    };
    for (const Case& c : cases) {
        TestMachine machine;
        if (c.bPatch)
            PlacePackage(machine, kPatch, "patch64.msp", c.state);
        else
            PlacePackage(machine, kIfcPackage, "ifcsvrr300_setup_1008_jp.msi", c.state);
        // Without a temp folder the log has its fixed name, so that each line can be checked whole.
        ScopedEnv fail("WINSIM_FAIL", "GetTempPathA");
        App run(c.cmdLine, c.settings);
        // The patch line and the package line come from separate methods; only the patch line
        // carries the vomus options and /qb+.
        EXPECT_STREQ(c.bPatch ? run.app.GetPatchCommandLine() : run.app.GetIfcInstallCommandLine(), c.expected);
    }
}

// How a start request was recorded: from its mask on. Both installers start with
// SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NO_CONSOLE and SW_SHOWNORMAL.
std::string StartFlags(const std::string& request)
{
    // A request without a mask is returned whole, so a failing comparison shows all of it.
    const size_t mask = request.find(",\"mask\":");
    return mask == std::string::npos ? request : request.substr(mask);
}
// 32832 is 0x8040, SEE_MASK_NO_CONSOLE (0x8000) plus SEE_MASK_NOCLOSEPROCESS (0x40); show 1 is
// SW_SHOWNORMAL.
const char kInstallerStart[] = ",\"mask\":32832,\"show\":1}";

// The title opens the question; with an empty title the text starts with the blank that follows
// it.
const char kQuestionText[] = "TALVERO2017 のセットアップを開始します。\nよろしいですか？\n\n";
// The patch line with neither DATPATH nor extra arguments, since these runs have an empty settings
// path and command line, and with the constant log path because the temp path lookup fails.
const char kPatchLine[] =
    "/p \"C:\\Media\\64\\patch.msp\" /l*v \"C:\\OrvaneInstallLog.log\" REINSTALL=ALL REINSTALLMODE=vomus /qb+";

TEST(ApplyPatch, AsksAndRunsTheInstallerOnYes)
{
    struct Case {
        const char* answers;
        const char* exitCode;
    } cases[] = {{"yes", "0"}, {"", "0"}, {"yes", "3"}};  // Yes is the default button
    for (const Case& c : cases) {
        TestMachine machine;
        PlacePackage(machine, kPatch, "patch64.msp", kPackageNotInstalled);
        machine.SetAnswers(c.answers);
        ScopedEnv exitCode("WINSIM_MSIEXEC_EXIT", c.exitCode);
        ScopedEnv fail("WINSIM_FAIL", "GetTempPathA");
        App run("", "");
        // TRUE even when the installer exits with 3, so the result does not follow the installer's
        // exit code.
        EXPECT_EQ(run.app.ApplyPatch(), TRUE) << c.answers << c.exitCode;

        // Exactly one box: the Yes/No question, answered Yes.
        const std::vector<TranscriptRecord> boxes = machine.Transcript();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "TALVERO2017 インストール");
        EXPECT_EQ(boxes[0].text, kQuestionText);
        EXPECT_EQ(boxes[0].style, static_cast<unsigned>(MB_YESNO | MB_ICONQUESTION));
        EXPECT_EQ(boxes[0].answer, IDYES);
        EXPECT_EQ(machine.MsiexecCalls(), std::vector<std::string>{kPatchLine});
        // One start request per run, recorded with the flags both installers share.
        const std::vector<std::string> requests = ReadRecordLines(machine.Root(), "shell.jsonl");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(StartFlags(requests[0]), kInstallerStart);
    }
}

// The log is named from the clock while the line is built, so the stamp is read before and after
// the call and either is accepted in case the second changes in between.
TEST(ApplyPatch, LogInTheTempFolderNamedWhenTheLineIsBuilt)
{
    TestMachine machine;
    PlacePackage(machine, kPatch, "patch64.msp", kPackageNotInstalled);
    machine.SetAnswers("yes");
    App run("", "");
    const std::string before(GetTimeStampString());
    EXPECT_EQ(run.app.ApplyPatch(), TRUE);
    const std::string after(GetTimeStampString());
    auto line = [](const std::string& stamp) {
        return "/p \"C:\\Media\\64\\patch.msp\" /l*v \"C:\\Users\\user\\AppData\\Local\\Temp\\Install_TALVERO_" +
               stamp + ".log\" REINSTALL=ALL REINSTALLMODE=vomus /qb+";
    };
    const std::vector<std::string> calls = machine.MsiexecCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0] == line(before) || calls[0] == line(after)) << calls[0];
    // The stand-in wrote the log the line names.
    EXPECT_EQ(machine.TempFolderEntries().size(), 1u);
}

// The counts of boxes and start requests show where each case stops: a missing patch or a folder
// in its place before the question, No after it, a missing system folder after the line is built
// but before anything starts, and a start without a process handle after the request is made.
TEST(ApplyPatch, FalseWithoutAnInstallerRun)
{
    struct Case {
        const char* name;
        const char* patch;  // fixture, "" for a folder, nullptr for none
        const char* answers;
        const char* failing;
        size_t boxes;
        size_t requests;
        bool bLogNamed;  // the line is built before the installer is looked for
    } cases[] = {
        {"no patch file", nullptr, "yes", "", 0, 0, false},
        {"patch path is a folder", "", "yes", "", 0, 0, false},
        {"answered No", "patch64.msp", "no", "", 1, 0, false},
        {"no system folder", "patch64.msp", "yes", "SHGetFolderPathA", 1, 0, true},
        {"no process handle", "patch64.msp", "yes", "ShellExecuteExA.noprocess", 1, 1, true},
    };
    for (const Case& c : cases) {
        TestMachine machine;
        // A fixture name writes a patch file, "" makes a folder at the patch path, and nullptr
        // leaves the path absent.
        if (c.patch && *c.patch)
            machine.WriteFile(kPatch, FixtureBytes(c.patch));
        else if (c.patch)
            machine.MakeDir(kPatch);
        machine.SetAnswers(c.answers);
        ScopedEnv fail("WINSIM_FAIL", c.failing);
        App run;
        const CallTrace trace(machine);
        EXPECT_EQ(run.app.ApplyPatch(), FALSE) << c.name;
        EXPECT_EQ(machine.Transcript().size(), c.boxes) << c.name;
        EXPECT_EQ(ReadRecordLines(machine.Root(), "shell.jsonl").size(), c.requests) << c.name;
        // Naming a log reads the temp folder and the clock.
        for (const char* call : {"GetTempPathA", "_time64", "_localtime64"})
            EXPECT_EQ(c.bLogNamed, !trace.CallsOf(call).empty()) << c.name << ": " << call;
        // No start request must mean msiexec never ran.
        if (c.requests == 0) {
            EXPECT_TRUE(machine.MsiexecCalls().empty()) << c.name;
        } else {
            // Started all the same, though nothing came back to wait on.
            EXPECT_EQ(AwaitRecordLines(machine.Root(), "msiexec.jsonl").size(), 1u) << c.name;
        }
    }
}

// An empty title leaves the caption and the question starting with the blank that follows it;
// answering No makes the result FALSE.
TEST(ApplyPatch, EmptyTitle)
{
    TestMachine machine;
    PlacePackage(machine, kPatch, "patch64.msp", kPackageNotInstalled);
    machine.SetAnswers("no");
    App run("", kSettings, "");
    EXPECT_EQ(run.app.ApplyPatch(), FALSE);
    const std::vector<TranscriptRecord> boxes = machine.Transcript();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, " インストール");
    EXPECT_EQ(boxes[0].text, " のセットアップを開始します。\nよろしいですか？\n\n");
}

const char kIfcNoticeText[] =
    "IFCsvrR300 のセットアップを行います。\n\nセットアップ画面の内容に従いセットアップを\n必ず実行してください。";

// The notice box appears in every case, even when nothing starts, and msiexec's exit code of 3
// changes nothing shown. The package line takes /norestart from the command line but no DATPATH,
// because the settings path is empty. The third case fails both the temp and the system folder
// lookups, so no installer starts and no further box appears.
TEST(InstallIfcServer, NoticeThenTheInstallerUnlessInstalledFromThisPackage)
{
    struct Case {
        int state;
        const char* failing;
        std::vector<std::string> calls;
    } cases[] = {
        {kPackageNotInstalled,
         "GetTempPathA",
         {"/i \"C:\\Media\\64\\IFC\\ifcsvrr300_setup_1008_jp.msi\" /l*v \"C:\\OrvaneInstallLog.log\" /norestart"}},
        {kPackageInstalledOther,
         "GetTempPathA",
         {"/i \"C:\\Media\\64\\IFC\\ifcsvrr300_setup_1008_jp.msi\" REINSTALL=ALL REINSTALLMODE=vemus  /l*v "
          "\"C:\\OrvaneInstallLog.log\" /norestart"}},
        {kPackageNotInstalled, "GetTempPathA,SHGetFolderPathA", {}},  // not started: the run goes on silently
    };
    for (const Case& c : cases) {
        TestMachine machine;
        PlacePackage(machine, kIfcPackage, "ifcsvrr300_setup_1008_jp.msi", c.state);
        ScopedEnv fail("WINSIM_FAIL", c.failing);
        ScopedEnv exitCode("WINSIM_MSIEXEC_EXIT", "3");
        App run("/norestart", "");
        run.app.InstallIfcServer();

        const std::vector<TranscriptRecord> boxes = machine.Transcript();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "IFCsvrR300 インストール");
        EXPECT_EQ(boxes[0].text, kIfcNoticeText);
        EXPECT_EQ(boxes[0].style, static_cast<unsigned>(MB_OK | MB_ICONINFORMATION));
        EXPECT_EQ(machine.MsiexecCalls(), c.calls);
        const std::vector<std::string> requests = ReadRecordLines(machine.Root(), "shell.jsonl");
        // One start request per msiexec call, each with the shared flags.
        ASSERT_EQ(requests.size(), c.calls.size());
        for (const std::string& request : requests)
            EXPECT_EQ(StartFlags(request), kInstallerStart);
    }
}

// When there is no file, only a folder, or the very package the product was installed from,
// neither the notice nor a start request happens.
TEST(InstallIfcServer, SilentWhenThereIsNothingToInstall)
{
    struct Case {
        const char* name;
        bool bFolder;
        bool bSamePackage;
    } cases[] = {{"no package", false, false},
                 {"package path is a folder", true, false},
                 {"installed from this very package", false, true}};
    for (const Case& c : cases) {
        TestMachine machine;
        if (c.bFolder)
            machine.MakeDir(kIfcPackage);
        if (c.bSamePackage)
            PlacePackage(machine, kIfcPackage, nullptr, kPackageInstalledSame);
        App run;
        run.app.InstallIfcServer();
        EXPECT_TRUE(machine.Transcript().empty()) << c.name;
        EXPECT_TRUE(ReadRecordLines(machine.Root(), "shell.jsonl").empty()) << c.name;
    }
}

}  // namespace
