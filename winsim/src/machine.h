// winsim internals shared by the Win32 call implementations: the simulated machine.
#pragma once

#include <winsim/testing.h>  // ResetMachine, HostPath, WindowsPath, AnsiToUtf8, Utf8ToAnsi

#include <string>

namespace winsim {

// The machine folder (WINSIM_MACHINE or the default one), created and loaded on first use.
const std::string& MachineFolder();
// The machine's ANSI code page (machine.ini CodePage, default 932).
unsigned AnsiCodePage();
// Test-only switch: true when WINSIM_FAIL names this call.
bool CallFails(const char* name);

// Test-only: one line (the call and what it was asked for, ANSI) to the file that WINSIM_TRACE names.
void TraceCall(const char* call, const std::string& detail);

}  // namespace winsim
