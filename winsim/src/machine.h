// winsim internals shared by the Win32 call implementations: the simulated machine.
#pragma once

#include <string>

namespace winsim {

// The machine folder (WINSIM_MACHINE or the default one), created and loaded on first use.
const std::string& MachineFolder();
// The machine's ANSI code page (machine.ini CodePage, default 932).
unsigned AnsiCodePage();
// Test-only switch: true when WINSIM_FAIL names this call.
bool CallFails(const char* name);

// Text between the machine's ANSI code page and UTF-8 (the host's names, the transcript).
std::string AnsiToUtf8(const std::string& ansi);
std::string Utf8ToAnsi(const std::string& utf8);

// A Windows path (ANSI) to the host path it maps to: C:\ in drive_c/, Z:\ the host root. Components
// are matched case-insensitively against what exists; a missing tail is mapped by name. Empty when
// the path cannot be mapped (relative, another drive, invalid characters).
std::string HostPath(const std::string& windowsPath);
// A host path to its Windows form (ANSI): drive_c/... as C:\..., anything else as Z:\...
std::string WindowsPath(const std::string& hostPath);

// Test-only: one line (the call and what it was asked for, ANSI) to the file that WINSIM_TRACE names.
void TraceCall(const char* call, const std::string& detail);

// Forget the loaded machine (registry, settings, scripted answers) so the next call loads it anew.
void ResetMachine();

}  // namespace winsim
