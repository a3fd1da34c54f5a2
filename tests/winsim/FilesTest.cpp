// Temp file names, copies, deletions and the shell's path checks.
#include "TestMachine.h"

#include <winsim/win32.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace fs = std::filesystem;

namespace {

TEST(FilesTest, TempFileNameCreatesUniqueEmptyFiles)
{
    TestMachine machine;
    machine.MakeDir("C:\\Work\\ソ");
    struct Case {
        const char* folder;
        const char* prefix;
        std::string expectedFolder;  // a code page 932 name may end in a 0x5C trail byte
        const char* pattern;         // of the name after the folder
    };
    const Case cases[] = {
        {"C:\\Work\\ソ", "tmp", "C:\\Work\\ソ\\", "tmp[0-9A-F]{1,4}\\.tmp"},
        {"C:\\Work\\ソ\\", "tmp", "C:\\Work\\ソ\\", "tmp[0-9A-F]{1,4}\\.tmp"},
        {"c:\\work\\ソ", "abcdef", "c:\\work\\ソ\\", "abc[0-9A-F]{1,4}\\.tmp"},
        {"C:\\Work\\ソ", "", "C:\\Work\\ソ\\", "[0-9A-F]{1,4}\\.tmp"},
    };
    std::vector<std::string> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        char name[MAX_PATH];
        std::memset(name, 0, sizeof name);
        // A zero unique number makes the call pick a number and create the file.
        UINT number = GetTempFileNameA(c.folder, c.prefix, 0, name);
        ASSERT_NE(0u, number);
        std::string text = name;
        const std::string& folder = c.expectedFolder;
        ASSERT_EQ(folder, text.substr(0, folder.size()));
        std::string file = text.substr(folder.size());
        EXPECT_TRUE(std::regex_match(file, std::regex(c.pattern))) << file;
        // The returned number equals the hex digits after the prefix. At most three prefix
        // characters are skipped, so "abcdef" skips "abc" and "" skips nothing.
        EXPECT_EQ(number, std::stoul(file.substr(std::strlen(c.prefix) > 3 ? 3 : std::strlen(c.prefix)), nullptr, 16));
        EXPECT_TRUE(fs::is_regular_file(machine.HostPath(name)));
        EXPECT_EQ(0u, fs::file_size(machine.HostPath(name)));
        // Names never repeat across the calls in this loop.
        EXPECT_EQ(seen.end(), std::find(seen.begin(), seen.end(), text));
        seen.push_back(text);
    }

    char name[MAX_PATH] = "untouched";
    // A non-zero unique number is returned as given and written as four uppercase hex digits, and
    // no file is created.
    EXPECT_EQ(0x1234u, GetTempFileNameA("C:\\Work", "pre", 0x1234, name));
    EXPECT_STREQ("C:\\Work\\pre1234.tmp", name);
    EXPECT_FALSE(fs::exists(machine.HostPath(name)));

    std::strcpy(name, "untouched");
    // A missing folder gives 0 and ERROR_DIRECTORY and leaves the buffer as it was.
    EXPECT_EQ(0u, GetTempFileNameA("C:\\Nowhere", "tmp", 0, name));
    EXPECT_EQ(static_cast<DWORD>(ERROR_DIRECTORY), GetLastError());
    EXPECT_STREQ("untouched", name);
}

TEST(FilesTest, CopyAndDeleteKeepWindowsRules)
{
    TestMachine machine;
    machine.WriteFile("C:\\Data\\source.dat", "new");
    machine.WriteFile("C:\\Data\\old.dat", "old");
    machine.WriteFile("C:\\Data\\locked.dat", "locked");
    machine.MakeDir("C:\\Data\\Folder");
    // Removing every write permission on the host file makes the machine treat it as read-only, so
    // copying over it or deleting it gives ERROR_ACCESS_DENIED.
    fs::permissions(machine.HostPath("C:\\Data\\locked.dat"),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    struct Step {
        const char* action;  // "copy", "copy-new" (fail if exists) or "delete"
        const char* path;
        const char* target;
        BOOL result;
        DWORD error;
    };
    // The steps run in order and build on each other. The second step overwrites old.dat with
    // source.dat's content through a differently cased path, and the third creates fresh.dat,
    // which the last step deletes.
    const Step steps[] = {
        {"copy-new", "C:\\Data\\source.dat", "C:\\Data\\old.dat", FALSE, ERROR_FILE_EXISTS},
        {"copy", "C:\\data\\SOURCE.dat", "C:\\Data\\old.dat", TRUE, 0},
        {"copy-new", "C:\\Data\\source.dat", "C:\\Data\\fresh.dat", TRUE, 0},
        {"copy", "C:\\Data\\missing.dat", "C:\\Data\\x.dat", FALSE, ERROR_FILE_NOT_FOUND},
        {"copy", "C:\\Nowhere\\missing.dat", "C:\\Data\\x.dat", FALSE, ERROR_PATH_NOT_FOUND},
        {"copy", "C:\\Data\\source.dat", "C:\\Data\\locked.dat", FALSE, ERROR_ACCESS_DENIED},
        {"copy", "C:\\Data\\source.dat", "C:\\Nowhere\\x.dat", FALSE, ERROR_PATH_NOT_FOUND},
        {"delete", "C:\\Data\\Folder", nullptr, FALSE, ERROR_ACCESS_DENIED},
        {"delete", "C:\\Data\\locked.dat", nullptr, FALSE, ERROR_ACCESS_DENIED},
        {"delete", "C:\\Data\\missing.dat", nullptr, FALSE, ERROR_FILE_NOT_FOUND},
        {"delete", "C:\\Nowhere\\missing.dat", nullptr, FALSE, ERROR_PATH_NOT_FOUND},
        {"delete", "c:\\DATA\\fresh.dat", nullptr, TRUE, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.action) + " " + step.path);
        // The error is cleared so that a success which leaves it untouched reads as 0.
        SetLastError(0);
        std::string action = step.action;
        BOOL result = action == "delete" ? DeleteFileA(step.path)
                                         : CopyFileA(step.path, step.target, action == "copy-new" ? TRUE : FALSE);
        EXPECT_EQ(step.result, result);
        EXPECT_EQ(step.error, GetLastError());
    }
    EXPECT_EQ("new", ReadHostFile(machine.HostPath("C:\\Data\\old.dat")));
    EXPECT_EQ("locked", ReadHostFile(machine.HostPath("C:\\Data\\locked.dat")));
    EXPECT_FALSE(fs::exists(machine.HostPath("C:\\Data\\fresh.dat")));
    EXPECT_TRUE(fs::exists(machine.HostPath("C:\\Data\\Folder")));
}

TEST(FilesTest, PathChecksAndLongNames)
{
    TestMachine machine;
    machine.WriteFile("C:\\App\\ソフト\\Install.dat", "x");
    struct Case {
        const char* path;
        BOOL exists;
        BOOL directory;
    };
    // PathIsDirectoryA is expected to return FILE_ATTRIBUTE_DIRECTORY itself, not TRUE, for a
    // folder. Paths match without regard to case, and a relative name is not found.
    const Case cases[] = {
        {"C:\\App\\ソフト\\Install.dat", TRUE, FALSE},
        {"c:\\app\\ソフト\\INSTALL.DAT", TRUE, FALSE},
        {"C:\\App\\ソフト", TRUE, FILE_ATTRIBUTE_DIRECTORY},
        {"C:\\App\\ソフト\\", TRUE, FILE_ATTRIBUTE_DIRECTORY},
        {"C:\\App\\Missing", FALSE, FALSE},
        {"relative", FALSE, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.exists, PathFileExistsA(c.path));
        EXPECT_EQ(c.directory, PathIsDirectoryA(c.path));
    }

    char buffer[MAX_PATH] = "C:\\App\\ソフト\\";
    const DWORD length = static_cast<DWORD>(std::strlen(buffer));
    // The same buffer serves as input and output; the return is the length without the terminating
    // zero.
    EXPECT_EQ(length, GetLongPathNameA(buffer, buffer, MAX_PATH));
    EXPECT_STREQ("C:\\App\\ソフト\\", buffer);
    char small[4] = "abc";
    // When the buffer is too small, the return is the size needed including the zero, here length
    // + 1, and the buffer is left unchanged.
    EXPECT_EQ(length + 1, GetLongPathNameA(buffer, small, sizeof small));
    EXPECT_STREQ("abc", small);
    // A missing path gives 0 and ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(0u, GetLongPathNameA("C:\\App\\Missing", small, sizeof small));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

}  // namespace
