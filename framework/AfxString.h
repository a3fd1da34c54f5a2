// CString: the framework's reference-counted 8-bit string. Text is multibyte in the
// process's multibyte code page (the ANSI code page): a double-byte character is never split.
#pragma once

#include "Win32Platform.h"

#include <cstdarg>

class CString {
public:
    CString();
    CString(const CString& other);
    CString(LPCSTR psz);               // NULL gives the empty string
    CString(LPCSTR pch, int nLength);  // the first nLength bytes
    CString(char ch, int nRepeat = 1);
    ~CString();

    CString& operator=(const CString& other);
    CString& operator=(LPCSTR psz);
    CString& operator=(char ch);
    CString& operator+=(const CString& other);
    CString& operator+=(LPCSTR psz);
    CString& operator+=(char ch);

    int GetLength() const;  // in bytes
    bool IsEmpty() const;
    void Empty();
    char GetAt(int nIndex) const;  // a byte
    char operator[](int nIndex) const;
    operator LPCSTR() const;  // never NULL
    LPCSTR GetString() const;

    // Byte-exact, multibyte-aware comparisons (_mbscmp / _mbsicmp): <0, 0, >0.
    int Compare(LPCSTR psz) const;
    int CompareNoCase(LPCSTR psz) const;

    CString Mid(int nFirst) const;  // byte offsets, clamped to the string
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;

    CString& MakeUpper();  // multibyte-aware (_mbsupr)
    CString& MakeLower();
    CString& MakeReverse();  // by characters (_mbsrev)

    // Searches by characters: a trail byte is never a match. Results are byte offsets, -1 when absent.
    int Find(char ch, int nStart = 0) const;
    int Find(LPCSTR pszSub, int nStart = 0) const;
    int ReverseFind(char ch) const;
    int Remove(char ch);  // removes every single-byte ch; returns how many

    void Format(LPCSTR pszFormat, ...);
    void FormatV(LPCSTR pszFormat, va_list args);

    // Writable buffer of at least nMinBufLength bytes plus a terminating zero; ReleaseBuffer(-1) takes
    // the length up to the first zero byte.
    LPSTR GetBuffer(int nMinBufLength);
    void ReleaseBuffer(int nNewLength = -1);

private:
    struct Data;
    Data* m_pData;  // NULL for the empty string
    static Data* NewData(int nCapacity);
    void Release();
    void MakeUnique(int nCapacity);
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
CString operator+(const CString& a, char b);
bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, LPCSTR b);
bool operator==(LPCSTR a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, LPCSTR b);
bool operator<(const CString& a, const CString& b);  // Compare() < 0, for sorting
