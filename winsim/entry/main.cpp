// main() of a program built on winsim: hands the process's command line over as Windows does
// and runs WinMain.
#include "../src/cmdsplit.h"
#include "../src/machine.h"
#include "../src/machine_state.h"

#include <winsim/win32.h>

#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    std::string program = winsim::Utf8ToAnsi(argc > 0 ? argv[0] : "");
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(winsim::Utf8ToAnsi(argv[i]));
    std::vector<const char*> pointers;
    for (const std::string& arg : args) pointers.push_back(arg.c_str());
    std::string commandLine = winsim::BuildCommandLine(program, pointers.data(), static_cast<int>(pointers.size()));
    // A program started through the shell gets the raw text its starter gave, not a re-quoting.
    if (const char* raw = std::getenv(winsim::kCommandLineVariable))
        commandLine = winsim::BuildCommandLine(program, nullptr, 0) + (*raw ? " " + std::string(raw) : "");
    winsim::SetCommandLine(commandLine);

    // WinMain gets what follows the program name and the blanks after it.
    LPSTR line = GetCommandLineA();
    LPSTR rest = line;
    bool quoted = *rest == '"';
    rest += quoted ? 1 : 0;
    while (*rest && (quoted ? *rest != '"' : (*rest != ' ' && *rest != '\t'))) ++rest;
    if (quoted && *rest == '"') ++rest;
    while (*rest == ' ' || *rest == '\t') ++rest;
    return WinMain(winsim::ProgramInstance(), nullptr, rest, SW_SHOWDEFAULT);
}
