// winsim internals: machine settings and per-process state beyond machine.h.
#pragma once

#include <cstdint>
#include <string>

#include <winsim/testing.h>  // TempFolder, BuildCommandLine

struct HINSTANCE__;

namespace winsim {

// A [machine] setting of machine.ini (UTF-8 text), or the fallback when absent.
std::string MachineSetting(const std::string& key, const std::string& fallback);
// Changes at every ResetMachine, so that state cached from the machine can tell it is stale.
unsigned MachineGeneration();

// The process's command line as Windows hands it over (ANSI), set by winsim's main().
void SetCommandLine(const std::string& ansiCommandLine);

}  // namespace winsim

namespace winsim {
// The instance handle that winsim's main() passes to WinMain: the program's own module.
inline HINSTANCE__* ProgramInstance() { return reinterpret_cast<HINSTANCE__*>(static_cast<std::uintptr_t>(0x400000)); }
}  // namespace winsim
