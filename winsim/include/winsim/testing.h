// winsim's own functions that tests call besides the Win32 ones: hooks for tests that run in one process
// with a fresh machine per test, the machine's path mapping and its text conversions.
#pragma once

#include <string>

namespace winsim {
// Reload the machine from WINSIM_MACHINE at the next call (registry, machine.ini, answers, atoms).
void ResetMachine();

// The button that a line typed at the terminal presses on a message box of this type (MB_* flags);
// 0 when the box refuses the line and asks again.
int TerminalAnswer(const std::string& line, unsigned int type);

// A Windows path (ANSI) to the host path it maps to: C:\ in drive_c/, Z:\ the host root. Components
// are matched case-insensitively against what exists; a missing tail is mapped by name. Empty when
// the path cannot be mapped (relative, another drive, invalid characters).
std::string HostPath(const std::string& windowsPath);
// A host path to its Windows form (ANSI): drive_c/... as C:\..., anything else as Z:\...
std::string WindowsPath(const std::string& hostPath);
// The user's temp folder: machine.ini TempFolder, else C:\Users\<UserName>\AppData\Local\Temp\ (ANSI,
// trailing backslash).
std::string TempFolder();

// Text between the machine's ANSI code page and UTF-8 (the host's names, the transcript). Characters the
// code page cannot hold become '?', as the system's default character.
std::string AnsiToUtf8(const std::string& ansi);
std::string Utf8ToAnsi(const std::string& utf8);
// UTF-16LE bytes (as the registry stores strings) to and from UTF-8.
std::string Utf8ToUtf16(const std::string& utf8);
std::string Utf16ToUtf8(const std::string& utf16);

// Program name and arguments (ANSI) joined the way the system's argument parser splits them back.
std::string BuildCommandLine(const std::string& program, const char* const* args, int count);
}  // namespace winsim
