/*
 * Checks the readers that turn a package's or patch's summary information into a list of items,
 * one per property id, each with a name, a data type and a number, a time or text. Each test reads
 * a fixture file on a fresh TestMachine, and the machine's message-box transcript shows whether a
 * failure was reported. Lists passed in already holding items show that a reader replaces the list
 * rather than adding to it, on success and on failure alike.
 */
#include "PackageInfo.h"

#include "InstallerRegistry.h"
#include "TestMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace installer_test;

namespace {

// The warning text shown when a summary cannot be opened.
const char kOpenFailure[] = "データベースオープン失敗";

std::vector<UINT> Ids(const std::vector<SummaryItem>& items)
{
    std::vector<UINT> ids;
    for (const SummaryItem& item : items)
        ids.push_back(item.nPropertyId);
    return ids;
}

const SummaryItem* Find(const std::vector<SummaryItem>& items, UINT nId)
{
    for (const SummaryItem& item : items)
        if (item.nPropertyId == nId)
            return &item;
    return nullptr;
}

// Two items with id 99, which no summary gives, so a reader that added to the list instead of
// replacing it would leave them behind.
std::vector<SummaryItem> Stale()
{
    SummaryItem item = {"Stale", 99, VT_LPSTR, {1, 1}, 1, "left over"};
    return {item, item};
}

class PackageInfoTest : public ::testing::Test {
protected:
    TestMachine machine;
    // The ids a complete read gives, in the order the readers give them.
    const std::vector<UINT> m_allIds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 18, 19};
};

TEST_F(PackageInfoTest, PatchReaderNamesTargetAndPatchCode)
{
    std::vector<SummaryItem> items = Stale();
    ASSERT_TRUE(GetPatchSummaryInfo(Fixture("patch64.msp").c_str(), items));
    EXPECT_EQ(m_allIds, Ids(items));
    const SummaryItem* target = Find(items, 7);
    const SummaryItem* code = Find(items, 9);
    const SummaryItem* codepage = Find(items, 1);
    ASSERT_TRUE(target && code && codepage);
    // The patch reader calls id 7 "Target" and id 9 "Patch Code"; the package reader names the
    // same ids "Template" and "Revision Number" over the same values.
    EXPECT_STREQ("Target", target->strName);
    EXPECT_STREQ(FIXTURE_PRODUCT64_CODE, target->strValue);
    EXPECT_EQ(static_cast<UINT>(VT_LPSTR), target->nDataType);
    EXPECT_STREQ("Patch Code", code->strName);
    EXPECT_STREQ(FIXTURE_PATCH64_CODE, code->strValue);
    EXPECT_EQ(static_cast<UINT>(VT_I2), codepage->nDataType);
    // Numbers go to nValue with strValue left empty; here the code page is 932.
    EXPECT_EQ(932, codepage->nValue);
    EXPECT_STREQ("", codepage->strValue);
    EXPECT_TRUE(machine.Transcript().empty());
}

TEST_F(PackageInfoTest, PackageReaderNamesTemplateAndRevisionNumber)
{
    std::vector<SummaryItem> items;
    ASSERT_TRUE(GetMsiSummaryInfo(Fixture("patch64.msp").c_str(), items));
    EXPECT_EQ(m_allIds, Ids(items));
    EXPECT_STREQ("Template", Find(items, 7)->strName);
    EXPECT_STREQ("Revision Number", Find(items, 9)->strName);
    EXPECT_STREQ(FIXTURE_PATCH64_CODE, Find(items, 9)->strValue);
}

TEST_F(PackageInfoTest, NumbersAndTimesKeepAnEmptyText)
{
    std::vector<SummaryItem> items;
    ASSERT_TRUE(GetMsiSummaryInfo(Fixture("product64.msi").c_str(), items));
    const SummaryItem* created = Find(items, 12);
    const SummaryItem* pages = Find(items, 14);
    ASSERT_TRUE(created && pages);
    EXPECT_EQ(static_cast<UINT>(VT_FILETIME), created->nDataType);
    // A non-zero high word shows a time was read into ftValue.
    EXPECT_NE(0u, created->ftValue.dwHighDateTime);
    EXPECT_STREQ("", created->strValue);
    EXPECT_STREQ("Create Time/Date", created->strName);
    EXPECT_EQ(static_cast<UINT>(VT_I4), pages->nDataType);
    EXPECT_EQ(200, pages->nValue);
    EXPECT_STREQ("", pages->strValue);
}

TEST_F(PackageInfoTest, TextLongerThanTheBufferIsLeftOut)
{
    std::vector<SummaryItem> items;
    ASSERT_TRUE(GetMsiSummaryInfo(Fixture("comments511.msi").c_str(), items));
    EXPECT_EQ(m_allIds, Ids(items));
    // 511 characters are kept; at 512 the comments item is dropped while every other item stays
    // and no message appears.
    EXPECT_EQ(std::string(511, 'x'), std::string(Find(items, 6)->strValue));

    // items still holds the first read, so the second read must replace it.
    ASSERT_TRUE(GetMsiSummaryInfo(Fixture("comments512.msi").c_str(), items));
    std::vector<UINT> withoutComments = {1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 13, 14, 15, 16, 18, 19};
    EXPECT_EQ(withoutComments, Ids(items));
    EXPECT_STREQ("Subject", Find(items, 3)->strValue);
    EXPECT_TRUE(machine.Transcript().empty());
}

// Every failure empties the list; only a summary that fails to open shows the warning, while a
// missing file or a package that is no patch, given to the patch reader, stays silent.
TEST_F(PackageInfoTest, FailuresEmptyTheList)
{
    struct Case {
        const char* fixture;
        bool patchReader;
        bool message;
    } cases[] = {
        {"missing.msp", true, false},          // the patch does not open: silent
        {"product64.msi", true, false},        // no patch
        {"missing.msi", false, true},          // the summary does not open
        {"patch-badsummary.msp", true, true},  // the patch opens, its summary does not
        {"state-badsummary.msi", false, true},
    };
    for (const Case& c : cases) {
        TestMachine fresh;
        std::vector<SummaryItem> items = Stale();
        CString strPath = Fixture(c.fixture).c_str();
        bool bResult = c.patchReader ? GetPatchSummaryInfo(strPath, items) : GetMsiSummaryInfo(strPath, items);
        EXPECT_FALSE(bResult) << c.fixture;
        EXPECT_TRUE(items.empty()) << c.fixture;
        std::vector<TranscriptRecord> boxes = fresh.Transcript();
        ASSERT_EQ(c.message ? 1u : 0u, boxes.size()) << c.fixture;
        if (c.message) {
            EXPECT_EQ(kOpenFailure, boxes[0].text);
            EXPECT_EQ(static_cast<unsigned>(MB_OK | MB_ICONWARNING), boxes[0].style);
        }
    }
}

}  // namespace
