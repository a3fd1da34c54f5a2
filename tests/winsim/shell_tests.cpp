// The shell as the launcher uses it: the system folder and starting msiexec.exe.
#include <gtest/gtest.h>

#include <winsim/win32.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "FreshMachine.h"

namespace fs = std::filesystem;

namespace {

// The installer's Windows path; its host copy lies under drive_c/Windows/System32 in the machine
// folder.
const char kMsiexec[] = "C:\\Windows\\System32\\msiexec.exe";

using ShellTest = FreshMachine;

// Zero-fills the request so every field not set here is null or 0, with cbSize matching the
// structure and nShow recorded as 1.
SHELLEXECUTEINFOA Request(const char* file, const char* parameters, ULONG mask) {
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof(info);
    info.fMask = mask;
    info.lpFile = file;
    info.lpParameters = parameters;
    info.nShow = SW_SHOWNORMAL;
    return info;
}

// fail names the call WINSIM_FAIL makes fail, or is nullptr for none; a failed call must leave the
// buffer holding "untouched".
TEST_F(ShellTest, SystemFolderHasNoClosingBackslash) {
    struct Case {
        int csidl;
        const char* fail;
        HRESULT expected;
        const char* path;
    } cases[] = {
        {CSIDL_SYSTEM, nullptr, S_OK, "C:\\Windows\\System32"},
        {CSIDL_SYSTEM | 0x8000, nullptr, S_OK, "C:\\Windows\\System32"},  // CSIDL_FLAG_CREATE
        {CSIDL_SYSTEM, "SHGetFolderPathA", E_FAIL, "untouched"},
    };
    for (const Case& c : cases) {
        // Set only for the failing case; unsetenv at the end of each pass still runs after a
        // failed EXPECT, which does not leave the loop.
        if (c.fail) setenv("WINSIM_FAIL", c.fail, 1);
        char path[MAX_PATH] = "untouched";
        EXPECT_EQ(SHGetFolderPathA(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, path), c.expected) << c.csidl;
        EXPECT_STREQ(path, c.path);
        unsetenv("WINSIM_FAIL");
    }
}

TEST_F(ShellTest, MachineHoldsTheStandInInstaller) {
    EXPECT_TRUE(PathFileExistsA(kMsiexec));
    EXPECT_FALSE(PathIsDirectoryA(kMsiexec));
    struct stat st;
    // The host path is written out with the machine's own capitalization under drive_c.
    ASSERT_EQ(stat((m_folder + "/drive_c/Windows/System32/msiexec.exe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR));
}

TEST_F(ShellTest, MachineKeepsItsOwnInstallerAndRenewsAStaleLink) {
    const std::string folder = m_folder + "/drive_c/windows/system32";  // as a case-folding export names it
    const std::string program = folder + "/msiexec.exe";
    // bKept tells whether the file present before the reset must survive it: only a file of the
    // machine's own does, a dangling link is replaced.
    struct Case {
        bool bOwnFile;
        bool bKept;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        // Each case starts from a drive_c with lowercase folders only, so a second, capitalized
        // folder made by the reset would be caught below.
        fs::remove_all(m_folder + "/drive_c");
        fs::create_directories(folder);
        if (c.bOwnFile)
            std::ofstream(program) << "own";
        else
            fs::create_symlink("/nonexistent/msiexec.exe", program);
        // Makes the next call reload the machine, which is when the program file is checked.
        winsim::ResetMachine();
        EXPECT_TRUE(PathFileExistsA(kMsiexec));
        EXPECT_EQ(fs::is_symlink(program), !c.bKept);
        // ReadFile reads through the link, so only a kept own file reads "own".
        EXPECT_EQ(ReadFile("drive_c/windows/system32/msiexec.exe") == "own", c.bKept);
        EXPECT_FALSE(fs::exists(m_folder + "/drive_c/Windows"));
    }
}

TEST_F(ShellTest, StartsTheProgramWithItsRawCommandLineAndWaits) {
    const char* files[] = {kMsiexec, "\"C:\\Windows\\System32\\msiexec.exe\"", "c:\\windows\\system32\\MSIEXEC.EXE"};
    for (const char* file : files) {
        // Removes the earlier record so RecordedCalls shows only this spelling's start.
        fs::remove(m_folder + "/msiexec.jsonl");
        SHELLEXECUTEINFOA info = Request(file, "/p \"C:\\a b\\patch.msp\"  REINSTALL=ALL /qb+", SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NO_CONSOLE);
        ASSERT_TRUE(ShellExecuteExA(&info)) << file;
        EXPECT_EQ(reinterpret_cast<INT_PTR>(info.hInstApp), 42);
        ASSERT_NE(info.hProcess, nullptr);
        EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
        EXPECT_TRUE(CloseHandle(info.hProcess));
        // The recorded command line keeps the double blank and the quotes exactly as given, for
        // each of the three spellings.
        EXPECT_EQ(RecordedCalls(), "{\"cmdline\":\"/p \\\"C:\\\\a b\\\\patch.msp\\\"  REINSTALL=ALL /qb+\"}\n") << file;
    }
    // The requests as given: the second one's file in its quotes.
    const std::string requests = ReadFile("shell.jsonl");
    // Searched rather than compared, as shell.jsonl holds all three requests; mask 32832 is 0x8000
    // (SEE_MASK_NO_CONSOLE) plus 0x40 (SEE_MASK_NOCLOSEPROCESS).
    EXPECT_NE(requests.find("{\"file\":\"\\\"C:\\\\Windows\\\\System32\\\\msiexec.exe\\\"\",\"parameters\":\"/p \\\"C:\\\\a b"
                            "\\\\patch.msp\\\"  REINSTALL=ALL /qb+\",\"mask\":32832,\"show\":1}\n"),
              std::string::npos)
        << requests;
}

TEST_F(ShellTest, NoParametersGiveAnEmptyCommandLine) {
    SHELLEXECUTEINFOA info = Request(kMsiexec, nullptr, SEE_MASK_NOCLOSEPROCESS);
    ASSERT_TRUE(ShellExecuteExA(&info));
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);
    // Null parameters give the program an empty command line, while the shell record keeps them as
    // null with mask 64.
    EXPECT_EQ(RecordedCalls(), "{\"cmdline\":\"\"}\n");
    EXPECT_EQ(ReadFile("shell.jsonl"),
              "{\"file\":\"C:\\\\Windows\\\\System32\\\\msiexec.exe\",\"parameters\":null,\"mask\":64,\"show\":1}\n");
}

// Without SEE_MASK_NOCLOSEPROCESS, or with it but the process withheld by WINSIM_FAIL, the call
// succeeds and hProcess comes back null.
TEST_F(ShellTest, ProcessHandleOnlyWhenAskedForAndAvailable) {
    struct Case {
        ULONG mask;
        const char* fail;
    } cases[] = {
        {SEE_MASK_NO_CONSOLE, nullptr},
        {SEE_MASK_NOCLOSEPROCESS, "ShellExecuteExA.noprocess"},
    };
    for (const Case& c : cases) {
        fs::remove(m_folder + "/msiexec.jsonl");
        if (c.fail) setenv("WINSIM_FAIL", c.fail, 1);
        SHELLEXECUTEINFOA info = Request(kMsiexec, "/x", c.mask);
        // Preset to a non-null value so a null afterwards proves the call wrote it.
        info.hProcess = reinterpret_cast<HANDLE>(1);
        EXPECT_TRUE(ShellExecuteExA(&info)) << c.mask;
        EXPECT_GT(reinterpret_cast<INT_PTR>(info.hInstApp), 32);
        EXPECT_EQ(info.hProcess, nullptr);
        // Started all the same.
        EXPECT_EQ(RecordedCalls(true), "{\"cmdline\":\"/x\"}\n") << c.mask;
        // Cleared after each pass so the failure does not carry into the next case.
        unsetenv("WINSIM_FAIL");
    }
}

TEST_F(ShellTest, RefusesWhatItCannotStart) {
    // Made straight on the host under drive_c, which the machine shows as C:\.
    fs::create_directories(m_folder + "/drive_c/Folder");
    std::ofstream(m_folder + "/drive_c/data.txt") << "text";
    struct Case {
        const char* file;
        INT_PTR seError;
        DWORD error;
    } cases[] = {
        {"C:\\Windows\\System32\\missing.exe", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
        {"C:\\Folder", SE_ERR_NOASSOC, 1155},
        {"C:\\data.txt", SE_ERR_NOASSOC, 1155},
        {"", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SHELLEXECUTEINFOA info = Request(c.file, "/x", SEE_MASK_NOCLOSEPROCESS);
        // Cleared first so the check sees the error the failing call set, not a leftover.
        SetLastError(0);
        EXPECT_FALSE(ShellExecuteExA(&info)) << c.file;
        EXPECT_EQ(reinterpret_cast<INT_PTR>(info.hInstApp), c.seError) << c.file;
        EXPECT_EQ(GetLastError(), c.error) << c.file;
        EXPECT_EQ(info.hProcess, nullptr);
    }
    // None of the refused requests may reach the installer.
    EXPECT_EQ(RecordedCalls(), "");
}

TEST_F(ShellTest, WaitBlocksUntilTheChildHasEnded) {
    SHELLEXECUTEINFOA info = Request("Z:\\bin\\sleep", "0.3", SEE_MASK_NOCLOSEPROCESS);
    ASSERT_TRUE(ShellExecuteExA(&info));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 10), WAIT_TIMEOUT);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    // 200 ms, not 300, allows for the time the child ran before start was taken.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    // An ended process stays signalled.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(info.hProcess));

    // A closed handle is invalid: closing it again fails with ERROR_INVALID_HANDLE and waiting on
    // it, or on null, gives WAIT_FAILED.
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(info.hProcess));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_FAILED);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
}

}  // namespace
