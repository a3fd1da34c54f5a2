// The machine's stand-in msiexec.exe: what it records, the log it writes and how it ends.
#include <gtest/gtest.h>

#include <winsim/win32.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MachineRecords.h"
#include "ScopedEnv.h"
#include "TestMachine.h"

namespace fs = std::filesystem;

namespace {

class MsiexecTest : public ::testing::Test {
protected:
    // Runs it the way the launcher does and waits.
    void Run(const char* parameters)
    {
        SHELLEXECUTEINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpFile = "C:\\Windows\\System32\\msiexec.exe";
        info.lpParameters = parameters;
        ASSERT_TRUE(ShellExecuteExA(&info));
        WaitForSingleObject(info.hProcess, INFINITE);
        CloseHandle(info.hProcess);
    }
    // Runs the program file directly, with host arguments, and gives its exit status.
    int RunDirectly(const char* arg)
    {
        PathFileExistsA("C:\\");  // loads the machine, which links the program in
        const std::string program = m_machine.HostPath("C:\\Windows\\System32\\msiexec.exe");
        const pid_t pid = fork();
        if (pid == 0) {
            unsetenv("WINSIM_CMDLINE");
            execl(program.c_str(), program.c_str(), "/i", arg, static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TestMachine m_machine;
};

TEST_F(MsiexecTest, WritesTheLogThatTheCommandLineNames)
{
    m_machine.MakeDir("C:\\Logs\\a b");
    m_machine.MakeDir("C:\\ログ");
    struct Case {
        const char* parameters;
        const char* log;
    } cases[] = {
        {"/p \"C:\\x\\patch.msp\" /l*v \"C:\\Logs\\a b\\one.log\" /qb+", "C:\\Logs\\a b\\one.log"},
        {"/i C:\\x\\a.msi /L*V C:\\logs\\two.log", "C:\\Logs\\two.log"},
        // A name whose last character's second byte is 0x5C, right before the closing quote.
        {"/p x.msp  /l*v \"C:\\ログ\\表\"", "C:\\ログ\\表"},
    };
    for (const Case& c : cases) {
        Run(c.parameters);
        std::ifstream in(m_machine.HostPath(c.log), std::ios::binary);
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(log.find(c.parameters), std::string::npos) << c.log;
    }
}

TEST_F(MsiexecTest, RecordsEveryCallAsUtf8)
{
    Run("/p \"C:\\ログ\\patch.msp\"");
    Run("/x\t\"quote\\\"d\"");
    Run(nullptr);
    EXPECT_EQ(m_machine.MsiexecCalls(),
              (std::vector<std::string>{"/p \"C:\\ログ\\patch.msp\"", "/x\t\"quote\\\"d\"", ""}));
    // Kept as UTF-8 in the machine.
    EXPECT_EQ(ReadRecordLines(m_machine.Root(), "msiexec.jsonl")[0],
              u8"{\"cmdline\":\"/p \\\"C:\\\\ログ\\\\patch.msp\\\"\"}");
    // No log switch, no log.
    EXPECT_FALSE(fs::exists(m_machine.HostPath("C:\\Logs")));
}

TEST_F(MsiexecTest, EndsWithTheExitCodeAskedFor)
{
    EXPECT_EQ(RunDirectly("a.msi"), 0);
    ScopedEnv exitCode("WINSIM_MSIEXEC_EXIT", "3");
    EXPECT_EQ(RunDirectly("b c.msi"), 3);
    // Started without a handed-over command line, it rebuilds one from its arguments.
    EXPECT_EQ(m_machine.MsiexecCalls(), (std::vector<std::string>{"/i a.msi", "/i \"b c.msi\""}));
}

}  // namespace
