// winsim hooks for tests that run in one process with a fresh machine per test.
#pragma once

#include <string>

namespace winsim {
// Reload the machine from WINSIM_MACHINE at the next call (registry, machine.ini, answers, atoms).
void ResetMachine();

// The button that a line typed at the terminal presses on a message box of this type (MB_* flags);
// 0 when the box refuses the line and asks again.
int TerminalAnswer(const std::string& line, unsigned int type);
}  // namespace winsim
