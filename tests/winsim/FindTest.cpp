// FindFirstFileA / FindNextFileA: DOS wildcards, dots first, attributes and the end of a search.
#include "TestMachine.h"

#include <winsim/win32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

// Names come back in the order the search returns them. error is read after FindFirstFileA fails,
// or after the FindNextFileA that ended the loop, so a normal end reports ERROR_NO_MORE_FILES.
// Clearing the error first keeps a stale value from showing.
std::vector<std::string> FindAll(const char* pattern, DWORD& error)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    SetLastError(0);
    HANDLE find = FindFirstFileA(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return names;
    }
    do
        names.push_back(data.cFileName);
    while (FindNextFileA(find, &data));
    error = GetLastError();
    // FindClose is checked only for a handle that was actually opened.
    EXPECT_TRUE(FindClose(find));
    return names;
}

// A search's matches with "." and ".." where they came (they lead) and the rest in name order, as
// the order of a folder's other entries is the file system's.
std::vector<std::string> FindAllSorted(const char* pattern, DWORD& error)
{
    std::vector<std::string> names = FindAll(pattern, error);
    // rest is the first entry that is neither "." nor ".."; only the entries from there on are
    // sorted, so dots that led stay in front.
    auto rest = std::find_if(names.begin(), names.end(), [](const std::string& n) { return n != "." && n != ".."; });
    // Only ASCII a–z is folded, so the order ignores ASCII case. Bytes of 0x80 and above compare
    // by raw value, which places ソフト.log after the Latin names.
    auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
    std::sort(rest, names.end(), [&](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [&](char x, char y) { return upper(x) < upper(y); });
    });
    return names;
}

TEST(FindTest, WildcardsMatchWithoutCaseDotsFirst)
{
    TestMachine machine;
    for (const char* file : {"C:\\Logs\\Update_20240101.log", "C:\\Logs\\update_20240102.LOG", "C:\\Logs\\other.txt",
                             "C:\\Logs\\ソフト.log", "C:\\Logs\\noext"})
        machine.WriteFile(file, "12345");
    machine.MakeDir("C:\\Logs\\Sub");
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
        DWORD error;
    };
    const Case cases[] = {
        {"C:\\logs\\update_*.log", {"Update_20240101.log", "update_20240102.LOG"}, ERROR_NO_MORE_FILES},
        {"C:\\Logs\\*.log", {"Update_20240101.log", "update_20240102.LOG", "ソフト.log"}, ERROR_NO_MORE_FILES},
        {"C:\\Logs\\*",
         {".", "..", "noext", "other.txt", "Sub", "Update_20240101.log", "update_20240102.LOG", "ソフト.log"},
         ERROR_NO_MORE_FILES},
        {"C:\\Logs\\*.*",
         {".", "..", "noext", "other.txt", "Sub", "Update_20240101.log", "update_20240102.LOG", "ソフト.log"},
         ERROR_NO_MORE_FILES},
        {"C:\\Logs\\?????.txt", {"other.txt"}, ERROR_NO_MORE_FILES},
        {"C:\\Logs\\ソ??.LOG", {"ソフト.log"}, ERROR_NO_MORE_FILES},
        {"C:\\Logs\\SUB", {"Sub"}, ERROR_NO_MORE_FILES},
        {"C:\\Logs\\????.txt", {}, ERROR_FILE_NOT_FOUND},
        {"C:\\Logs\\*.tmp", {}, ERROR_FILE_NOT_FOUND},
        {"C:\\Missing\\*", {}, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        DWORD error = 0;
        EXPECT_EQ(c.names, FindAllSorted(c.pattern, error));
        EXPECT_EQ(c.error, error);
    }
}

// The folder is read as the search advances: a large folder yields each match once, a drive's root
// has no dots, and a search left open does not stop the next.
TEST(FindTest, LargeFoldersAndDriveRoots)
{
    TestMachine machine;
    machine.MakeDir("C:\\Big");
    const std::string big = machine.HostPath("C:\\Big");  // written directly: a lookup lists the folder
    std::vector<std::string> logs;
    for (int i = 0; i < 3000; ++i) {
        // Every third index (i % 3 == 0) is a .tmp, giving 1000 .tmp files and 2000 .log files.
        // Numbering from 100000 keeps all names the same length, so logs is already in the order
        // FindAllSorted produces.
        std::string name = "Install_" + std::to_string(100000 + i) + (i % 3 ? ".log" : ".tmp");
        std::ofstream(big + "/" + name).put('x');
        if (i % 3)
            logs.push_back(name);
    }
    WIN32_FIND_DATAA first;
    // This handle stays open through the searches below and is closed only at the end; the
    // pattern's uppercase .TMP still matches the lowercase files.
    HANDLE open = FindFirstFileA("C:\\Big\\*.TMP", &first);
    ASSERT_NE(INVALID_HANDLE_VALUE, open);
    EXPECT_STREQ(".tmp", std::strrchr(first.cFileName, '.'));

    DWORD error = 0;
    // The folder and pattern are lowercase while the files are named Big and Install_, and all
    // 2000 logs still come back once each.
    EXPECT_EQ(logs, FindAllSorted("C:\\big\\install_*.log", error));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_FILES), error);
    std::vector<std::string> root = FindAllSorted("C:\\*", error);
    // The drive's root lists no "." entry.
    EXPECT_EQ(std::find(root.begin(), root.end(), "."), root.end());
    EXPECT_NE(std::find(root.begin(), root.end(), "Big"), root.end());
    EXPECT_TRUE(FindClose(open));
}

TEST(FindTest, ReportsAttributesAndSizes)
{
    TestMachine machine;
    machine.WriteFile("C:\\Data\\file.bin", std::string(1000, 'x'));
    machine.MakeDir("C:\\Data\\Folder");
    // data is preloaded with found[1] so the failing FindNextFileA can be shown to leave it
    // unchanged.
    WIN32_FIND_DATAA found[2], data;
    std::memset(found, 0, sizeof found);
    HANDLE find = FindFirstFileA("C:\\Data\\f*", &found[0]);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    ASSERT_TRUE(FindNextFileA(find, &found[1]));
    data = found[1];
    EXPECT_FALSE(FindNextFileA(find, &data));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_FILES), GetLastError());
    EXPECT_STREQ(found[1].cFileName, data.cFileName);  // left as it was

    // The two matches come in the file system's order, so the file and the folder are picked by
    // name.
    const WIN32_FIND_DATAA& file = std::strcmp(found[0].cFileName, "file.bin") == 0 ? found[0] : found[1];
    const WIN32_FIND_DATAA& folder = &file == &found[0] ? found[1] : found[0];
    EXPECT_STREQ("file.bin", file.cFileName);
    EXPECT_EQ(0u, file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(1000u, file.nFileSizeLow);
    // A non-zero high part shows a real write time was filled in.
    EXPECT_NE(0u, file.ftLastWriteTime.dwHighDateTime);
    EXPECT_STREQ("Folder", folder.cFileName);
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY), folder.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(FindClose(find));
    // A second FindClose fails with ERROR_INVALID_HANDLE, and a closed handle can no longer
    // advance.
    EXPECT_FALSE(FindClose(find));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
    EXPECT_FALSE(FindNextFileA(find, &data));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
}

}  // namespace
