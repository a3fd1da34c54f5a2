// The settings file Install.dat (read through a temporary copy) and the text helpers it needs.
#pragma once

#include "Afx.h"

#include <vector>

// Reads keys of one section of an INI file; a key is absent when the lookup yields its default "~".
class CIniReader {
public:
    CIniReader(const CString& strFilePath, const CString& strSection);
    ~CIniReader();

    // TRUE with the key's text (at most 2048 bytes); FALSE with strDefault when the key is absent.
    BOOL GetString(const CString& strKey, CString& strValue, CString strDefault);

    CString m_strFilePath;
    CString m_strSection;
};

// The path with one backslash appended unless its last byte already is one.
CString AddTrailingBackslash(CString strPath);

// The temp folder, in its long form, into a buffer of cchBuffer bytes; false when it cannot be determined
// or its path does not fit the buffer.
bool GetLongTempFolder(LPSTR pszBuffer, DWORD cchBuffer);

// Appends the non-empty pieces of strSource between any of the characters of strSeparators to parts;
// no separators at all give the whole source as one piece.
void SplitString(const CString& strSource, const CString& strSeparators, std::vector<CString>& parts);

// "major.minor.build" as major << 24 | (minor & 0xFF) << 16 | (build & 0xFFFF); 0 for fewer than three parts.
DWORD VersionStringToNumber(const CString& strVersion);
