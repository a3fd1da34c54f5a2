// Command lines as Windows programs receive them: one raw text, split into arguments by the C run time.
#pragma once

#include <string>
#include <vector>

namespace winsim {

// The environment variable that hands a started program its raw command line (after the program name).
constexpr const char* kCommandLineVariable = "WINSIM_CMDLINE";

// Splits a raw command line as the Windows C run time does: blanks and tabs separate arguments
// outside double quotes; 2n backslashes before a quote give n backslashes and the quote delimits,
// 2n+1 give n and a literal quote; two quotes inside a quoted part give one literal quote. A
// double-byte character of the ANSI code page counts whole (its second byte may be 0x5C).
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

}  // namespace winsim
