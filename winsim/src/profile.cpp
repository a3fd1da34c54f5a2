// GetPrivateProfileStringA: a key's value from a section of an INI file.
#include "machine.h"
#include "text.h"

#include <winsim/win32.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace winsim {
namespace {

// hasValue separates "key=" (present with an empty value) from a line "key" that has no '='.
struct ProfileKey {
    std::string name;  // UTF-8
    std::string value;
    bool hasValue = false;
};

struct ProfileSection {
    std::string name;
    std::vector<ProfileKey> keys;
};

// Only spaces and tabs are stripped. An all-blank string becomes empty.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The file as UTF-8 text: bytes in the ANSI code page, or UTF-16LE after its byte-order mark.
bool ReadProfile(const std::string& windowsPath, std::string& text) {
    std::string host = HostPath(windowsPath);
    std::ifstream in(host, std::ios::binary);
    if (host.empty() || !in) return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only the UTF-16LE byte-order mark FF FE is detected. Any other content is converted from the
    // ANSI code page.
    text = bytes.compare(0, 2, "\xFF\xFE") == 0 ? Utf16ToUtf8(bytes.substr(2)) : AnsiToUtf8(bytes);
    return true;
}

std::vector<ProfileSection> Parse(const std::string& text) {
    std::vector<ProfileSection> sections;
    size_t start = 0;
    while (start < text.size()) {
        // A CR or an LF ends a line, so CRLF leaves an empty line that is skipped below.
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        // A line is a comment only when ';' is its first character after trimming.
        if (line.empty() || line[0] == ';') continue;
        size_t close = line.rfind(']');
        // The name runs to the last ']'. "[ Setup ] x" gives "Setup", and "[a]b]" gives "a]b".
        if (line[0] == '[' && close != std::string::npos) {
            sections.push_back(ProfileSection{Trim(line.substr(1, close - 1)), {}});
            continue;
        }
        // Lines before the first section header are ignored.
        if (sections.empty()) continue;
        ProfileKey key;
        size_t eq = line.find('=');
        // A line without '=' becomes a key whose whole text is the name.
        key.name = Trim(line.substr(0, eq));
        if (eq != std::string::npos) {
            key.hasValue = true;
            key.value = Trim(line.substr(eq + 1));
            // One pair of matching quotes around the value is not part of it.
            if (key.value.size() >= 2 && (key.value[0] == '"' || key.value[0] == '\'') &&
                key.value.back() == key.value[0])
                key.value = key.value.substr(1, key.value.size() - 2);
        }
        // Duplicate sections and keys are all kept. Lookups take the first match.
        sections.back().keys.push_back(key);
    }
    return sections;
}

// The first section of that name decides, and within it the first key of that name.
const ProfileSection* FindSection(const std::vector<ProfileSection>& sections, const std::string& name) {
    // EqualNoCase compares section names without case. Keys are compared through FoldCase in
    // GetPrivateProfileStringA.
    for (const auto& section : sections)
        if (EqualNoCase(section.name, name)) return &section;
    return nullptr;
}

// A list of names, each zero-terminated, then a final zero; cut lists end in two zeros.
DWORD CopyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
    std::string list;
    for (const auto& name : names) list += Utf8ToAnsi(name) + '\0';
    // A buffer of one byte gets only a zero and 0 is returned. Size 0 never gets here, because the
    // caller returns first.
    if (size < 2) {
        if (size == 1) buffer[0] = '\0';
        return 0;
    }
    // The list already ends each name with a zero, so one more zero closes it. The returned count
    // leaves that final zero out.
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return static_cast<DWORD>(list.size());
    }
    // Truncation can cut a name. For {"A", "BC"} the list "A\0BC\0" has 5 bytes; with size 4,
    // "A\0" is copied, then two zeros, and 2 is returned.
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

}  // namespace
}  // namespace winsim

using namespace winsim;

extern "C" DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                                 LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
    TraceCall("GetPrivateProfileStringA", std::string(lpKeyName ? lpKeyName : "") + " " + (lpFileName ? lpFileName : ""));
    // Returns before the file is read, so nothing is written and the last error is left alone.
    if (!lpReturnedString || nSize == 0) return 0;
    std::string text;
    std::string path = lpFileName ? lpFileName : "";
    // A bare file name lives in the Windows folder.
    if (path.find_first_of("\\/") == std::string::npos) path = "C:\\Windows\\" + path;
    bool found = ReadProfile(path, text);
    // A missing file still gives the default, or an empty list, with the last error set to
    // ERROR_FILE_NOT_FOUND.
    if (!found) SetLastError(ERROR_FILE_NOT_FOUND);
    std::vector<ProfileSection> sections = found ? Parse(text) : std::vector<ProfileSection>();

    // A null section lists section names. A null key with a section lists that section's key
    // names, or gives an empty list when the section is missing.
    if (!lpAppName || !lpKeyName) {
        std::vector<std::string> names;
        if (!lpAppName) {
            for (const auto& section : sections) names.push_back(section.name);
        } else if (const ProfileSection* section = FindSection(sections, AnsiToUtf8(lpAppName))) {
            for (const auto& key : section->keys) names.push_back(key.name);
        }
        return CopyList(names, lpReturnedString, nSize);
    }

    std::string value;
    bool have = false;
    if (const ProfileSection* section = FindSection(sections, AnsiToUtf8(lpAppName))) {
        std::string wanted = FoldCase(AnsiToUtf8(lpKeyName));
        for (const auto& key : section->keys) {
            if (FoldCase(key.name) != wanted) continue;
            // The first key with a matching name decides. If it has no '=', the default is used
            // even when a later duplicate has a value.
            have = key.hasValue;
            value = Utf8ToAnsi(key.value);
            break;
        }
    }
    if (!have) {
        // The default loses its trailing blanks.
        value = lpDefault ? lpDefault : "";
        // find_last_not_of returns npos for an all-blank default, and npos + 1 is 0, so the whole
        // string is erased. "abc  " becomes "abc" and "   " becomes "".
        value.erase(value.find_last_not_of(' ') + 1);
    }
    // A value too long for the buffer is cut to nSize - 1 characters. For "hello" with nSize 4,
    // "hel" is written and 3 is returned.
    DWORD length = static_cast<DWORD>(value.size()) < nSize ? static_cast<DWORD>(value.size()) : nSize - 1;
    std::memcpy(lpReturnedString, value.data(), length);
    lpReturnedString[length] = '\0';
    return length;
}
