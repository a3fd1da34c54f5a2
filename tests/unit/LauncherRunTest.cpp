// The start of the run: the installer guard, the installed edition and the base folder.
#include "InstallerRegistry.h"
#include "Messages.h"
#include "TestMachine.h"
#include "UpdateExeApp.h"

#include <gtest/gtest.h>

#include <string>

using namespace installer_test;

namespace {

const std::string kEntry64 = UninstallEntry(kView64, kEdition64Code);
const std::string kEntry32 = UninstallEntry(kView32, kEdition32Code);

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
    machine.AddReg(UninstallEntry(kView32, kEdition64Code) + UninstallEntry(kView64, kEdition32Code));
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
