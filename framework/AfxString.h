// CString: the framework's reference-counted 8-bit string. Text is multibyte in the
// process's multibyte code page (the ANSI code page): a double-byte character is never split.
#pragma once

#include "Win32Platform.h"

class CString {
public:
    CString();
    CString(const CString& other);
    CString(LPCSTR psz);               // NULL gives the empty string
    CString(LPCSTR pch, int nLength);  // the first nLength bytes
    ~CString();

    CString& operator=(const CString& other);
    CString& operator=(LPCSTR psz);
    CString& operator+=(const CString& other);
    CString& operator+=(LPCSTR psz);
    CString& operator+=(char ch);

    int GetLength() const;  // in bytes
    bool IsEmpty() const;
    void Empty();
    char operator[](int nIndex) const;  // a byte; '\0' outside the text
    operator LPCSTR() const;            // never NULL
    LPCSTR GetString() const;

    // Byte-exact, multibyte-aware comparisons (_mbscmp / _mbsicmp): <0, 0, >0.
    int Compare(LPCSTR psz) const;
    int CompareNoCase(LPCSTR psz) const;

    CString Mid(int nFirst) const;  // byte offsets, clamped to the string
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;

    CString& MakeUpper();  // multibyte-aware (_mbsupr)

    // The byte offset of the last character ch, -1 when absent; a trail byte is never a match.
    int ReverseFind(char ch) const;
    int Remove(char ch);  // removes every single-byte ch; returns how many

    void Format(LPCSTR pszFormat, ...);

private:
    struct Data;
    Data* m_pData;  // NULL for the empty string
    static Data* NewData(int nLength);
    void Release();
    void MakeUnique();
    void SetLength(int nLength);
    void Assign(LPCSTR pch, int nLength);
    void Append(LPCSTR pch, int nLength);
};

// The character after the one at p. A double-byte character is stepped over whole, but a lead byte
// right before the terminating zero counts alone, so a walk never passes the zero, whatever the
// run time's own stepping does with such ill-formed text.
const unsigned char* AfxNextChar(const unsigned char* p);

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, LPCSTR b);
CString operator+(LPCSTR a, const CString& b);
bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, LPCSTR b);
bool operator==(LPCSTR a, const CString& b);
// Through the LPCSTR conversion these would compare pointers; the program compares with Compare.
bool operator!=(const CString& a, const CString& b) = delete;
bool operator!=(const CString& a, LPCSTR b) = delete;
bool operator<(const CString& a, const CString& b) = delete;
