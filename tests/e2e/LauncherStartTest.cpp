// Runs of the built Update up to the end of its start: the guard, the edition, the settings copy.
#include "CallTrace.h"
#include "InstallerRegistry.h"
#include "RunUpdate.h"
#include "TestMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

using namespace installer_test;

namespace {

const char kSettingsText[] = "[Install]\r\nTitle=Other title\r\nBuildVer=1.2.3\r\n";

// Puts the program in C:\Media with Install.dat beside it in both edition folders; returns the program.
std::string PrepareMedia(TestMachine& machine)
{
    machine.WriteFile("C:\\Media\\64\\Install.dat", kSettingsText);
    machine.WriteFile("C:\\Media\\32\\Install.dat", kSettingsText);
    return PlaceUpdateCopy(machine.HostPath("C:\\Media"));
}

// Runs the program with winsim's call trace on; returns the registry, file, settings and package calls made.
std::vector<std::string> TracedRun(TestMachine& machine, const std::string& program)
{
    const CallTrace trace(machine);
    EXPECT_EQ(0, RunUpdate(machine.Root(), UpdateRun{{}, "", program}));
    return trace.Calls();
}

TEST(LauncherStartTest, InstallerAtomComesBeforeAnyRegistryFileOrSettingsAccess)
{
    TestMachine machine;
    const std::string program = PrepareMedia(machine);
    machine.AddReg(UninstallEntry(kView64, kEdition64Code));
    machine.SetConfig("Atoms", UPDATE_INSTALLER_ATOM);
    EXPECT_EQ(std::vector<std::string>{}, TracedRun(machine, program));
}

TEST(LauncherStartTest, BothEditionsInstalledTheSixtyFourBitLookupAloneIsMade)
{
    TestMachine machine;
    const std::string program = PrepareMedia(machine);
    machine.AddReg(UninstallEntry(kView64, kEdition64Code) + UninstallEntry(kView32, kEdition32Code));
    std::vector<std::string> uninstallOpens;
    bool bCopiedFrom64 = false;
    for (const std::string& call : TracedRun(machine, program)) {
        if (call.find(UninstallKey(kView64)) != std::string::npos)
            uninstallOpens.push_back(call);
        bCopiedFrom64 |= call == "CopyFileA C:\\Media\\64\\Install.dat";
    }
    // KEY_READ | KEY_WOW64_64KEY; the 32-bit view (KEY_WOW64_32KEY) is never asked for.
    EXPECT_EQ(std::vector<std::string>{"RegOpenKeyExA " + UninstallKey(kView64) + " " + std::to_string(0x20119)},
              uninstallOpens);
    EXPECT_TRUE(bCopiedFrom64);
}

// "ソ" is 0x83 0x5C in code page 932: its second byte must not be taken for the folder's end.
TEST(LauncherStartTest, ProgramFolderWithATrailByteBackslashStaysWhole)
{
    TestMachine machine;
    machine.AddReg(UninstallEntry(kView64, kEdition64Code));
    machine.WriteFile("C:\\Media\\ソ\\64\\Install.dat", kSettingsText);
    // The file name holds one too, after the last real backslash, where a byte-wise search would stop.
    const std::string hostProgram = machine.HostPath("C:\\Media\\ソ\\Updateソ");
    const size_t nSlash = hostProgram.rfind('/');
    const std::string program = PlaceUpdateCopy(hostProgram.substr(0, nSlash), hostProgram.substr(nSlash + 1));
    const std::vector<std::string> calls = TracedRun(machine, program);
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "CopyFileA C:\\Media\\ソ\\64\\Install.dat"));
    const std::vector<TranscriptRecord> boxes = machine.Transcript();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Other title インストール", boxes[0].caption);
}

TEST(LauncherStartTest, InstallerAtomEndsTheRunSilently)
{
    TestMachine machine;
    const std::string program = PrepareMedia(machine);
    machine.SetConfig("Atoms", std::string("Other|") + UPDATE_INSTALLER_ATOM);
    for (const std::string& reg : {std::string(), UninstallEntry(kView64, kEdition64Code)}) {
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
    machine.AddReg(UninstallEntry(kView32, kEdition64Code) + UninstallEntry(kView64, kEdition32Code));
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
    for (const std::string& reg : {UninstallEntry(kView64, kEdition64Code), UninstallEntry(kView32, kEdition32Code)}) {
        TestMachine fresh;
        const std::string copy = PrepareMedia(fresh);
        fresh.AddReg(reg);
        EXPECT_EQ(0, RunUpdate(fresh.Root(), UpdateRun{{"/passive", "a b"}, "", copy}));
        const std::vector<TranscriptRecord> boxes = fresh.Transcript();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ("Other title インストール", boxes[0].caption);
        EXPECT_EQ("アップデート対象の製品が存在しません。\n\nセットアップを終了します。\n", boxes[0].text);
        EXPECT_TRUE(fresh.TempFolderEntries().empty());
        EXPECT_EQ(kSettingsText, ReadHostFile(fresh.HostPath("C:\\Media\\64\\Install.dat")));
        EXPECT_EQ(kSettingsText, ReadHostFile(fresh.HostPath("C:\\Media\\32\\Install.dat")));
    }
}

}  // namespace
