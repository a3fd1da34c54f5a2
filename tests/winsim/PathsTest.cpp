// Windows paths on the simulated machine, the program file and the temp folder.
#include "TestMachine.h"

#include <winsim/testing.h>
#include <winsim/win32.h>

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// C: resolves under drive_c in the machine root and Z: to the host root. Existing folders match
// without regard to case, and parts that do not exist keep their spelling. Forward slashes,
// doubled separators, "." and ".." are folded. D:, relative paths, UNC paths and names with | or ?
// map to an empty string.
TEST(PathsTest, WindowsPathsMapToHostPathsWithoutCase)
{
    TestMachine machine;
    // Created with mixed case so that other spellings can be seen to resolve to its actual name.
    fs::create_directories(machine.Root() + u8"/drive_c/Program Files/ソフト");
    const std::string drive = machine.Root() + "/drive_c";
    struct Case {
        const char* windows;
        std::string host;
    };
    const Case cases[] = {
        {"C:\\Program Files\\ソフト", drive + u8"/Program Files/ソフト"},
        {"c:\\PROGRAM FILES\\ソフト\\New.txt", drive + u8"/Program Files/ソフト/New.txt"},
        {"C:/program files//ソフト/./x/../y", drive + u8"/Program Files/ソフト/y"},
        {"C:\\", drive},
        {"C:\\Missing\\Tail", drive + "/Missing/Tail"},
        {"Z:\\usr\\bin", "/usr/bin"},
        {"z:\\", "/"},
        {"D:\\data", ""},
        {"relative\\file.txt", ""},
        {"\\\\server\\share", ""},
        {"C:\\bad|name", ""},
        {"C:\\what?", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows);
        EXPECT_EQ(c.host, winsim::HostPath(c.windows));
    }
    // The reverse mapping gives back the Windows spelling of a host path.
    EXPECT_EQ("C:\\Program Files\\ソフト", winsim::WindowsPath(drive + u8"/Program Files/ソフト"));
    EXPECT_EQ("C:\\", winsim::WindowsPath(drive));
    EXPECT_EQ("Z:\\usr\\bin", winsim::WindowsPath("/usr/bin"));
}

TEST(PathsTest, ModuleFileNameIsTheProgramOnDriveZ)
{
    TestMachine machine;
    // The test binary's own host path, placed on drive Z with backslashes.
    std::string expected = "Z:" + fs::read_symlink("/proc/self/exe").string();
    for (char& c : expected)
        if (c == '/')
            c = '\\';
    const DWORD length = static_cast<DWORD>(expected.size());
    struct Case {
        DWORD size;
        DWORD result;
        std::string text;
        DWORD error;
    };
    // A buffer exactly the path's length is too small: the name is cut to length - 1 characters
    // plus a zero, the size is returned, and ERROR_INSUFFICIENT_BUFFER is set; for size 3 the
    // result is "Z:".
    const Case cases[] = {
        {MAX_PATH, length, expected, 0},
        {length + 1, length, expected, 0},
        {length, length, expected.substr(0, length - 1), ERROR_INSUFFICIENT_BUFFER},
        {3, 3, "Z:", ERROR_INSUFFICIENT_BUFFER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        char buffer[MAX_PATH];
        std::memset(buffer, 'x', sizeof buffer);
        // Cleared so that a successful call can be seen to leave the error at 0.
        SetLastError(0);
        EXPECT_EQ(c.result, GetModuleFileNameA(nullptr, buffer, c.size));
        EXPECT_EQ(c.text, std::string(buffer));
        EXPECT_EQ(c.error, GetLastError());
    }
}

TEST(PathsTest, TempPathFollowsTheUserAndTheLengthRules)
{
    TestMachine machine;
    machine.SetConfig("UserName", u8"テスト");
    const std::string expected = "C:\\Users\\テスト\\AppData\\Local\\Temp\\";
    const DWORD length = static_cast<DWORD>(expected.size());
    struct Case {
        DWORD size;
        DWORD result;
        std::string buffer;
    };
    // On success the length without the zero is returned; when the buffer is too small, or 0, the
    // size needed with the zero (length + 1) is returned and the buffer is left alone.
    const Case cases[] = {
        {MAX_PATH, length, expected},
        {length + 1, length, expected},
        {length, length + 1, "xxxx"},
        {0, length + 1, "xxxx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        char buffer[MAX_PATH];
        std::memset(buffer, 'x', sizeof buffer);
        // Puts a zero after four 'x' bytes, so an untouched buffer reads as "xxxx".
        buffer[4] = '\0';
        EXPECT_EQ(c.result, GetTempPathA(c.size, buffer));
        EXPECT_EQ(c.buffer, std::string(buffer));
    }
    // Only the path is reported: the folder is not made.
    EXPECT_FALSE(fs::exists(machine.Root() + u8"/drive_c/Users/テスト"));

    // A machine's own temp folder, with or without its closing backslash, wins over the user's.
    for (const char* folder : {u8"D:\\一時", u8"D:\\一時\\"}) {
        // The configured folder gets a closing backslash when it has none, so both spellings give
        // the same result.
        machine.SetConfig("TempFolder", folder);
        char buffer[MAX_PATH] = {};
        EXPECT_EQ(8u, GetTempPathA(MAX_PATH, buffer)) << folder;
        EXPECT_STREQ("D:\\一時\\", buffer);
    }

    // Lists the calls to fail; with both failing, GetTempPathA returns 0 and writes nothing.
    setenv("WINSIM_FAIL", "SHGetFolderPathA,GetTempPathA", 1);
    char buffer[MAX_PATH] = "untouched";
    EXPECT_EQ(0u, GetTempPathA(MAX_PATH, buffer));
    EXPECT_STREQ("untouched", buffer);
    // Unset so the failures do not reach later tests.
    unsetenv("WINSIM_FAIL");
}

}  // namespace
