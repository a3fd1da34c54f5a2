// Runs of the built Update up to the end of its start: the guard, the edition, the settings copy.
#include "RunUpdate.h"
#include "TestMachine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

const char CODE_64[] = "{3C71A0E4-5B2F-4D86-9E13-A7C4F2B96D05}";
const char CODE_32[] = "{8F2D6B19-E40A-47C3-B5D8-1E9A3C70F624}";
const char SETTINGS_TEXT[] = "[Install]\r\nTitle=Other title\r\nBuildVer=1.2.3\r\n";

std::string Entry(const std::string& software, const char* pszCode)
{
    return "[HKEY_LOCAL_MACHINE\\" + software + "\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + pszCode +
           "]\n\"DisplayName\"=\"x\"\n\n";
}

std::string ReadHostFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Puts the program in C:\Media with Install.dat beside it in both edition folders; returns the program.
std::string PrepareMedia(TestMachine& machine)
{
    machine.WriteFile("C:\\Media\\64\\Install.dat", SETTINGS_TEXT);
    machine.WriteFile("C:\\Media\\32\\Install.dat", SETTINGS_TEXT);
    return PlaceUpdateCopy(machine.HostPath("C:\\Media"));
}

TEST(LauncherStartTest, InstallerAtomEndsTheRunSilently)
{
    TestMachine machine;
    const std::string program = PrepareMedia(machine);
    machine.SetConfig("Atoms", std::string("Other|") + UPDATE_INSTALLER_ATOM);
    for (const std::string& reg : {std::string(), Entry("SOFTWARE", CODE_64)}) {
        if (!reg.empty())
            machine.AddReg(reg);
        EXPECT_EQ(0, RunUpdate(machine.Root(), UpdateRun{{}, "", program}));
        EXPECT_TRUE(machine.Transcript().empty());
        EXPECT_TRUE(machine.TempFolderEntries().empty());
    }
}

TEST(LauncherStartTest, NoEditionInstalledWarnsWhateverTheSettingsSay)
{
    TestMachine machine;
    const std::string program = PrepareMedia(machine);
    machine.AddReg(Entry("SOFTWARE\\WOW6432Node", CODE_64) + Entry("SOFTWARE", CODE_32));
    EXPECT_EQ(0, RunUpdate(machine.Root(), UpdateRun{{}, "", program}));
    const std::vector<TranscriptRecord> boxes = machine.Transcript();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("TALVERO2017 Build2305 アップデートモジュール インストール", boxes[0].caption);
    EXPECT_EQ("アップデート対象の製品が存在しません。\n\nセットアップを終了します。\n", boxes[0].text);
    EXPECT_EQ(0x30u, boxes[0].style);
    EXPECT_TRUE(machine.TempFolderEntries().empty());
}

// No patch.msp in the media: the run reads its title from the copy, then finds nothing to update.
TEST(LauncherStartTest, InstalledEditionWithoutPatchLeavesNoCopyBehind)
{
    for (const std::string& reg : {Entry("SOFTWARE", CODE_64), Entry("SOFTWARE\\WOW6432Node", CODE_32)}) {
        TestMachine fresh;
        const std::string copy = PrepareMedia(fresh);
        fresh.AddReg(reg);
        EXPECT_EQ(0, RunUpdate(fresh.Root(), UpdateRun{{"/passive", "a b"}, "", copy}));
        const std::vector<TranscriptRecord> boxes = fresh.Transcript();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ("Other title インストール", boxes[0].caption);
        EXPECT_EQ("アップデート対象の製品が存在しません。\n\nセットアップを終了します。\n", boxes[0].text);
        EXPECT_TRUE(fresh.TempFolderEntries().empty());
        EXPECT_EQ(SETTINGS_TEXT, ReadHostFile(fresh.HostPath("C:\\Media\\64\\Install.dat")));
        EXPECT_EQ(SETTINGS_TEXT, ReadHostFile(fresh.HostPath("C:\\Media\\32\\Install.dat")));
    }
}

}  // namespace
