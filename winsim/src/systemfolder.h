// The machine's system folder and the stand-in programs it holds.
#pragma once

#include <string>

namespace winsim {

// C:\Windows\System32, as the shell names it: no closing backslash.
constexpr const char* kSystemFolder = "C:\\Windows\\System32";

// Links the stand-in programs into a machine's system folder (msiexec.exe to the built stand-in
// installer), creating the folders it needs. A program file that the machine holds itself is kept; a
// link left by another build is renewed. Called when a machine is loaded.
void LinkSystemPrograms(const std::string& machineFolder);

}  // namespace winsim
