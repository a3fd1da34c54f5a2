// The settings file: its temporary copy, the reads through it, and the text helpers.
#include "CallTrace.h"
#include "ScopedEnv.h"
#include "Settings.h"
#include "TestMachine.h"
#include "UpdateExeApp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const char kBaseDir[] = "C:\\Media\\64\\";
// CopySettingsFile looks for Install.dat directly inside m_strBaseDir, which is set with its
// trailing backslash.
const char kSettings[] = "C:\\Media\\64\\Install.dat";

// Converts to std::string so that EXPECT_EQ can compare whole vectors and print them when they
// differ.
std::vector<std::string> Strings(const std::vector<CString>& parts)
{
    std::vector<std::string> out;
    for (const CString& part : parts)
        out.push_back(part.GetString());
    return out;
}

// Only the final byte is tested, not the final character. A double-byte character whose trail byte
// equals the backslash therefore counts as one and gets nothing appended, and an empty path stays
// empty.
TEST(AddTrailingBackslashTest, AppendsOneWhenTheLastByteIsNoBackslash)
{
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"C:\\Media", "C:\\Media\\"},
        {"C:\\Media\\", "C:\\Media\\"},
        {"C:\\ソ", "C:\\ソ"},  // its last byte is 0x5C
        {"C:\\ア", "C:\\ア\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, AddTrailingBackslash(c.path)) << c.path;
}

// The cases show that pieces are split on any byte listed in the separators and that empty pieces
// are dropped while blanks inside a piece are kept. An empty separator list returns the whole
// source, and the splitter steps over double-byte characters, so a trail byte equal to a separator
// never splits. Pieces are appended after entries already in the vector.
TEST(SplitStringTest, AppendsTheNonEmptyPiecesBetweenSeparators)
{
    const struct {
        const char* source;
        const char* separators;
        std::vector<std::string> expected;
    } cases[] = {
        {"A//B", "/", {"A", "B"}},
        {"/A/", "/", {"A"}},
        {"///", "/", {}},
        {"", "/", {}},
        {"", "", {}},
        {"A / B", "/", {"A ", " B"}},
        {"1.2/3", "./", {"1", "2", "3"}},
        {"A/B", "", {"A/B"}},
        {"ソ/ソ", "\\", {"ソ/ソ"}},  // the trail byte 0x5C of "ソ" is no separator
        {"ソ/ア", "/", {"ソ", "ア"}},
    };
    for (const auto& c : cases) {
        std::vector<CString> parts;
        SplitString(c.source, c.separators, parts);
        EXPECT_EQ(c.expected, Strings(parts)) << c.source << " by " << c.separators;
    }
    std::vector<CString> kept{"first"};
    SplitString("a/b", "/", kept);
    EXPECT_EQ((std::vector<std::string>{"first", "a", "b"}), Strings(kept));
}

// The first two numbers take a byte each and the third takes the low 16 bits; for example,
// 2.10.300 gives 0x02, 0x0A and 0x012C, that is 0x020A012C. Empty pieces, trailing text and a
// fourth number are ignored, and fewer than three numbers give 0. Each value is cut to its field,
// so 300 becomes 0x2C, -1 becomes 0xFF and 256.256.65536 gives 0. Values beyond the int range are
// first held at its limits, so 2147483647 leaves 0xFF or 0xFFFF and -2147483648 leaves 0x00.
TEST(VersionStringToNumberTest, PacksThreeClampedNumbersIntoOne)
{
    const struct {
        const char* text;
        DWORD expected;
    } cases[] = {
        {"1.2.3", 0x01020003},
        {"2.10.300", 0x020A012C},
        {"1..2.3", 0x01020003},
        {".1.2.3", 0x01020003},
        {"1.2.3.4", 0x01020003},
        {"1x.2y.3z", 0x01020003},
        {" 1. +2.\t3", 0x01020003},
        {"1.2", 0},
        {"", 0},
        {"a.b.c", 0},
        {"300.1.1", 0x2C010001},
        {"-1.0.0", 0xFF000000},
        {"256.256.65536", 0},
        {"4294967301.0.0", 0xFF000000},  // held at 2147483647, not wrapped round to 5
        {"0.0.4294967301", 0x0000FFFF},
        {"-4294967301.0.0", 0x00000000},  // held at -2147483648
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, VersionStringToNumber(c.text)) << c.text;
}

class SettingsTest : public ::testing::Test {
protected:
    // The assertion stops a test whose copy failed before any read runs against a missing file.
    // Tests that call this more than once delete each copy first, so the temp folder never holds
    // two.
    void UseSettings(const std::string& text)
    {
        machine.WriteFile(kSettings, text);
        app.m_strBaseDir = kBaseDir;
        app.CopySettingsFile();
        ASSERT_FALSE(app.m_strSettingsPath.IsEmpty());
    }
    TestMachine machine;
    CUpdateExeApp app;
};

// The copy is a new file in the temp folder whose name begins with tmp, and it holds the original
// bytes unchanged. DeleteSettingsFile removes only that copy and leaves Install.dat in place.
TEST_F(SettingsTest, CopyIsANewTmpFileInTheTempFolderAndGoesAway)
{
    const std::string text = "[Install]\r\nTitle=ソフト\r\nBuildVer=1.2.3\r\n";
    machine.WriteFile(kSettings, text);
    app.m_strBaseDir = kBaseDir;
    app.CopySettingsFile();

    const std::vector<std::string> entries = machine.TempFolderEntries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(0u, entries[0].rfind("tmp", 0)) << entries[0];
    const CString strPath(app.m_strSettingsPath);
    EXPECT_EQ(entries[0], strPath.Mid(strPath.ReverseFind('\\') + 1).GetString());
    char szTemp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, szTemp);
    // The temp-path prefix is compared without regard to case, as Windows compares paths.
    EXPECT_EQ(0, strPath.Left(static_cast<int>(std::strlen(szTemp))).CompareNoCase(szTemp));
    EXPECT_EQ(text, ReadHostFile(machine.HostPath(strPath.GetString())));

    app.DeleteSettingsFile();
    EXPECT_TRUE(machine.TempFolderEntries().empty());
    EXPECT_EQ(text, ReadHostFile(machine.HostPath(kSettings)));
}

// Neither a missing Install.dat nor a folder of that name produces a copy. Without a copy, every
// reader returns false or 0, leaves its output as it was, and no temporary file is created.
TEST_F(SettingsTest, NoCopyWithoutInstallDat)
{
    machine.MakeDir("C:\\Media\\32\\Install.dat");  // a folder of that name does not count
    for (const char* pszBase : {kBaseDir, "C:\\Media\\32\\"}) {
        app.m_strBaseDir = pszBase;
        app.CopySettingsFile();
        EXPECT_TRUE(app.m_strSettingsPath.IsEmpty()) << pszBase;
    }
    CString strValue("kept");
    EXPECT_FALSE(app.GetSetting("Title", strValue));
    EXPECT_EQ("kept", strValue);
    std::vector<CString> codes;
    EXPECT_FALSE(app.GetPackageCodes(codes));
    EXPECT_EQ(0u, app.GetBuildVersion());
    EXPECT_FALSE(app.IsIfcInstallRequested());
    EXPECT_TRUE(machine.TempFolderEntries().empty());
}

// A temp path too long for the buffer is answered with the size it needs, and the buffer holds none: no
// temporary file is asked for then.
TEST_F(SettingsTest, NoCopyWithoutATempFolderThatFits)
{
    machine.WriteFile(kSettings, "[Install]\r\nTitle=x\r\n");
    app.m_strBaseDir = kBaseDir;
    const std::string fits = LongFolderPath(519);
    // The cases stop at different steps. A failed GetTempPathA and a 520-character path both end
    // before GetTempFileNameA, while 519 characters plus the terminator just fit, so that call is
    // made with the folder and the copy still fails.
    const struct {
        const char* name;
        const char* failing;
        std::string temp;  // the machine's temp folder; empty for the user's
        std::vector<std::string> asked;
    } cases[] = {
        {"no temp folder", "GetTempPathA", "", {}},
        {"temp path of 520 characters", "", LongFolderPath(520), {}},
        // It fits the buffer, but no file name in it fits a path.
        {"temp path of 519 characters", "", fits, {"GetTempFileNameA " + fits}},
    };
    for (const auto& c : cases) {
        if (!c.temp.empty()) {
            machine.SetConfig("TempFolder", c.temp);
            machine.MakeDir(c.temp);
        }
        // A new trace for each case keeps the expected call list to that case alone.
        const CallTrace trace(machine);
        ScopedEnv fail("WINSIM_FAIL", c.failing);
        app.CopySettingsFile();
        EXPECT_TRUE(app.m_strSettingsPath.IsEmpty()) << c.name;
        EXPECT_EQ(c.asked, trace.CallsOf("GetTempFileNameA")) << c.name;
    }
}

// With a copy present, GetSetting overwrites the output even when it returns false, as the empty
// expected value for every absent case shows. A lone tilde is treated as no value at all, while an
// empty value still counts as present.
TEST_F(SettingsTest, TitleIsPresentEvenWhenEmptyAndAbsentWhenTilde)
{
    const struct {
        const char* file;
        bool bPresent;
        const char* value;
    } cases[] = {
        {"[Install]\r\nTitle=ソフト\r\n", true, "ソフト"},
        {"[Install]\r\nTitle=\r\n", true, ""},
        {"[Install]\r\nTitle=~\r\n", false, ""},
        {"[Install]\r\nBuildVer=1.2.3\r\n", false, ""},
        {"[Other]\r\nTitle=x\r\n", false, ""},
    };
    for (const auto& c : cases) {
        UseSettings(c.file);
        CString strValue("before");
        EXPECT_EQ(c.bPresent, app.GetSetting("Title", strValue)) << c.file;
        EXPECT_EQ(c.value, strValue) << c.file;
        app.DeleteSettingsFile();
    }
}

// A 2048-byte value comes back whole, and one byte more is cut to the same 2048 bytes.
TEST_F(SettingsTest, ValuesAreCutAt2048Bytes)
{
    for (size_t nLength : {2048u, 2049u}) {
        UseSettings("[Install]\r\nTitle=" + std::string(nLength, 'x') + "\r\n");
        CString strValue;
        EXPECT_TRUE(app.GetSetting("Title", strValue));
        EXPECT_EQ(2048, strValue.GetLength()) << nLength;
        app.DeleteSettingsFile();
    }
}

// Only the word true, in any letter case, asks for the install. Yes, 1, an empty value, extra
// characters, full-width letters and a missing key all give false.
TEST_F(SettingsTest, InstIfcAsksOnlyForTrueInAnyCase)
{
    const struct {
        const char* file;
        bool bRequested;
    } cases[] = {
        {"InstIfc=true", true},   {"InstIfc=TRUE", true},      {"InstIfc=True", true},
        {"InstIfc=yes", false},   {"InstIfc=1", false},        {"InstIfc=", false},
        {"InstIfc=true1", false}, {"InstIfc=ｔｒｕｅ", false}, {"Title=x", false},
    };
    for (const auto& c : cases) {
        UseSettings(std::string("[Install]\r\n") + c.file + "\r\n");
        EXPECT_EQ(c.bRequested, app.IsIfcInstallRequested()) << c.file;
        app.DeleteSettingsFile();
    }
}

// PackageCode is split on slashes with empty pieces dropped, and the blank after the last code
// does not reach the result. The codes are appended after existing entries. Without a PackageCode
// the call still succeeds with nothing added, and without BuildVer the version is 0.
TEST_F(SettingsTest, PackageCodesAndBuildVersionFromTheCopy)
{
    UseSettings("[Install]\r\nPackageCode=AB12/cd34//EF56 \r\nBuildVer=2.10.300\r\n");
    std::vector<CString> codes{"earlier"};
    EXPECT_TRUE(app.GetPackageCodes(codes));
    EXPECT_EQ((std::vector<std::string>{"earlier", "AB12", "cd34", "EF56"}), Strings(codes));
    EXPECT_EQ(0x020A012Cu, app.GetBuildVersion());
    app.DeleteSettingsFile();

    UseSettings("[Install]\r\nTitle=x\r\n");
    codes.clear();
    EXPECT_TRUE(app.GetPackageCodes(codes));
    EXPECT_TRUE(codes.empty());
    EXPECT_EQ(0u, app.GetBuildVersion());
}

// When the copy path names a folder, every read fails and DeleteSettingsFile leaves the folder in
// place.
TEST_F(SettingsTest, ACopyPathNamingAFolderReadsNothingAndDeletesNothing)
{
    machine.MakeDir("C:\\Folder");
    app.m_strSettingsPath = "C:\\Folder";
    CString strValue;
    std::vector<CString> codes;
    EXPECT_FALSE(app.GetSetting("Title", strValue));
    EXPECT_FALSE(app.GetPackageCodes(codes));
    EXPECT_FALSE(app.IsIfcInstallRequested());
    app.DeleteSettingsFile();
    EXPECT_TRUE(PathIsDirectoryA("C:\\Folder"));
}

}  // namespace
