// FindFirstFileA / FindNextFileA: DOS wildcards, order, attributes and the end of a search.
#include "TestMachine.h"

#include <winsim/win32.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<std::string> FindAll(const char* pattern, DWORD& error) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    SetLastError(0);
    HANDLE find = FindFirstFileA(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return names;
    }
    do names.push_back(data.cFileName);
    while (FindNextFileA(find, &data));
    error = GetLastError();
    EXPECT_TRUE(FindClose(find));
    return names;
}

TEST(FindTest, WildcardsMatchWithoutCaseInNameOrder) {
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
        EXPECT_EQ(c.names, FindAll(c.pattern, error));
        EXPECT_EQ(c.error, error);
    }
}

TEST(FindTest, ReportsAttributesAndSizes) {
    TestMachine machine;
    machine.WriteFile("C:\\Data\\file.bin", std::string(1000, 'x'));
    machine.MakeDir("C:\\Data\\Folder");
    WIN32_FIND_DATAA data;
    std::memset(&data, 0, sizeof data);
    HANDLE find = FindFirstFileA("C:\\Data\\f*", &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    EXPECT_STREQ("file.bin", data.cFileName);
    EXPECT_EQ(0u, data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(1000u, data.nFileSizeLow);
    EXPECT_NE(0u, data.ftLastWriteTime.dwHighDateTime);
    ASSERT_TRUE(FindNextFileA(find, &data));
    EXPECT_STREQ("Folder", data.cFileName);
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY), data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(FindNextFileA(find, &data));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_FILES), GetLastError());
    EXPECT_STREQ("Folder", data.cFileName);
    EXPECT_TRUE(FindClose(find));
    EXPECT_FALSE(FindClose(find));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
    EXPECT_FALSE(FindNextFileA(find, &data));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
}

}  // namespace
