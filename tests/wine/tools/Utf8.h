// Small text helpers shared by the Wine stage's tools: UTF-16 to UTF-8, JSON strings, files.
#pragma once

#include <windows.h>

#include <string>

// Converts in two passes: the first call, with no buffer, returns the byte count, and the second
// fills a string of exactly that size. Empty text returns early because a zero length makes
// WideCharToMultiByte fail. Passing an explicit length means no terminating zero is counted or
// written, so the result holds only the text's bytes.
inline std::string ToUtf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    int nBytes =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(nBytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &result[0], nBytes, nullptr, nullptr);
    return result;
}

// A JSON string literal of UTF-8 text.
inline std::string JsonString(const std::string& text)
{
    std::string result = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                result += "\\\"";
                break;
            case '\\':
                result += "\\\\";
                break;
            case '\n':
                result += "\\n";
                break;
            case '\r':
                result += "\\r";
                break;
            case '\t':
                result += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    wsprintfA(escaped, "\\u%04x", c);
                    result += escaped;
                } else {
                    result += static_cast<char>(c);
                }
        }
    }
    return result + "\"";
}

inline std::wstring EnvironmentValue(const wchar_t* name)
{
    wchar_t buffer[32768];
    // The buffer holds 32768 wide characters. A return of 0 (unset or empty) and a return of at
    // least the buffer size (too long) both give an empty string, so an unset variable and an
    // empty one look the same.
    DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
    return (n > 0 && n < 32768) ? std::wstring(buffer, n) : std::wstring();
}

// Writes bytes to a file, appending or replacing it; FALSE when the file cannot be written.
inline BOOL WriteFileBytes(const std::wstring& path, const std::string& bytes, BOOL bAppend)
{
    // Appending opens with FILE_APPEND_DATA and OPEN_ALWAYS, so writes go to the end and a missing
    // file is created; replacing uses CREATE_ALWAYS, which truncates. FILE_SHARE_READ lets others
    // read while the file is open.
    HANDLE hFile = CreateFileW(path.c_str(), bAppend ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               bAppend ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD nWritten = 0;
    // A short write counts as failure even when WriteFile itself succeeds.
    BOOL bOk = WriteFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &nWritten, nullptr) &&
               nWritten == bytes.size();
    CloseHandle(hFile);
    return bOk;
}
