// winsim internals: text conversions and the case-insensitive comparison Windows applies to names.
#pragma once

#include <string>
#include <vector>

#include <winsim/testing.h>  // Utf8ToUtf16, Utf16ToUtf8

namespace winsim {

// UTF-16LE bytes (as the registry stores strings) to and from the ANSI code page; to and from UTF-8 in
// testing.h. Characters the code page cannot hold become '?', as the system's default character.
std::string Utf16ToAnsi(const std::string& utf16);
std::string AnsiToUtf16(const std::string& ansi);

// UTF-8 text with every character upper-cased: the key under which Windows compares and orders
// names (registry keys, file names, atoms, profile sections) without case.
std::string FoldCase(const std::string& utf8);
bool EqualNoCase(const std::string& utf8a, const std::string& utf8b);

// Pieces of text between any of the separators, empty ones included.
std::vector<std::string> SplitText(const std::string& text, const char* separators);

// UTF-8 decoding into code points (malformed bytes each become U+FFFD).
std::u32string DecodeUtf8(const std::string& utf8);
std::string EncodeUtf8(const std::u32string& text);

}  // namespace winsim
