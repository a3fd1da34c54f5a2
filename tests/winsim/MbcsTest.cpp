// The run time's multibyte calls and C locale, and the machine's lead bytes.
#include "TestMachine.h"

#include <winsim/win32.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The _mbs calls take unsigned char pointers.
const unsigned char* U(const char* psz)
{
    return reinterpret_cast<const unsigned char*>(psz);
}

// Leaves the process with the "C" locale and the multibyte code page following the machine.
class MbcsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        setlocale(LC_ALL, "C");
        _setmbcp(_MB_CP_ANSI);
    }
    TestMachine machine;
};

TEST_F(MbcsTest, SetlocaleTakesWindowsNamesAndSelectsTheirCodePage)
{
    // With the machine on 1252, a refused name visibly leaves 1252, and "" resolves to the
    // machine's English locale.
    machine.SetConfig("CodePage", "1252");
    const struct {
        const char* name;
        const char* resolved;  // NULL: refused
        int nMbcp;             // the multibyte code page afterwards
    } cases[] = {
        {"Japanese", "Japanese_Japan.932", 932},
        {"jpn", "Japanese_Japan.932", 932},
        {"japanese_japan.932", "Japanese_Japan.932", 932},
        {"ja-JP", "ja-JP", 932},
        {"Korean", "Korean_Korea.949", 949},
        {"English_United States.1252", "English_United States.1252", 1252},
        {"", "English_United States.1252", 1252},  // the machine's own locale
        {"Klingon", nullptr, 1252},
        {"Japanese_France", nullptr, 1252},
        {"Japanese.9999", nullptr, 1252},
    };
    for (const auto& c : cases) {
        // Each case starts from the machine's code page, so a refused name is shown not to change
        // it.
        _setmbcp(_MB_CP_ANSI);
        const char* pszResult = setlocale(LC_ALL, c.name);
        if (c.resolved) {
            ASSERT_NE(nullptr, pszResult) << c.name;
            EXPECT_STREQ(c.resolved, pszResult) << c.name;
        } else {
            EXPECT_EQ(nullptr, pszResult) << c.name;
        }
        EXPECT_EQ(c.nMbcp, _getmbcp()) << c.name;
    }
}

TEST_F(MbcsTest, SetlocaleQueriesAndSetsCategoriesApart)
{
    EXPECT_STREQ("C", setlocale(LC_ALL, nullptr));
    // Setting one category changes only that category; LC_ALL then reports every category by name,
    // in this order.
    ASSERT_NE(nullptr, setlocale(LC_TIME, "Japanese"));
    EXPECT_STREQ("Japanese_Japan.932", setlocale(LC_TIME, nullptr));
    EXPECT_STREQ("LC_COLLATE=C;LC_CTYPE=C;LC_MONETARY=C;LC_NUMERIC=C;LC_TIME=Japanese_Japan.932",
                 setlocale(LC_ALL, nullptr));
}

TEST_F(MbcsTest, MultibyteCodePageFollowsTheMachineUntilSelected)
{
    machine.SetConfig("CodePage", "1252");
    // Before any _setmbcp the multibyte code page is the machine's. 0x83 is not a lead byte in
    // 1252, and an unknown code page gives -1 and keeps the previous one.
    EXPECT_EQ(1252, _getmbcp());
    EXPECT_FALSE(_ismbblead(0x83));
    ASSERT_EQ(0, _setmbcp(932));
    EXPECT_TRUE(_ismbblead(0x83));
    EXPECT_EQ(-1, _setmbcp(12345));
    EXPECT_EQ(932, _getmbcp());
}

TEST_F(MbcsTest, LeadBytesOfCodePage932)
{
    ASSERT_EQ(0, _setmbcp(932));
    const struct {
        unsigned c;
        bool bLead;
    } cases[] = {{0x80, false}, {0x81, true}, {0x9F, true},  {0xA0, false}, {0xDF, false},
                 {0xE0, true},  {0xFC, true}, {0xFD, false}, {0x5C, false}, {0x183, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.bLead, _ismbblead(c.c) != 0) << std::hex << c.c;
}

TEST_F(MbcsTest, IsDBCSLeadByteFollowsTheMachinesAnsiCodePage)
{
    ASSERT_EQ(0, _setmbcp(1252));
    EXPECT_TRUE(IsDBCSLeadByte(0x83));  // the machine's code page, not the process's multibyte one
    EXPECT_FALSE(IsDBCSLeadByte(0xA0));
    // Once the machine is on 1252, the same byte is no longer a lead byte.
    machine.SetConfig("CodePage", "1252");
    EXPECT_FALSE(IsDBCSLeadByte(0x83));
}

TEST_F(MbcsTest, CharacterStepsNeverPassTheTerminatingZero)
{
    ASSERT_EQ(0, _setmbcp(932));
    const char text[] = "a\x83\x5C\x83";  // a, "ソ", then a lead byte right before the zero
    EXPECT_EQ(U(text) + 1, _mbsinc(U(text)));
    EXPECT_EQ(U(text) + 3, _mbsinc(U(text) + 1));
    // A lead byte just before the zero steps one byte to the terminator, not two past it, and
    // _mbclen gives 1 there.
    EXPECT_EQ(U(text) + 4, _mbsinc(U(text) + 3));
    EXPECT_EQ(2u, _mbclen(U(text) + 1));
    EXPECT_EQ(1u, _mbclen(U(text) + 3));
}

TEST_F(MbcsTest, SearchesMatchWholeCharacters)
{
    ASSERT_EQ(0, _setmbcp(932));
    const char text[] = "\x83\x5C\\\x83\x5C";  // "ソ\ソ"
    // The 0x5C trail byte of the first ソ, at offset 1, is not matched by '\\'; only the real
    // backslash at 2 is. Searching for 0 finds the terminator at 5.
    EXPECT_EQ(U(text) + 2, _mbschr(U(text), '\\'));
    EXPECT_EQ(U(text) + 2, _mbsrchr(U(text), '\\'));
    EXPECT_EQ(U(text) + 3, _mbsrchr(U(text), 0x835C));  // a double-byte character as one number
    EXPECT_EQ(U(text) + 5, _mbsrchr(U(text), 0));
    EXPECT_EQ(U(text) + 5, _mbschr(U(text), 0));
    // Substring search skips trail bytes too: "\\" is not found inside ソ, while "\\\x83" is found
    // at the real backslash.
    EXPECT_EQ(nullptr, _mbsstr(U("\x83\x5C"), U("\\")));
    EXPECT_EQ(U(text) + 2, _mbsstr(U(text), U("\\\x83")));
}

}  // namespace
