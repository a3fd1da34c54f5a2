/*
 * Implements CString as a pointer to one heap block that holds a header followed by the text.
 * Copies share the block through a reference count, and the last Release frees it. Copying and
 * assignment only share the block. Assign, Append and Format build a fresh block before releasing
 * the old one, while MakeUpper and Remove edit in place after MakeUnique. An empty string holds no
 * block at all, so readers go through GetLength and GetString, which turn null into 0 and "".
 */
#include "AfxString.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

// One shared buffer: the text follows the header, always zero-terminated.
struct CString::Data {
    // This counts the CStrings that point at this block; the block is freed when it drops to zero.
    int nRefs;
    int nLength;
    char* Chars() { return reinterpret_cast<char*>(this + 1); }
};

namespace {

const unsigned char* Bytes(LPCSTR psz)
{
    return reinterpret_cast<const unsigned char*>(psz);
}
unsigned char* Bytes(LPSTR psz)
{
    return reinterpret_cast<unsigned char*>(psz);
}

int Sign(int n)
{
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

}  // namespace

// A buffer of its own for nLength bytes, the terminating zero already in place.
CString::Data* CString::NewData(int nLength)
{
    // Header, text and zero come in one allocation: nLength 5 asks for sizeof(Data) + 6 bytes.
    void* p = ::operator new(sizeof(CString::Data) + static_cast<size_t>(nLength) + 1);
    CString::Data* pData = static_cast<CString::Data*>(p);
    pData->nRefs = 1;
    pData->nLength = nLength;
    pData->Chars()[nLength] = '\0';
    return pData;
}

CString::CString() : m_pData(nullptr) {}

CString::CString(const CString& other) : m_pData(other.m_pData)
{
    if (m_pData)
        ++m_pData->nRefs;
}

CString::CString(LPCSTR psz) : m_pData(nullptr)
{
    if (psz)
        Assign(psz, static_cast<int>(std::strlen(psz)));
}

CString::CString(LPCSTR pch, int nLength) : m_pData(nullptr)
{
    // A zero or negative length yields the empty string, with no block.
    if (pch && nLength > 0)
        Assign(pch, nLength);
}

CString::~CString()
{
    Release();
}

void CString::Release()
{
    // m_pData is cleared even when other strings still share the block, so this string is empty
    // afterwards either way.
    if (m_pData && --m_pData->nRefs == 0)
        ::operator delete(m_pData);
    m_pData = nullptr;
}

// Copy on write: gives this string a buffer of its own before it is changed in place.
void CString::MakeUnique()
{
    // An empty string, or one that is the sole owner of its block, already has nothing to share.
    if (!m_pData || m_pData->nRefs == 1)
        return;
    Data* pNew = NewData(m_pData->nLength);
    std::memcpy(pNew->Chars(), m_pData->Chars(), static_cast<size_t>(m_pData->nLength));
    Release();
    m_pData = pNew;
}

void CString::SetLength(int nLength)
{
    // This writes into the existing block, so nLength must not exceed the length the block was
    // made for. Remove uses it only to shorten.
    m_pData->nLength = nLength;
    m_pData->Chars()[nLength] = '\0';
}

// pch may point into this string's own buffer, so the old buffer lives until the bytes are copied.
void CString::Assign(LPCSTR pch, int nLength)
{
    Data* pNew = NewData(nLength);
    std::memcpy(pNew->Chars(), pch, static_cast<size_t>(nLength));
    Release();
    m_pData = pNew;
}

void CString::Append(LPCSTR pch, int nLength)
{
    if (nLength <= 0)
        return;
    // Appending always allocates, even for an unshared block. The old block is released last, so
    // pch may point into it.
    const int nOld = GetLength();
    Data* pNew = NewData(nOld + nLength);
    if (nOld > 0)
        std::memcpy(pNew->Chars(), m_pData->Chars(), static_cast<size_t>(nOld));
    std::memcpy(pNew->Chars() + nOld, pch, static_cast<size_t>(nLength));
    Release();
    m_pData = pNew;
}

CString& CString::operator=(const CString& other)
{
    // The same block, including both strings being empty, needs no work. The check also stops
    // self-assignment from releasing the block before it is shared again.
    if (other.m_pData != m_pData) {
        Release();
        m_pData = other.m_pData;
        if (m_pData)
            ++m_pData->nRefs;
    }
    return *this;
}

CString& CString::operator=(LPCSTR psz)
{
    // An empty C string drops the block instead of allocating one for zero bytes.
    if (!psz || !*psz)
        Empty();
    else
        Assign(psz, static_cast<int>(std::strlen(psz)));
    return *this;
}

CString& CString::operator+=(const CString& other)
{
    // An empty left side just shares the right side's block instead of copying it.
    if (IsEmpty())
        return *this = other;
    Append(other.GetString(), other.GetLength());
    return *this;
}

CString& CString::operator+=(LPCSTR psz)
{
    if (psz)
        Append(psz, static_cast<int>(std::strlen(psz)));
    return *this;
}

CString& CString::operator+=(char ch)
{
    Append(&ch, 1);
    return *this;
}

int CString::GetLength() const
{
    return m_pData ? m_pData->nLength : 0;
}

bool CString::IsEmpty() const
{
    return GetLength() == 0;
}

void CString::Empty()
{
    Release();
}

char CString::operator[](int nIndex) const
{
    return nIndex >= 0 && nIndex < GetLength() ? m_pData->Chars()[nIndex] : '\0';
}

CString::operator LPCSTR() const
{
    return GetString();
}

LPCSTR CString::GetString() const
{
    return m_pData ? m_pData->Chars() : "";
}

int CString::Compare(LPCSTR psz) const
{
    // Sign folds the result to -1, 0 or 1. A null argument compares as "".
    return Sign(_mbscmp(Bytes(GetString()), Bytes(psz ? psz : "")));
}

int CString::CompareNoCase(LPCSTR psz) const
{
    return Sign(_mbsicmp(Bytes(GetString()), Bytes(psz ? psz : "")));
}

CString CString::Mid(int nFirst) const
{
    return Mid(nFirst, GetLength());
}

CString CString::Mid(int nFirst, int nCount) const
{
    const int nLength = GetLength();
    if (nFirst < 0)
        nFirst = 0;
    if (nFirst > nLength)
        nFirst = nLength;
    if (nCount < 0)
        nCount = 0;
    if (nCount > nLength - nFirst)
        nCount = nLength - nFirst;
    // When the whole string is asked for, the block is shared rather than copied. For example,
    // Mid(2, 100) on "abcde" clamps to 3 bytes and copies "cde".
    if (nFirst == 0 && nCount == nLength)
        return *this;
    return CString(GetString() + nFirst, nCount);
}

CString CString::Left(int nCount) const
{
    return Mid(0, nCount);
}

CString& CString::MakeUpper()
{
    if (!IsEmpty()) {
        MakeUnique();
        _mbsupr(Bytes(m_pData->Chars()));
    }
    return *this;
}

int CString::ReverseFind(char ch) const
{
    // _mbsrchr skips trail bytes, so a '\' that is the second byte of a double-byte character is
    // not found.
    const unsigned char* pFound = _mbsrchr(Bytes(GetString()), static_cast<unsigned char>(ch));
    return pFound ? static_cast<int>(pFound - Bytes(GetString())) : -1;
}

int CString::Remove(char ch)
{
    if (IsEmpty())
        return 0;
    MakeUnique();
    unsigned char* pStart = Bytes(m_pData->Chars());
    const unsigned char* pSource = pStart;
    unsigned char* pDest = pStart;
    while (*pSource) {
        const unsigned char* pNext = AfxNextChar(pSource);
        // Double-byte characters and every other single byte are copied down. Removing '-' from
        // "a-b-c" leaves "abc".
        if (pNext - pSource != 1 || *pSource != static_cast<unsigned char>(ch)) {
            while (pSource < pNext)
                *pDest++ = *pSource++;
        }
        pSource = pNext;
    }
    // The gap between the read and write positions is the count of bytes dropped, 2 in that
    // example.
    const int nRemoved = static_cast<int>(pSource - pDest);
    SetLength(static_cast<int>(pDest - pStart));
    return nRemoved;
}

// Measures first, then formats into a buffer of exactly that size; the arguments may be this string.
void CString::Format(LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    // A null buffer makes vsnprintf return only the length needed. A va_list is used once, so it
    // is restarted for the second pass.
    const int nLength = std::vsnprintf(nullptr, 0, pszFormat, args);
    va_end(args);
    // An empty result, or a negative value from a formatting error, leaves the string empty.
    if (nLength <= 0) {
        Empty();
        return;
    }
    Data* pNew = NewData(nLength);
    va_start(args, pszFormat);
    std::vsnprintf(pNew->Chars(), static_cast<size_t>(nLength) + 1, pszFormat, args);
    va_end(args);
    // The old block is released only now because the arguments may point into it.
    Release();
    m_pData = pNew;
}

const unsigned char* AfxNextChar(const unsigned char* p)
{
    return p + ((_ismbblead(p[0]) && p[1] != 0) ? 2 : 1);
}

namespace {

// The one way every operator+ joins two pieces: a copy of the first with the second appended.
template <typename First, typename Second>
CString Joined(const First& first, const Second& second)
{
    CString result(first);
    result += second;
    return result;
}

}  // namespace

CString operator+(const CString& a, const CString& b)
{
    return Joined(a, b);
}

CString operator+(const CString& a, LPCSTR b)
{
    return Joined(a, b);
}

CString operator+(LPCSTR a, const CString& b)
{
    return Joined(a, b);
}

bool operator==(const CString& a, const CString& b)
{
    return a.Compare(b) == 0;
}
bool operator==(const CString& a, LPCSTR b)
{
    return a.Compare(b) == 0;
}
bool operator==(LPCSTR a, const CString& b)
{
    return b.Compare(a) == 0;
}
