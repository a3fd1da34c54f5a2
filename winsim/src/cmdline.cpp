// The process's command line as one string, the way Windows hands it to a program.
#include "machine.h"
#include "machine_state.h"

#include <winsim/win32.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace winsim {
namespace {

std::unique_ptr<std::string>& Stored() {
    static std::unique_ptr<std::string> commandLine;
    return commandLine;
}

// One argument quoted so that the system's argument parser gives it back unchanged.
std::string QuoteArgument(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes double only where a quote follows them.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

// Without winsim's main() (a test program), the command line comes from the host's arguments.
std::string FromHost() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t start = 0;
    while (start < raw.size()) {
        size_t end = raw.find('\0', start);
        if (end == std::string::npos) end = raw.size();
        args.push_back(Utf8ToAnsi(raw.substr(start, end - start)));
        start = end + 1;
    }
    if (args.empty()) return "";
    std::vector<const char*> rest;
    for (size_t i = 1; i < args.size(); ++i) rest.push_back(args[i].c_str());
    return BuildCommandLine(args[0], rest.data(), static_cast<int>(rest.size()));
}

}  // namespace

std::string BuildCommandLine(const std::string& program, const char* const* args, int count) {
    // The program name follows the simpler rule of its own: quoted when it holds blanks.
    bool quote = program.empty() || program.find_first_of(" \t") != std::string::npos;
    std::string line = quote ? "\"" + program + "\"" : program;
    for (int i = 0; i < count; ++i) line += " " + QuoteArgument(args[i]);
    return line;
}

void SetCommandLine(const std::string& ansiCommandLine) {
    Stored() = std::make_unique<std::string>(ansiCommandLine);
}

}  // namespace winsim

extern "C" LPSTR WINAPI GetCommandLineA(void) {
    auto& stored = winsim::Stored();
    if (!stored) winsim::SetCommandLine(winsim::FromHost());
    return &(*stored)[0];
}
