// The machine's stand-in msiexec.exe: what it records, the log it writes and how it ends.
#include <gtest/gtest.h>

#include <winsim/win32.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "FreshMachine.h"

namespace fs = std::filesystem;

namespace {

class MsiexecTest : public FreshMachine {
protected:
    void TearDown() override {
        unsetenv("WINSIM_MSIEXEC_EXIT");
        FreshMachine::TearDown();
    }

    // Runs it the way the launcher does and waits.
    void Run(const char* parameters) {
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
    int RunDirectly(const char* arg) {
        PathFileExistsA("C:\\");  // loads the machine, which links the program in
        const std::string program = m_folder + "/drive_c/Windows/System32/msiexec.exe";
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
};

TEST_F(MsiexecTest, WritesTheLogThatTheCommandLineNames) {
    fs::create_directories(m_folder + "/drive_c/Logs/a b");
    fs::create_directories(m_folder + u8"/drive_c/ログ");
    struct Case {
        const char* parameters;
        const char* log;  // in the machine folder (host names are UTF-8)
    } cases[] = {
        {"/p \"C:\\x\\patch.msp\" /l*v \"C:\\Logs\\a b\\one.log\" /qb+", "drive_c/Logs/a b/one.log"},
        {"/i C:\\x\\a.msi /L*V C:\\logs\\two.log", "drive_c/Logs/two.log"},
        // A name whose last character's second byte is 0x5C, right before the closing quote.
        {"/p x.msp  /l*v \"C:\\ログ\\表\"", u8"drive_c/ログ/表"},
    };
    for (const Case& c : cases) {
        Run(c.parameters);
        const std::string log = ReadFile(c.log);
        EXPECT_NE(log.find(c.parameters), std::string::npos) << c.log;
    }
}

TEST_F(MsiexecTest, RecordsEveryCallAsUtf8) {
    Run("/p \"C:\\ログ\\patch.msp\"");
    Run("/x\t\"quote\\\"d\"");
    Run(nullptr);
    EXPECT_EQ(RecordedCalls(),
              u8"{\"cmdline\":\"/p \\\"C:\\\\ログ\\\\patch.msp\\\"\"}\n"
              "{\"cmdline\":\"/x\\t\\\"quote\\\\\\\"d\\\"\"}\n"
              "{\"cmdline\":\"\"}\n");
    // No log switch, no log.
    EXPECT_FALSE(fs::exists(m_folder + "/drive_c/Logs"));
}

TEST_F(MsiexecTest, EndsWithTheExitCodeAskedFor) {
    EXPECT_EQ(RunDirectly("a.msi"), 0);
    setenv("WINSIM_MSIEXEC_EXIT", "3", 1);
    EXPECT_EQ(RunDirectly("b c.msi"), 3);
    // Started without a handed-over command line, it rebuilds one from its arguments.
    EXPECT_EQ(RecordedCalls(), "{\"cmdline\":\"/i a.msi\"}\n{\"cmdline\":\"/i \\\"b c.msi\\\"\"}\n");
}

}  // namespace
