// The simulated machine's msiexec.exe: records how it was called, writes the log that /l*v names and
// ends with the exit code the test asks for (WINSIM_MSIEXEC_EXIT, default 0). It installs nothing.
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../src/cmdsplit.h"
#include "../src/json.h"
#include "../src/machine.h"

namespace {

// The raw command line after the program name: as the starter handed it over, else rebuilt from argv.
std::string RawCommandLine(int argc, char** argv) {
    if (const char* raw = std::getenv(winsim::kCommandLineVariable)) return raw;
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        const std::string arg = argv[i];
        line += arg.find_first_of(" \t") == std::string::npos ? arg : "\"" + arg + "\"";
    }
    return line;
}

// The Windows path given after /l*v (any letter case), or empty.
std::string LogPath(const std::vector<std::string>& args) {
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        const std::string& option = args[i];
        if ((option[0] == '/' || option[0] == '-') && strcasecmp(option.c_str() + 1, "l*v") == 0) return args[i + 1];
    }
    return std::string();
}

void WriteLog(const std::string& windowsPath, const std::string& commandLine, int exitCode) {
    const std::string hostPath = winsim::HostPath(windowsPath);
    if (hostPath.empty()) return;
    FILE* log = std::fopen(hostPath.c_str(), "wb");
    if (!log) return;
    std::fprintf(log, "Stand-in installer run\r\nCommand line: %s\r\nExit code: %d\r\n", commandLine.c_str(), exitCode);
    std::fclose(log);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string commandLine = RawCommandLine(argc, argv);
    const char* exitText = std::getenv("WINSIM_MSIEXEC_EXIT");
    const int exitCode = exitText ? std::atoi(exitText) : 0;

    winsim::AppendRecord(winsim::MachineFolder() + "/msiexec.jsonl",
                         "{\"cmdline\":" + winsim::JsonString(winsim::AnsiToUtf8(commandLine)) + "}");
    const std::string logPath = LogPath(winsim::SplitCommandLine(commandLine));
    if (!logPath.empty()) WriteLog(logPath, commandLine, exitCode);
    return exitCode;
}
