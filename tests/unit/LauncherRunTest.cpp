// The start of the run: the installer guard, the installed edition and the base folder.
#include "Messages.h"
#include "TestMachine.h"
#include "UpdateExeApp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char kCode64[] = "{3C71A0E4-5B2F-4D86-9E13-A7C4F2B96D05}";
const char kCode32[] = "{8F2D6B19-E40A-47C3-B5D8-1E9A3C70F624}";

// An uninstall entry in the 64-bit view (SOFTWARE) or the 32-bit one (SOFTWARE\WOW6432Node).
std::string Entry(const std::string& software, const char* pszCode)
{
    return "[HKEY_LOCAL_MACHINE\\" + software + "\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + pszCode +
           "]\n\"DisplayName\"=\"x\"\n\n";
}

const std::string kEntry64 = Entry("SOFTWARE", kCode64);
const std::string kEntry32 = Entry("SOFTWARE\\WOW6432Node", kCode32);

// The folder of this test program, as the run finds its own.
CString ProgramFolder()
{
    char szPath[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, szPath, MAX_PATH);
    const CString strPath(szPath);
    return strPath.Left(strPath.ReverseFind('\\') + 1);
}

TEST(LauncherRunTest, InstalledEditionChoosesTheBaseFolder)
{
    const struct {
        std::string reg;
        BOOL b64Bit;
        const char* subfolder;
    } cases[] = {
        {kEntry64 + kEntry32, TRUE, "64\\"},
        {kEntry64, TRUE, "64\\"},
        {kEntry32, FALSE, "32\\"},
    };
    for (const auto& c : cases) {
        TestMachine machine;
        machine.AddReg(c.reg);
        CUpdateExeApp app;
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(c.b64Bit, app.m_b64Bit) << c.subfolder;
        EXPECT_EQ(ProgramFolder() + c.subfolder, app.m_strBaseDir);
        EXPECT_EQ(kDefaultTitle, app.m_strTitle);  // no Install.dat beside this program
        // Nor a patch: the run ends with the warning that nothing fits.
        const std::vector<TranscriptRecord> boxes = machine.Transcript();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_STREQ(GetMessageCaption(kDefaultTitle), boxes[0].caption.c_str());
        EXPECT_STREQ(kNoProductText, boxes[0].text.c_str());
    }
}

TEST(LauncherRunTest, NoEditionInstalledWarnsUnderTheDefaultTitle)
{
    TestMachine machine;
    // Each edition's code only in the other edition's view.
    machine.AddReg(Entry("SOFTWARE\\WOW6432Node", kCode64) + Entry("SOFTWARE", kCode32));
    CUpdateExeApp app;
    EXPECT_FALSE(app.InitInstance());
    const std::vector<TranscriptRecord> boxes = machine.Transcript();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("TALVERO2017 Build2305 アップデートモジュール インストール", boxes[0].caption);
    EXPECT_EQ("アップデート対象の製品が存在しません。\n\nセットアップを終了します。\n", boxes[0].text);
    EXPECT_EQ(MB_OK | MB_ICONWARNING, boxes[0].style);
    EXPECT_TRUE(app.m_strBaseDir.IsEmpty());
}

TEST(LauncherRunTest, InstallerAtomEndsTheRunBeforeAnythingElse)
{
    TestMachine machine;
    machine.SetConfig("Atoms", UPDATE_INSTALLER_ATOM);
    CUpdateExeApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(machine.Transcript().empty());  // not even the warning that no edition is installed
    EXPECT_TRUE(app.m_strBaseDir.IsEmpty());
    EXPECT_TRUE(app.m_strTitle.IsEmpty());
}

}  // namespace
