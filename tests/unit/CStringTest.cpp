// CString: copy-on-write sharing, byte-offset slicing, and multibyte-aware search, case and comparison.
// Literals here are code page 932: "ソ" is 0x83 0x5C, "テ" 0x83 0x65, "ｔ" 0x82 0x94.
#include "AfxString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test runs under an explicit multibyte code page and leaves the process following the machine's.
class CStringTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, _setmbcp(932)); }
    void TearDown() override { _setmbcp(_MB_CP_ANSI); }
};

std::string Hex(LPCSTR psz)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(psz); *p; ++p) {
        out += kDigits[*p >> 4];
        out += kDigits[*p & 0xF];
    }
    return out;
}

TEST_F(CStringTest, ReverseFindNeverMatchesATrailByte)
{
    const struct {
        const char* text;
        char ch;
        int nExpected;
    } cases[] = {
        {"C:\\ソ", '\\', 2},  // the trail byte of "ソ" is 0x5C
        {"C:\\ソフト\\Update.exe", '\\', 9},
        {"表\\", '\\', 2},
        {"ソ", '\\', -1},
        {"テe", 'e', 2},  // the trail byte of "テ" is 'e'
        {"", '\\', -1},
        {"a\x83", '\x83', 1},  // a lead byte before the end is a character of its own
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.nExpected, CString(c.text).ReverseFind(c.ch)) << Hex(c.text);
}

TEST_F(CStringTest, UnderSingleByteCodePageEveryByteIsACharacter)
{
    ASSERT_EQ(0, _setmbcp(1252));
    EXPECT_EQ(4, CString("C:\\ソ").ReverseFind('\\'));
    ASSERT_EQ(0, _setmbcp(932));
    EXPECT_EQ(2, CString("C:\\ソ").ReverseFind('\\'));
}

TEST_F(CStringTest, UpperCaseChangesSingleByteLettersAndFullWidthLettersWhole)
{
    const struct {
        const char* text;
        const char* upper;
    } cases[] = {
        {"{3c71a0e4-Xy}", "{3C71A0E4-XY}"},
        {"ｔＴ", "ＴＴ"},    // full-width letters, one character each
        {"テe", "テE"},      // a trail byte that looks like a letter stays
        {"ソｱ", "ソｱ"},      // half-width katakana have no case
        {"a\x83", "A\x83"},  // a lead byte before the end is left alone
    };
    for (const auto& c : cases) {
        CString upper(c.text);
        EXPECT_EQ(Hex(c.upper), Hex(upper.MakeUpper())) << Hex(c.text);
    }
}

TEST_F(CStringTest, ComparisonsGoByCharacterAndIgnoreOnlySingleByteCase)
{
    const struct {
        const char* a;
        const char* b;
        int nCompare;
        int nCompareNoCase;
    } cases[] = {
        {"abc", "abc", 0, 0},
        {"ABC", "abc", -1, 0},
        {"ab", "abc", -1, -1},
        {"abd", "abc", 1, 1},
        {"True", "true", -1, 0},
        // Double-byte and half-width text, a lone lead byte, and the order that ignoring case gives.
        {"ｔｒｕｅ", "ＴＲＵＥ", 1, 1},  // full-width case is not ignored
        {"ｱ", "ア", -1, -1},             // 0xB1 is below the double-byte character 0x8341
        {"_", "A", 1, -1},               // case is ignored by lower-casing
        {"a\x83", "a", 1, 1},            // a lead byte before the end is a character of its own
        {"", "", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.nCompare, CString(c.a).Compare(c.b)) << Hex(c.a) << " vs " << Hex(c.b);
        EXPECT_EQ(c.nCompareNoCase, CString(c.a).CompareNoCase(c.b)) << Hex(c.a) << " vs " << Hex(c.b);
    }
    EXPECT_TRUE(CString("x") == "x");
    EXPECT_FALSE(CString("x") == CString("X"));
}

TEST_F(CStringTest, RemoveTakesOutWholeSingleByteCharactersOnly)
{
    CString s("a\\ソ\\b");
    EXPECT_EQ(2, s.Remove('\\'));
    EXPECT_EQ(Hex("aソb"), Hex(s));
    CString none("ソ");
    EXPECT_EQ(0, none.Remove('\\'));
    EXPECT_EQ(Hex("ソ"), Hex(none));
}

TEST_F(CStringTest, SlicesAreByteOffsetsClampedToTheText)
{
    const CString path("C:\\ソ\\Update.exe");
    EXPECT_EQ(Hex("C:\\ソ\\"), Hex(path.Left(path.ReverseFind('\\') + 1)));
    EXPECT_EQ("Update.exe", path.Mid(path.ReverseFind('\\') + 1));
    const struct {
        int nFirst;
        int nCount;
        const char* expected;
    } cases[] = {{1, 2, "bc"}, {-3, 2, "ab"}, {3, 10, "de"}, {9, 1, ""}, {0, -1, ""}};
    const CString s("abcde");
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, s.Mid(c.nFirst, c.nCount)) << c.nFirst << "," << c.nCount;
    EXPECT_EQ("cde", s.Mid(2));
    EXPECT_EQ("abcde", s.Left(99));
    EXPECT_EQ("", s.Left(-1));
}

TEST_F(CStringTest, CopiesShareUntilOneIsChanged)
{
    const CString original("abc");
    CString copy(original);
    EXPECT_EQ(original.GetString(), copy.GetString());
    copy.MakeUpper();
    EXPECT_EQ("abc", original);
    EXPECT_EQ("ABC", copy);

    CString appended(original);
    appended += "d";
    EXPECT_EQ("abc", original);
    EXPECT_EQ("abcd", appended);

    CString removed(original);
    EXPECT_EQ(1, removed.Remove('b'));
    EXPECT_EQ("abc", original);
    EXPECT_EQ("ac", removed);
}

TEST_F(CStringTest, AppendingFromItselfKeepsTheText)
{
    CString s("ab");
    s += s;
    EXPECT_EQ("abab", s);
    s += s.GetString() + 2;
    EXPECT_EQ("ababab", s);
    s = s.GetString() + 4;
    EXPECT_EQ("ab", s);
}

TEST_F(CStringTest, ConstructionAssignmentAndConcatenation)
{
    EXPECT_EQ("", CString(static_cast<LPCSTR>(nullptr)));
    EXPECT_TRUE(CString().IsEmpty());
    EXPECT_EQ("ab", CString("abc", 2));
    EXPECT_EQ("a\\b", CString("a") + "\\" + CString("b"));
    EXPECT_EQ("xy", "x" + CString("y"));
    CString s("abc");
    EXPECT_EQ('b', s[1]);
    EXPECT_EQ('\0', s[3]);
    s += '\\';
    EXPECT_EQ("abc\\", s);
    s = "z";
    EXPECT_EQ("z", s);
    s.Empty();
    EXPECT_EQ(0, s.GetLength());
}

TEST_F(CStringTest, FormatGrowsToTheWholeResult)
{
    CString s;
    s.Format("Install_%s_%04d_%02d%02d_%02d%02d%02d.log", "TALVERO", 2024, 1, 2, 3, 4, 5);
    EXPECT_EQ("Install_TALVERO_2024_0102_030405.log", s);
    s.Format("%s", std::string(5000, 'x').c_str());
    EXPECT_EQ(5000, s.GetLength());
}

}  // namespace

namespace {

TEST_F(CStringTest, NextCharStepsOverDoubleByteCharactersButNeverPastTheEnd)
{
    struct Case {
        const char* name;
        const char* text;
        int step;
    };
    const Case cases[] = {
        {"single byte", "A\x83\x5C", 1},
        {"double byte",
         "\x83\x5C"
         "A",
         2},
        {"lead byte before the zero", "\x83", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned char* p = reinterpret_cast<const unsigned char*>(c.text);
        EXPECT_EQ(c.step, AfxNextChar(p) - p);
    }
}

}  // namespace
