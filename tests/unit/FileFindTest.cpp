// CFileFind: each FindNextFile moves to the next match and tells whether a further one follows.
#include "Afx.h"
#include "TestMachine.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Three files and a folder named sub.log, so "*.log" matches two files and one folder, while the
// .txt file shows up only under "*".
class FileFindTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine.WriteFile("C:\\Logs\\a.log", "1");
        machine.WriteFile("C:\\Logs\\b.log", "2");
        machine.WriteFile("C:\\Logs\\c.txt", "3");
        machine.MakeDir("C:\\Logs\\sub.log");
    }
    TestMachine machine;
};

TEST_F(FileFindTest, ReportsEachMatchAndWhetherAnotherFollows)
{
    CFileFind finder;
    ASSERT_TRUE(finder.FindFile("C:\\Logs\\*.log"));
    std::set<std::string> paths, folders;
    int nMore = 0;
    BOOL bMore = TRUE;
    // FindNextFile moves onto a match and returns whether another follows, so each entry is read
    // after the call, and the loop ends once the last one has been read.
    while (bMore) {
        bMore = finder.FindNextFile();
        nMore += bMore ? 1 : 0;
        paths.insert(finder.GetFilePath().GetString());
        if (finder.MatchesMask(FILE_ATTRIBUTE_DIRECTORY))
            folders.insert(finder.GetFilePath().GetString());
    }
    EXPECT_EQ(2, nMore);  // three matches: the last call says none follows, yet shows the last one
    EXPECT_EQ((std::set<std::string>{"C:\\Logs\\a.log", "C:\\Logs\\b.log", "C:\\Logs\\sub.log"}), paths);
    EXPECT_EQ((std::set<std::string>{"C:\\Logs\\sub.log"}), folders);
    // Once the last match has been reported, further calls keep returning FALSE.
    EXPECT_FALSE(finder.FindNextFile());
}

TEST_F(FileFindTest, NothingToReportWithoutAMatch)
{
    CFileFind finder;
    // Before any FindFile there is nothing to move to.
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_FALSE(finder.FindFile("C:\\Logs\\*.none"));
    EXPECT_FALSE(finder.FindNextFile());
    // After a failed FindFile the path is empty.
    EXPECT_EQ("", finder.GetFilePath());
    EXPECT_FALSE(finder.FindFile("C:\\Missing\\*.log"));
}

TEST_F(FileFindTest, DotsAreOnlyTheFolderEntriesDotAndDotDot)
{
    CFileFind finder;
    ASSERT_TRUE(finder.FindFile("C:\\Logs\\*"));
    std::set<std::string> dots, others;
    BOOL bMore = TRUE;
    while (bMore) {
        bMore = finder.FindNextFile();
        (finder.IsDots() ? dots : others).insert(finder.GetFilePath().GetString());
    }
    // With "*" the listing includes the folder's own . and .. entries; IsDots is true for those
    // only, and not for the folder sub.log.
    EXPECT_EQ((std::set<std::string>{"C:\\Logs\\.", "C:\\Logs\\.."}), dots);
    EXPECT_EQ((std::set<std::string>{"C:\\Logs\\a.log", "C:\\Logs\\b.log", "C:\\Logs\\c.txt", "C:\\Logs\\sub.log"}),
              others);
}

}  // namespace
