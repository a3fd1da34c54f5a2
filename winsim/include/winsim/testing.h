// winsim hooks for tests that run in one process with a fresh machine per test.
#pragma once

namespace winsim {
// Reload the machine from WINSIM_MACHINE at the next call (registry, machine.ini, answers, atoms).
void ResetMachine();
}  // namespace winsim
