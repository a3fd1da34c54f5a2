// Whole runs of Update on copies of the demo machine: the prerequisite, the patch question and what
// follows either answer.
#include <gtest/gtest.h>

#include <winsim/win32.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RunUpdate.h"
#include "ScopedEnv.h"
#include "TestMachine.h"

namespace fs = std::filesystem;

namespace {

const char kTemp[] = "C:\\Users\\user\\AppData\\Local\\Temp\\";
const char kTitle[] = "TALVERO2017 Build2305 アップデートモジュール";

// Takes the quoted value that follows key out of an installer line, leaving placeholder in its place.
std::string CutQuoted(std::string& line, const std::string& key, const char* placeholder)
{
    const size_t start = line.find(key + "\"");
    if (start == std::string::npos)
        return std::string();
    const size_t first = start + key.size() + 1;
    const std::string value = line.substr(first, line.find('"', first) - first);
    line.replace(first, value.size(), placeholder);
    return value;
}

// A fresh copy of the demo machine for each test.
class DemoMachine : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(DEMO_MACHINE, m_machine.Root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    int Run(const std::string& answers, const std::vector<std::string>& args = {})
    {
        UpdateRun run;
        run.answers = answers;
        run.args = args;
        run.program = m_machine.HostPath("C:\\Media\\Update");
        return RunUpdate(m_machine.Root(), run);
    }

    TestMachine m_machine;
};

TEST_F(DemoMachine, PrerequisiteThenThePatchOnYes)
{
    {
        // Both lines are built within one second here.
        ScopedEnv clock("WINSIM_CLOCK", "2024-03-05 09:07:03");
        EXPECT_EQ(Run("ok,yes", {"/norestart"}), 0);
    }

    const std::vector<TranscriptRecord> boxes = m_machine.Transcript();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "IFCsvrR300 インストール");
    EXPECT_EQ(boxes[0].style, static_cast<unsigned>(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(boxes[1].caption, std::string(kTitle) + " インストール");
    EXPECT_EQ(boxes[1].style, static_cast<unsigned>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(boxes[1].answer, IDYES);

    std::vector<std::string> calls = m_machine.MsiexecCalls();
    ASSERT_EQ(calls.size(), 2u);
    const std::string ifcLog = CutQuoted(calls[0], " /l*v ", "<log>");
    const std::string patchLog = CutQuoted(calls[1], " /l*v ", "<log>");
    const std::string settings = CutQuoted(calls[0], " DATPATH=", "<copy>");
    EXPECT_EQ(CutQuoted(calls[1], " DATPATH=", "<copy>"), settings);
    EXPECT_EQ(calls[0],
              "/i \"C:\\Media\\64\\IFC\\ifcsvrr300_setup_1008_jp.msi\" /l*v \"<log>\" DATPATH=\"<copy>\""
              " /norestart");
    EXPECT_EQ(calls[1],
              "/p \"C:\\Media\\64\\patch.msp\" /l*v \"<log>\" REINSTALL=ALL REINSTALLMODE=vomus /qb+"
              " DATPATH=\"<copy>\" /norestart");

    // Both name the same log, which the installer wrote and which stays; the settings copy is gone.
    const std::string log = std::string(kTemp) + "Install_TALVERO_2024_0305_090703.log";
    EXPECT_EQ(ifcLog, log);
    EXPECT_EQ(patchLog, log);
    EXPECT_TRUE(fs::exists(m_machine.HostPath(log)));
    EXPECT_EQ(settings.rfind(std::string(kTemp) + "tmp", 0), 0u) << settings;
    EXPECT_FALSE(fs::exists(m_machine.HostPath(settings)));
}

TEST_F(DemoMachine, AnsweringNoInterruptsThenTidiesUp)
{
    for (const char* stamp : {"2020_0101_000001", "2020_0101_000002", "2020_0101_000003", "2020_0101_000004",
                              "2020_0101_000005", "2020_0101_000006", "2020_0101_000007"})
        m_machine.WriteFile(std::string(kTemp) + "Install_TALVERO_" + stamp + ".log", "old");

    EXPECT_EQ(Run("ok,no"), 0);

    const std::vector<TranscriptRecord> boxes = m_machine.Transcript();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].answer, IDNO);
    EXPECT_EQ(boxes[2].caption, "Update");
    EXPECT_EQ(boxes[2].text, "インストールが中断されました。");
    EXPECT_EQ(boxes[2].style, static_cast<unsigned>(MB_OK | MB_ICONWARNING));

    // Only the prerequisite ran.
    std::vector<std::string> calls = m_machine.MsiexecCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind("/i ", 0), 0u);
    const std::string ifcLog = CutQuoted(calls[0], " /l*v ", "<log>");

    // Pruned to five: the prerequisite's new log and the four newest old ones; the settings copy is gone.
    EXPECT_EQ(m_machine.TempFolderEntries(),
              (std::vector<std::string>{"Install_TALVERO_2020_0101_000004.log", "Install_TALVERO_2020_0101_000005.log",
                                        "Install_TALVERO_2020_0101_000006.log", "Install_TALVERO_2020_0101_000007.log",
                                        ifcLog.substr(ifcLog.rfind('\\') + 1)}));
}

}  // namespace
