// The shell as the launcher uses it: the system folder, starting a program and waiting for it.
#include <gtest/gtest.h>

#include <winsim/testing.h>
#include <winsim/win32.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MachineRecords.h"
#include "ScopedEnv.h"
#include "TestMachine.h"

namespace fs = std::filesystem;

namespace {

// Windows path of the installer program that the machine provides; the tests below start it
// through the shell and inspect the machine's copy of it.
const char kMsiexec[] = "C:\\Windows\\System32\\msiexec.exe";

// Builds a zero-filled request with only cbSize, mask, file, parameters and nShow set, so verb,
// directory and window stay null; nShow 1 is what the shell record later shows as "show":1.
SHELLEXECUTEINFOA Request(const char* file, const char* parameters, ULONG mask)
{
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof(info);
    info.fMask = mask;
    info.lpFile = file;
    info.lpParameters = parameters;
    info.nShow = SW_SHOWNORMAL;
    return info;
}

class ShellTest : public ::testing::Test {
protected:
    // Reads the named record file from the test machine's root, one record per line.
    std::vector<std::string> Records(const char* fileName) const { return ReadRecordLines(m_machine.Root(), fileName); }

    // Google Test builds a new fixture for each test, so every test gets its own TestMachine.
    TestMachine m_machine;
};

TEST_F(ShellTest, SystemFolderHasNoClosingBackslash)
{
    // failing names the call that WINSIM_FAIL makes fail; path is what the buffer must hold
    // afterwards, so the failing case must leave "untouched" as it was.
    struct Case {
        int csidl;
        const char* failing;
        HRESULT expected;
        const char* path;
    } cases[] = {
        {CSIDL_SYSTEM, "", S_OK, "C:\\Windows\\System32"},
        {CSIDL_SYSTEM | 0x8000, "", S_OK, "C:\\Windows\\System32"},  // CSIDL_FLAG_CREATE
        {CSIDL_SYSTEM, "SHGetFolderPathA", E_FAIL, "untouched"},
    };
    for (const Case& c : cases) {
        // Scoped to one iteration, so the failure one case asks for does not reach the next.
        ScopedEnv fail("WINSIM_FAIL", c.failing);
        char path[MAX_PATH] = "untouched";
        EXPECT_EQ(SHGetFolderPathA(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, path), c.expected) << c.csidl;
        EXPECT_STREQ(path, c.path);
    }
}

TEST_F(ShellTest, MachineHoldsTheStandInInstaller)
{
    EXPECT_TRUE(PathFileExistsA(kMsiexec));
    EXPECT_FALSE(PathIsDirectoryA(kMsiexec));
    struct stat st;
    // Checked on the host side: the Windows path must map to a regular file that its owner may
    // execute.
    ASSERT_EQ(stat(m_machine.HostPath(kMsiexec).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR));
}

TEST_F(ShellTest, MachineKeepsItsOwnInstallerAndRenewsAStaleLink)
{
    const std::string folder = m_machine.Root() + "/drive_c/windows/system32";  // as a case-folding export names it
    const std::string program = folder + "/msiexec.exe";
    for (const bool bOwnFile : {true, false}) {
        // Each case starts from a drive_c that holds only the lowercase folders, so a
        // Windows\System32 made by the reset would show up as a second folder.
        fs::remove_all(m_machine.Root() + "/drive_c");
        fs::create_directories(folder);
        if (bOwnFile)
            std::ofstream(program) << "own";
        else
            fs::create_symlink("/nonexistent/msiexec.exe", program);
        // The next call reloads the machine, and that reload is where the program file is checked
        // and put in place.
        winsim::ResetMachine();
        EXPECT_TRUE(PathFileExistsA(kMsiexec));
        // The machine's own file stays a plain file; the dangling link is still a link afterwards,
        // but PathFileExistsA now finds a program behind it.
        EXPECT_EQ(fs::is_symlink(program), !bOwnFile);
        // "own" is 3 bytes, so a size of 3 shows the own file was left as written, and the renewed
        // link must lead to something else.
        EXPECT_EQ(fs::file_size(program) == 3, bOwnFile);
        EXPECT_FALSE(fs::exists(m_machine.Root() + "/drive_c/Windows"));
    }
}

TEST_F(ShellTest, StartsTheProgramWithItsRawCommandLine)
{
    // The same program as a plain path, in quotes and in other letter case; each spelling must
    // start it.
    const char* files[] = {kMsiexec, "\"C:\\Windows\\System32\\msiexec.exe\"", "c:\\windows\\system32\\MSIEXEC.EXE"};
    const char parameters[] = "/p \"C:\\a b\\patch.msp\"  REINSTALL=ALL /qb+";
    for (const char* file : files) {
        SHELLEXECUTEINFOA info = Request(file, parameters, SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NO_CONSOLE);
        ASSERT_TRUE(ShellExecuteExA(&info)) << file;
        // hInstApp values above 32 mean success; this shell reports 42.
        EXPECT_EQ(reinterpret_cast<INT_PTR>(info.hInstApp), 42);
        ASSERT_NE(info.hProcess, nullptr);
        EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
        EXPECT_TRUE(CloseHandle(info.hProcess));
    }
    // Three identical records show the parameters, double blank and quotes included, reached the
    // program unchanged whatever the file spelling; the mask 32832 recorded below is 0x8000
    // (SEE_MASK_NO_CONSOLE) plus 0x40 (SEE_MASK_NOCLOSEPROCESS).
    EXPECT_EQ(m_machine.MsiexecCalls(), std::vector<std::string>(3, parameters));
    // Each request as it was given, the quotes around the second file included.
    EXPECT_EQ(Records("shell.jsonl")[1],
              "{\"file\":\"\\\"C:\\\\Windows\\\\System32\\\\msiexec.exe\\\"\",\"parameters\":\"/p \\\"C:\\\\a b"
              "\\\\patch.msp\\\"  REINSTALL=ALL /qb+\",\"mask\":32832,\"show\":1}");
}

TEST_F(ShellTest, NoParametersGiveAnEmptyCommandLine)
{
    SHELLEXECUTEINFOA info = Request(kMsiexec, nullptr, SEE_MASK_NOCLOSEPROCESS);
    ASSERT_TRUE(ShellExecuteExA(&info));
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);
    // Null parameters reach the program as an empty command line, yet the shell record keeps them
    // as null; mask 64 is SEE_MASK_NOCLOSEPROCESS alone.
    EXPECT_EQ(m_machine.MsiexecCalls(), std::vector<std::string>{""});
    EXPECT_EQ(Records("shell.jsonl"), std::vector<std::string>{"{\"file\":\"C:\\\\Windows\\\\System32\\\\msiexec.exe\","
                                                               "\"parameters\":null,\"mask\":64,\"show\":1}"});
}

// hProcess must come back null both without SEE_MASK_NOCLOSEPROCESS and when the flag is set but
// WINSIM_FAIL withholds the process, while the call itself still succeeds.
TEST_F(ShellTest, ProcessHandleOnlyWhenAskedForAndAvailable)
{
    struct Case {
        ULONG mask;
        const char* failing;
    } cases[] = {
        {SEE_MASK_NO_CONSOLE, ""},
        {SEE_MASK_NOCLOSEPROCESS, "ShellExecuteExA.noprocess"},
    };
    for (const Case& c : cases) {
        // Clears the previous case's record so the check below sees only this start.
        fs::remove(m_machine.Root() + "/msiexec.jsonl");
        ScopedEnv fail("WINSIM_FAIL", c.failing);
        SHELLEXECUTEINFOA info = Request(kMsiexec, "/x", c.mask);
        // A non-null value beforehand proves the call writes null itself rather than leaving the
        // field alone.
        info.hProcess = reinterpret_cast<HANDLE>(1);
        EXPECT_TRUE(ShellExecuteExA(&info)) << c.mask;
        EXPECT_GT(reinterpret_cast<INT_PTR>(info.hInstApp), 32);
        EXPECT_EQ(info.hProcess, nullptr);
        // Started all the same.
        EXPECT_EQ(AwaitRecordLines(m_machine.Root(), "msiexec.jsonl"),
                  std::vector<std::string>{"{\"cmdline\":\"/x\"}"});
    }
}

// A folder and a text file fail with SE_ERR_NOASSOC and last error 1155, a missing file and an
// empty name with SE_ERR_FNF and ERROR_FILE_NOT_FOUND.
TEST_F(ShellTest, RefusesWhatItCannotStart)
{
    m_machine.MakeDir("C:\\Folder");
    m_machine.WriteFile("C:\\data.txt", "text");
    struct Case {
        const char* file;
        INT_PTR seError;
        DWORD error;
    } cases[] = {
        {"C:\\Windows\\System32\\missing.exe", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
        {"C:\\Folder", SE_ERR_NOASSOC, 1155},  // ERROR_NO_ASSOCIATION
        {"C:\\data.txt", SE_ERR_NOASSOC, 1155},
        {"", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SHELLEXECUTEINFOA info = Request(c.file, "/x", SEE_MASK_NOCLOSEPROCESS);
        // Cleared first so the comparison sees the error set by the failing call, not a leftover.
        SetLastError(0);
        EXPECT_FALSE(ShellExecuteExA(&info)) << c.file;
        EXPECT_EQ(reinterpret_cast<INT_PTR>(info.hInstApp), c.seError) << c.file;
        EXPECT_EQ(GetLastError(), c.error) << c.file;
        EXPECT_EQ(info.hProcess, nullptr);
    }
    EXPECT_TRUE(m_machine.MsiexecCalls().empty());
}

TEST_F(ShellTest, WaitBlocksUntilTheChildHasEnded)
{
    SHELLEXECUTEINFOA info = Request("Z:\\bin\\sleep", "0.3", SEE_MASK_NOCLOSEPROCESS);
    ASSERT_TRUE(ShellExecuteExA(&info));
    // A 10 ms wait ends while the child still sleeps and must report WAIT_TIMEOUT.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 10), WAIT_TIMEOUT);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    // 200 ms rather than 300 leaves room for the time the child had already run before start was
    // taken.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    // An ended process stays signalled.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(info.hProcess));

    // Once closed the handle is invalid: a second close fails with ERROR_INVALID_HANDLE, and a
    // wait on it, like one on null, returns WAIT_FAILED.
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(info.hProcess));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_FAILED);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
}

}  // namespace
