// Naming a file in the system folder, and starting a program through the shell and waiting for it.
#include "ProcessRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MachineRecords.h"
#include "ScopedEnv.h"
#include "TestMachine.h"

namespace {

// The expected paths show that the name is appended after the system folder and its one backslash
// as it stands. An empty name leaves only the trailing backslash, and a name that starts with a
// backslash gives a doubled one.
TEST(GetSystemFilePath, SystemFolderOneBackslashAndTheName)
{
    TestMachine machine;
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {
        {"", "C:\\Windows\\System32\\"},
        {"msiexec.exe", "C:\\Windows\\System32\\msiexec.exe"},
        {"\\msiexec.exe", "C:\\Windows\\System32\\\\msiexec.exe"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(GetSystemFilePath(c.name), c.path) << c.name;

    // Once SHGetFolderPathA is named as failing, the result is an empty string for any name,
    // including the empty one.
    ScopedEnv fail("WINSIM_FAIL", "SHGetFolderPathA");
    EXPECT_STREQ(GetSystemFilePath("msiexec.exe"), "");
    EXPECT_STREQ(GetSystemFilePath(""), "");
}

const char kInstaller[] = "C:\\Windows\\System32\\msiexec.exe";
const ULONG kMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NO_CONSOLE;

// The shell's record of a request for the installer (UTF-8 JSON, as winsim writes it).
std::string Request(const char* parameters, ULONG mask)
{
    // The file is recorded quoted, as the shell received it, so its JSON string holds escaped
    // quotes around the path. The caller supplies parameters already in JSON form, either a quoted
    // string or the bare word null.
    return std::string("{\"file\":\"\\\"C:\\\\Windows\\\\System32\\\\msiexec.exe\\\"\",\"parameters\":") + parameters +
           ",\"mask\":" + std::to_string(mask) + ",\"show\":1}";
}

// The file cases show that an already quoted path, or quotes inside the path, still reach the same
// installer. Empty parameters are recorded as null and give the child an empty command line.
TEST(ExecuteAndWait, StartsTheProgramAndWaitsForIt)
{
    struct Case {
        const char* file;
        const char* parameters;
        const char* exitCode;
        const char* request;  // parameters as recorded
        const char* cmdline;
    } cases[] = {
        {kInstaller, "/i \"C:\\a b\\x.msi\" /qb", "0", "\"/i \\\"C:\\\\a b\\\\x.msi\\\" /qb\"",
         "/i \"C:\\a b\\x.msi\" /qb"},
        {"\"C:\\Windows\\System32\\msiexec.exe\"", "/x", "0", "\"/x\"", "/x"},
        {"C:\\Windows\\\"System32\\msiexec\".exe", "/x", "0", "\"/x\"", "/x"},
        {kInstaller, "", "0", "null", ""},
        {kInstaller, "/x", "3", "\"/x\"", "/x"},  // a failing child still counts as run
    };
    for (const Case& c : cases) {
        TestMachine machine;
        // This sets the exit code the recording installer returns; the case with 3 shows that
        // ExecuteAndWait's result does not depend on how the child ends.
        ScopedEnv exitCode("WINSIM_MSIEXEC_EXIT", c.exitCode);
        const CString strFile = c.file;
        EXPECT_TRUE(ExecuteAndWait(strFile, kMask, c.parameters, SW_SHOWNORMAL)) << c.file;
        // The caller's string must come back unchanged even though the shell receives the path in
        // quotes.
        EXPECT_STREQ(strFile, c.file);
        // Waited for: the child's record is already there.
        EXPECT_EQ(machine.MsiexecCalls(), std::vector<std::string>{c.cmdline}) << c.file;
        EXPECT_EQ(ReadRecordLines(machine.Root(), "shell.jsonl"), std::vector<std::string>{Request(c.request, kMask)});
    }
}

// A folder, with or without a trailing backslash, a missing program or an empty name gives false
// before any shell request is recorded.
TEST(ExecuteAndWait, NothingStartedForAFolderOrAMissingFile)
{
    for (const char* file :
         {"C:\\Windows\\System32", "C:\\Windows\\System32\\", "C:\\Windows\\System32\\none.exe", ""}) {
        TestMachine machine;
        EXPECT_FALSE(ExecuteAndWait(file, kMask, "/x", SW_SHOWNORMAL)) << file;
        EXPECT_TRUE(ReadRecordLines(machine.Root(), "shell.jsonl").empty()) << file;
    }
}

// Without SEE_MASK_NOCLOSEPROCESS, or when the shell is made to hand back no process handle, the
// request is still made and the child still runs. There is nothing to wait on, so the result is
// false.
TEST(ExecuteAndWait, FalseWithoutAProcessHandleThoughStarted)
{
    struct Case {
        ULONG mask;
        const char* failing;
    } cases[] = {
        {SEE_MASK_NO_CONSOLE, ""},
        {kMask, "ShellExecuteExA.noprocess"},
    };
    for (const Case& c : cases) {
        TestMachine machine;
        ScopedEnv fail("WINSIM_FAIL", c.failing);
        EXPECT_FALSE(ExecuteAndWait(kInstaller, c.mask, "/x", SW_SHOWNORMAL)) << c.mask;
        EXPECT_EQ(ReadRecordLines(machine.Root(), "shell.jsonl"), std::vector<std::string>{Request("\"/x\"", c.mask)});
        // AwaitRecordLines is used here because nothing waited for the child, so its record may
        // appear only after the call returns.
        EXPECT_EQ(AwaitRecordLines(machine.Root(), "msiexec.jsonl"), std::vector<std::string>{"{\"cmdline\":\"/x\"}"});
    }
}

}  // namespace
