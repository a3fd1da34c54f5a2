// Bad input on the update media, in the registry and on the machine, run end to end: each case gets
// its defined outcome, the program ends with 0, Install.dat stays as it was and no temporary copy of
// it is left in the temp folder.
#include "InstallerRegistry.h"
#include "RunUpdate.h"
#include "ScopedEnv.h"
#include "TestMachine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace installer_test;

namespace {

const char kTitle[] = "Sample";
const char kDefaultTitle[] = "TALVERO2017 Build2305 アップデートモジュール";
// The registered package code of the installed product, and the settings that list it.
const char kPackageCode[] = "0123456789ABCDEF0123456789ABCDEF";
const char kSettings[] =
    "[Install]\r\nTitle=Sample\r\nBuildVer=1.30.0\r\nInstIfc=false\r\n"
    "PackageCode=0123456789ABCDEF0123456789ABCDEF\r\n";
const char kIfcPackedCode[] = "12E7B0D543C9F6A48B2E741C9D3A6FE0";

struct Box {
    std::string caption;
    std::string text;
    unsigned style;
};

std::string Caption(const std::string& title)
{
    return title + " インストール";
}
Box NoProduct(const std::string& title)
{
    return {Caption(title), "アップデート対象の製品が存在しません。\n\nセットアップを終了します。\n", 0x30};
}
Box Question(const std::string& title)
{
    return {Caption(title), title + " のセットアップを開始します。\nよろしいですか？\n\n", 0x24};
}
Box AlreadyApplied(const std::string& title)
{
    return {Caption(title), title + "はすでに適用済です。\n\nセットアップを終了します。\n", 0x30};
}
const Box kInterrupted{"Update", "インストールが中断されました。", 0x30};
const Box kDatabaseFailure{"Update", "データベースオープン失敗", 0x30};
const Box kIfcNotice{"IFCsvrR300 インストール",
                     "IFCsvrR300 のセットアップを行います。\n\nセットアップ画面の内容に従いセットアップを\n"
                     "必ず実行してください。",
                     0x40};

void WriteHostFile(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string RandomBytes(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes;
    for (size_t i = 0; i < count; ++i)
        bytes += static_cast<char>(random() & 0xFF);
    return bytes;
}

// UTF-16LE with its byte-order mark, from ASCII and code page 932 text alike.
std::string Utf16File(const std::string& utf8)
{
    std::string out = "\xFF\xFE";
    std::u32string chars;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = utf8[i];
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
        for (int k = 1; k < n; ++k)
            cp = (cp << 6) | (utf8[i + k] & 0x3F);
        i += n;
        out += static_cast<char>(cp & 0xFF);
        out += static_cast<char>(cp >> 8);
    }
    return out;
}

// The 64-bit edition installed from the package that the settings list, with the patch for it beside
// a copy of the program; every case changes one thing of this.
class Media {
public:
    explicit Media(TestMachine& machine) : m_machine(machine), m_folder(machine.Root() + "/media")
    {
        m_program = PlaceUpdateCopy(m_folder);
        WriteHostFile(Base() + "Install.dat", kSettings);
        WriteHostFile(Base() + "patch.msp", FixtureBytes("patch64.msp"));
        m_registry = UninstallEntry(kView64, FIXTURE_PRODUCT64_CODE, "") + "[" + kProductsKey + kProduct64Packed +
                     "]\n\"PackageCode\"=\"" + kPackageCode + "\"\n\"Version\"=dword:011e0000\n\n";
    }

    std::string Base() const { return m_folder + "/64/"; }
    std::string BaseWindows() const
    {
        std::string path = "Z:" + Base();
        for (char& ch : path)
            if (ch == '/')
                ch = '\\';
        return path;
    }
    void AddRegistry(const std::string& text) { m_extraRegistry += text; }
    void ReplaceRegistry(const std::string& text) { m_registry = text; }
    const std::string& Program() const { return m_program; }
    void Install() { m_machine.AddReg(m_registry + m_extraRegistry); }

private:
    TestMachine& m_machine;
    std::string m_folder;
    std::string m_program;
    std::string m_registry;
    std::string m_extraRegistry;
};

std::string ProductRegistration(const std::string& packageCodeLine, const std::string& versionLine)
{
    return UninstallEntry(kView64, FIXTURE_PRODUCT64_CODE, "") + "[" + kProductsKey + kProduct64Packed + "]\n" +
           packageCodeLine + "\n" + versionLine + "\n\n";
}

// A REG_SZ in hex(1) form: the text in UTF-16LE, with or without its terminating zero.
std::string HexString(const std::string& ascii, bool terminated)
{
    std::string hex = "hex(1):";
    std::string units;
    for (char ch : ascii)
        units += std::string(1, ch) + '\0';
    if (terminated)
        units += std::string(2, '\0');
    char byte[4];
    for (size_t i = 0; i < units.size(); ++i) {
        std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(units[i]));
        hex += (i ? "," : "") + std::string(byte);
    }
    return hex;
}

// Sets or clears the immutable flag of a host folder: not even root may add files to it then.
bool SetImmutable(const std::string& folder, bool immutable)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return ok;
}

const char kMsiexec[] = "C:\\Windows\\System32\\msiexec.exe";
const char kTempFolder[] = "C:\\Users\\user\\AppData\\Local\\Temp\\";

// Removes the machine's link to the stand-in installer (never writing through it); the machine links
// it again only where nothing of that name is.
void ReplaceMsiexec(TestMachine& machine)
{
    std::error_code ec;
    fs::remove(machine.HostPath(kMsiexec), ec);
}

struct Expected {
    std::vector<Box> boxes;
    std::vector<std::string> calls;  // how each recorded installer command line begins: "/p " or "/i "
};

struct Case {
    const char* name;
    std::function<void(TestMachine&, Media&)> arrange;
    std::function<Expected(const Media&)> expected;
    // Further checks of what the run left behind.
    std::function<void(TestMachine&, const Media&)> check;
};

Expected NoProductEnd(const std::string& title)
{
    return {{NoProduct(title)}, {}};
}
Expected AppliedEnd(const std::string& title)
{
    return {{AlreadyApplied(title)}, {}};
}
Expected PatchRun(const std::string& title)
{
    return {{Question(title)}, {"/p "}};
}

// Install.dat with an empty title.
std::string UntitledSettings(const std::string& buildVer, const std::string& packageCode)
{
    return "[Install]\r\nTitle=\r\nBuildVer=" + buildVer + "\r\nPackageCode=" + packageCode + "\r\n";
}

const Case kCases[] = {
    {"GoodMediaPatches", [](TestMachine&, Media&) {}, [](const Media&) { return PatchRun(kTitle); }, nullptr},

    // patch.msp
    {"EmptyPatch", [](TestMachine&, Media& media) { WriteHostFile(media.Base() + "patch.msp", ""); },
     [](const Media&) { return NoProductEnd(kTitle); }, nullptr},
    {"TruncatedPatch",
     [](TestMachine&, Media& media) {
         const std::string bytes = FixtureBytes("patch64.msp");
         WriteHostFile(media.Base() + "patch.msp", bytes.substr(0, bytes.size() / 2));
     },
     [](const Media&) { return NoProductEnd(kTitle); }, nullptr},
    {"RandomBytesPatch",
     [](TestMachine&, Media& media) { WriteHostFile(media.Base() + "patch.msp", RandomBytes(8192, 7)); },
     [](const Media&) { return NoProductEnd(kTitle); }, nullptr},
    {"OrdinaryPackageAsPatch",
     [](TestMachine&, Media& media) { WriteHostFile(media.Base() + "patch.msp", FixtureBytes("product64.msi")); },
     [](const Media&) { return NoProductEnd(kTitle); }, nullptr},
    {"PatchIsAFolder",
     [](TestMachine&, Media& media) {
         fs::remove(media.Base() + "patch.msp");
         fs::create_directories(media.Base() + "patch.msp");
     },
     [](const Media&) { return NoProductEnd(kTitle); }, nullptr},
    {"PatchWithGarbledSummary",
     [](TestMachine&, Media& media) {
         WriteHostFile(media.Base() + "patch.msp", FixtureBytes("patch-badsummary.msp"));
     },
     [](const Media&) {
         return Expected{{kDatabaseFailure, NoProduct(kTitle)}, {}};
     },
     nullptr},

    // The prerequisite package: asked for, but no package the Installer can read.
    {"CorruptPrerequisite",
     [](TestMachine&, Media& media) {
         WriteHostFile(media.Base() + "Install.dat",
                       "[Install]\r\nTitle=Sample\r\nBuildVer=1.30.0\r\nInstIfc=TRUE\r\nPackageCode=" +
                           std::string(kPackageCode) + "\r\n");
         WriteHostFile(media.Base() + "IFC/ifcsvrr300_setup_1008_jp.msi", RandomBytes(4096, 11));
     },
     [](const Media&) {
         return Expected{{kIfcNotice, Question(kTitle)}, {"/i ", "/p "}};
     },
     nullptr},

    // Install.dat
    {"BinarySettings",
     [](TestMachine&, Media& media) { WriteHostFile(media.Base() + "Install.dat", RandomBytes(4096, 3)); },
     [](const Media&) { return NoProductEnd(kDefaultTitle); }, nullptr},
    {"SettingsWithAOneMebibyteLine",
     [](TestMachine&, Media& media) {
         WriteHostFile(media.Base() + "Install.dat", "[Install]\r\nTitle=" + std::string(1 << 20, 'T') +
                                                         "\r\nBuildVer=1.30.0\r\nPackageCode=" + kPackageCode + "\r\n");
     },
     // The value is cut to 2048 bytes.
     [](const Media&) { return PatchRun(std::string(2048, 'T')); }, nullptr},
    // An empty title is a title: every caption is the suffix alone and every text begins with nothing.
    {"EmptyTitle",
     [](TestMachine&, Media& media) {
         WriteHostFile(media.Base() + "Install.dat", UntitledSettings("1.30.0", kPackageCode));
     },
     [](const Media&) { return PatchRun(""); }, nullptr},
    {"EmptyTitleAndAnOlderBuild",
     [](TestMachine&, Media& media) {
         WriteHostFile(media.Base() + "Install.dat", UntitledSettings("1.29.0", kPackageCode));
     },
     [](const Media&) { return AppliedEnd(""); }, nullptr},
    {"EmptyTitleAndNoPackageListed",
     [](TestMachine&, Media& media) { WriteHostFile(media.Base() + "Install.dat", UntitledSettings("1.30.0", "")); },
     [](const Media&) { return NoProductEnd(""); }, nullptr},
    {"SettingsWithoutInstallSection",
     [](TestMachine&, Media& media) {
         WriteHostFile(media.Base() + "Install.dat",
                       "[Setup]\r\nTitle=Sample\r\nPackageCode=" + std::string(kPackageCode) + "\r\n");
     },
     [](const Media&) { return NoProductEnd(kDefaultTitle); }, nullptr},
    // The profile lookup knows no UTF-8 mark: it sticks to the first line, so the section is not found.
    {"Utf8SettingsWithByteOrderMark",
     [](TestMachine&, Media& media) {
         WriteHostFile(media.Base() + "Install.dat", "\xEF\xBB\xBF" + std::string(kSettings));
     },
     [](const Media&) { return NoProductEnd(kDefaultTitle); }, nullptr},
    {"Utf16Settings",
     [](TestMachine&, Media& media) {
         WriteHostFile(media.Base() + "Install.dat",
                       Utf16File(u8"[Install]\r\nTitle=サンプル\r\nBuildVer=1.30.0\r\nPackageCode=" +
                                 std::string(kPackageCode) + "\r\n"));
     },
     [](const Media&) { return PatchRun("サンプル"); }, nullptr},

    // Registry values
    {"PackageCodeOfTheWrongType",
     [](TestMachine&, Media& media) {
         media.ReplaceRegistry(ProductRegistration("\"PackageCode\"=hex(2):" + HexString(kPackageCode, true).substr(7),
                                                   "\"Version\"=dword:011e0000"));
     },
     [](const Media&) { return NoProductEnd(kTitle); }, nullptr},
    {"VersionOfTheWrongType",
     [](TestMachine&, Media& media) {
         media.ReplaceRegistry(ProductRegistration("\"PackageCode\"=\"" + std::string(kPackageCode) + "\"",
                                                   "\"Version\"=\"4294967295\""));
     },
     [](const Media&) { return PatchRun(kTitle); }, nullptr},
    {"PackageCodeWithoutTerminatingZero",
     [](TestMachine&, Media& media) {
         media.ReplaceRegistry(
             ProductRegistration("\"PackageCode\"=" + HexString(kPackageCode, false), "\"Version\"=dword:011e0000"));
     },
     [](const Media&) { return PatchRun(kTitle); }, nullptr},
    // The text ends at its first zero, whatever follows it.
    {"PackageCodeWithTextAfterItsZero",
     [](TestMachine&, Media& media) {
         media.ReplaceRegistry(ProductRegistration(
             "\"PackageCode\"=" + HexString(kPackageCode, true) + "," + HexString("junk", true).substr(7),
             "\"Version\"=dword:011e0000"));
     },
     [](const Media&) { return PatchRun(kTitle); }, nullptr},
    {"HugePackageCode",
     [](TestMachine&, Media& media) {
         media.ReplaceRegistry(ProductRegistration("\"PackageCode\"=\"" + std::string(1 << 20, 'A') + "\"",
                                                   "\"Version\"=dword:011e0000"));
     },
     [](const Media&) { return NoProductEnd(kTitle); }, nullptr},
    // The version is read into four bytes: two fill the low bytes only (0xFFFF, below BuildVer) and eight
    // cannot be read at all (no version). Either way the patch goes on.
    {"TwoByteVersion",
     [](TestMachine&, Media& media) {
         media.ReplaceRegistry(
             ProductRegistration("\"PackageCode\"=\"" + std::string(kPackageCode) + "\"", "\"Version\"=hex(4):ff,ff"));
     },
     [](const Media&) { return PatchRun(kTitle); }, nullptr},
    {"EightByteVersion",
     [](TestMachine&, Media& media) {
         media.ReplaceRegistry(ProductRegistration("\"PackageCode\"=\"" + std::string(kPackageCode) + "\"",
                                                   "\"Version\"=hex(4):ff,ff,ff,ff,ff,ff,ff,ff"));
     },
     [](const Media&) { return PatchRun(kTitle); }, nullptr},
    // An uninstall entry named by a very long product name is passed over; the entries after it count.
    {"VeryLongProductName",
     [](TestMachine&, Media& media) {
         media.AddRegistry(UninstallEntry(kView64, "!" + std::string(400, 'N'),
                                          "\"DisplayName\"=\"" + std::string(70000, 'N') + "\"\n"));
     },
     [](const Media&) { return PatchRun(kTitle); }, nullptr},
    {"ThousandsOfUninstallEntries",
     [](TestMachine&, Media& media) {
         std::string text;
         for (int i = 0; i < 5000; ++i)
             text += UninstallEntry(kView64, "{" + std::to_string(10000000 + i) + "-0000-0000-0000-000000000000}", "");
         media.AddRegistry(text);
     },
     [](const Media&) { return PatchRun(kTitle); }, nullptr},

    // The prerequisite is registered, but its cached package is gone: it counts as not installed.
    {"CachedPackageMissing",
     [](TestMachine&, Media& media) {
         WriteHostFile(media.Base() + "Install.dat",
                       "[Install]\r\nTitle=Sample\r\nBuildVer=1.30.0\r\nInstIfc=true\r\nPackageCode=" +
                           std::string(kPackageCode) + "\r\n");
         WriteHostFile(media.Base() + "IFC/ifcsvrr300_setup_1008_jp.msi", FixtureBytes("ifcsvrr300_setup_1008_jp.msi"));
         media.AddRegistry(ProductReg(kIfcPackedCode, "C:\\Windows\\Installer\\gone.msi"));
     },
     [](const Media&) {
         return Expected{{kIfcNotice, Question(kTitle)}, {"/i ", "/p "}};
     },
     [](TestMachine& machine, const Media&) {
         const std::vector<std::string> calls = machine.MsiexecCalls();
         ASSERT_FALSE(calls.empty());
         EXPECT_EQ(std::string::npos, calls[0].find("REINSTALL=ALL REINSTALLMODE=vemus")) << calls[0];
     }},

    // The machine
    {"TempFolderFullOfMatchingLogs",
     [](TestMachine& machine, Media&) {
         for (int i = 0; i < 12; ++i) {
             char name[64];
             std::snprintf(name, sizeof name, "Install_TALVERO_2020_0101_0000%02d.log", i);
             machine.WriteFile(kTempFolder + std::string(name), "old log");
         }
         machine.MakeDir(kTempFolder + std::string("Install_TALVERO_folder.log"));
         machine.WriteFile(kTempFolder + std::string("Install_OTHER_2020_0101_000000.log"), "x");
     },
     [](const Media&) { return PatchRun(kTitle); },
     [](TestMachine& machine, const Media&) {
         std::vector<std::string> logs;
         for (const std::string& name : machine.TempFolderEntries())
             if (name.rfind("Install_", 0) == 0)
                 logs.push_back(name);
         ASSERT_EQ(7u, logs.size());
         EXPECT_EQ("Install_OTHER_2020_0101_000000.log", logs[0]);
         EXPECT_EQ("Install_TALVERO_2020_0101_000008.log", logs[1]);
         EXPECT_EQ("Install_TALVERO_2020_0101_000011.log", logs[4]);
         EXPECT_EQ(0u, logs[5].rfind("Install_TALVERO_20", 0)) << "the run's own log";
         EXPECT_EQ("Install_TALVERO_folder.log", logs[6]);
     }},
    // The temp folder's path is still reported, but no copy can be made in it: the run has no settings.
    {"TempFolderMissing", [](TestMachine& machine, Media&) { fs::remove_all(machine.HostPath(kTempFolder)); },
     [](const Media&) { return NoProductEnd(kDefaultTitle); },
     [](TestMachine& machine, const Media&) { EXPECT_FALSE(fs::exists(machine.HostPath(kTempFolder))); }},
    {"MsiexecIsAFolder",
     [](TestMachine& machine, Media&) {
         ReplaceMsiexec(machine);
         machine.MakeDir(kMsiexec);
     },
     [](const Media&) {
         return Expected{{Question(kTitle), kInterrupted}, {}};
     },
     nullptr},
    {"MsiexecIsNoProgram",
     [](TestMachine& machine, Media&) {
         ReplaceMsiexec(machine);
         machine.WriteFile(kMsiexec, "not a program");
     },
     [](const Media&) {
         return Expected{{Question(kTitle), kInterrupted}, {}};
     },
     nullptr},
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class BadInputTest : public ::testing::TestWithParam<Case> {};

TEST_P(BadInputTest, GivesItsOutcomeAndLeavesTheMediaAlone)
{
    const Case& c = GetParam();
    TestMachine machine;
    Media media(machine);
    c.arrange(machine, media);
    media.Install();
    const std::string settingsBefore = ReadHostFile(media.Base() + "Install.dat");

    UpdateRun run;
    run.program = media.Program();
    run.answers = "yes";
    EXPECT_EQ(0, RunUpdate(machine.Root(), run));

    const Expected expected = c.expected(media);
    const std::vector<TranscriptRecord> transcript = machine.Transcript();
    ASSERT_EQ(expected.boxes.size(), transcript.size());
    for (size_t i = 0; i < transcript.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected.boxes[i].caption, transcript[i].caption);
        EXPECT_EQ(expected.boxes[i].text, transcript[i].text);
        EXPECT_EQ(expected.boxes[i].style, transcript[i].style);
    }
    const std::vector<std::string> calls = machine.MsiexecCalls();
    ASSERT_EQ(expected.calls.size(), calls.size());
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(0u, calls[i].rfind(expected.calls[i], 0)) << calls[i];

    EXPECT_EQ(settingsBefore, ReadHostFile(media.Base() + "Install.dat"));
    for (const std::string& name : machine.TempFolderEntries())
        EXPECT_NE(0u, name.rfind("tmp", 0)) << name;
    if (c.check)
        c.check(machine, media);
}

INSTANTIATE_TEST_SUITE_P(Media, BadInputTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The temp folder cannot take a new file: no settings copy, so no settings and no package codes.
TEST(BadMachineTest, ReadOnlyTempFolderEndsAtTheTargetCheck)
{
    TestMachine machine;
    Media media(machine);
    media.Install();
    const std::string temp = machine.HostPath(kTempFolder);
    fs::create_directories(temp);
    if (!SetImmutable(temp, true))
        GTEST_SKIP() << "this file system cannot make a folder read-only for root";
    UpdateRun run;
    run.program = media.Program();
    run.answers = "yes";
    const int exitCode = RunUpdate(machine.Root(), run);
    SetImmutable(temp, false);

    EXPECT_EQ(0, exitCode);
    const std::vector<TranscriptRecord> transcript = machine.Transcript();
    ASSERT_EQ(1u, transcript.size());
    EXPECT_EQ(NoProduct(kDefaultTitle).caption, transcript[0].caption);
    EXPECT_EQ(NoProduct(kDefaultTitle).text, transcript[0].text);
    EXPECT_TRUE(machine.MsiexecCalls().empty());
    EXPECT_TRUE(machine.TempFolderEntries().empty());
    EXPECT_EQ(kSettings, ReadHostFile(media.Base() + "Install.dat"));
}

// The launcher's own command line, quotes and Japanese text included, ends the installer's unchanged.
TEST(BadMachineTest, CommandLineTailReachesTheInstallerUnchanged)
{
    TestMachine machine;
    Media media(machine);
    media.Install();
    const std::string tail = "/norestart PROP=\"a \"\"b\" \"日本語 テキスト\" \\\"";
    UpdateRun run;
    run.program = media.Program();
    run.answers = "yes";
    int exitCode = -1;
    {
        // The raw text as a starter hands it over, which winsim's entry point takes as it is.
        ScopedEnv commandLine("WINSIM_CMDLINE", tail.c_str());
        exitCode = RunUpdate(machine.Root(), run);
    }

    EXPECT_EQ(0, exitCode);
    const std::vector<std::string> calls = machine.MsiexecCalls();
    ASSERT_EQ(1u, calls.size());
    const std::string ansiTail = " " + tail;
    ASSERT_GE(calls[0].size(), ansiTail.size());
    EXPECT_EQ(ansiTail, calls[0].substr(calls[0].size() - ansiTail.size()));
    for (const std::string& name : machine.TempFolderEntries())
        EXPECT_NE(0u, name.rfind("tmp", 0)) << name;
}

}  // namespace
