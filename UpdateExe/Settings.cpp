/*
 * Reads installer settings from a temporary copy of Install.dat in the edition's folder, and
 * supplies the text helpers that reading needs. CopySettingsFile must run first: it sets
 * m_strSettingsPath, which GetSetting and GetPackageCodes check for an existing file before a
 * CIniReader looks a key up in the Install section. Values come back as text. SplitString cuts
 * them into pieces, stepping over whole multibyte characters, and VersionStringToNumber packs a
 * dotted version into one DWORD. DeleteSettingsFile removes the copy at the end of the run.
 */
#include "Settings.h"

#include "FileChecks.h"

#include "UpdateExeApp.h"

#include <climits>

namespace {

const char kSettingsFileName[] = "Install.dat";
const char kSettingsSection[] = "Install";
// The lookup's default. A read that returns exactly this text counts as an absent key, so a key
// whose stored value is "~" is also reported absent.
const char kAbsentMark[] = "~";
const DWORD kValueBufferSize = 2049;  // 2048 bytes of value and the terminating zero
const DWORD kTempBufferSize = 520;

const unsigned char* Bytes(LPCSTR psz)
{
    return reinterpret_cast<const unsigned char*>(psz);
}

// Whether the character at p is one of the characters of the separator set.
bool IsSeparator(const unsigned char* p, const unsigned char* pSeparators)
{
    // This is the byte length of the character at p, 1 or 2. A separator matches only with the
    // same length and the same bytes, so a separator byte inside a double-byte character never
    // splits it.
    const ptrdiff_t nLength = AfxNextChar(p) - p;
    for (const unsigned char* s = pSeparators; *s; s = AfxNextChar(s)) {
        if (AfxNextChar(s) - s == nLength && s[0] == p[0] && (nLength == 1 || s[1] == p[1]))
            return true;
    }
    return false;
}

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// Decimal text to a signed 32-bit number, as the run time reads it, but held at the range's bounds.
int ToClampedInt(const CString& strText)
{
    LPCSTR p = strText;
    while (IsBlank(*p))
        ++p;
    const bool bNegative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    long long nValue = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Digits stop adding once the value passes INT_MAX + 1, so long digit runs cannot
        // overflow. For example, "99999999999" stops at 9999999999 and clamps to INT_MAX. Letting
        // the value reach INT_MAX + 1 makes "-2147483648" negate to exactly INT_MIN.
        if (nValue <= static_cast<long long>(INT_MAX) + 1)
            nValue = nValue * 10 + (*p - '0');
    }
    if (bNegative)
        nValue = -nValue;
    if (nValue > INT_MAX)
        return INT_MAX;
    if (nValue < INT_MIN)
        return INT_MIN;
    return static_cast<int>(nValue);
}

}  // namespace

CIniReader::CIniReader(const CString& strFilePath, const CString& strSection)
    : m_strFilePath(strFilePath), m_strSection(strSection)
{
}

CIniReader::~CIniReader() {}

BOOL CIniReader::GetString(const CString& strKey, CString& strValue, CString strDefault)
{
    char szValue[kValueBufferSize] = {};
    // A value longer than the buffer is cut to fit it.
    GetPrivateProfileStringA(m_strSection, strKey, kAbsentMark, szValue, kValueBufferSize, m_strFilePath);
    if (lstrcmpA(szValue, kAbsentMark) == 0) {
        strValue = strDefault;
        return FALSE;
    }
    strValue = szValue;
    return TRUE;
}

CString AddTrailingBackslash(CString strPath)
{
    // An empty path stays empty rather than becoming a lone "\".
    if (!strPath.IsEmpty() && strPath[strPath.GetLength() - 1] != '\\')
        strPath += '\\';
    return strPath;
}

bool GetLongTempFolder(LPSTR pszBuffer, DWORD cchBuffer)
{
    // A path that does not fit is answered with the size it needs, and the buffer then holds none.
    const DWORD cchPath = GetTempPathA(cchBuffer, pszBuffer);
    if (cchPath == 0 || cchPath > cchBuffer)
        return false;
    GetLongPathNameA(pszBuffer, pszBuffer, cchBuffer);  // a short path still names the folder
    return true;
}

void SplitString(const CString& strSource, const CString& strSeparators, std::vector<CString>& parts)
{
    if (strSource.IsEmpty())
        return;
    if (strSeparators.IsEmpty()) {
        parts.push_back(strSource);
        return;
    }
    const unsigned char* pSeparators = Bytes(strSeparators);
    const unsigned char* p = Bytes(strSource);
    for (;;) {
        // Leading, trailing and repeated separators produce no empty pieces, so "a//b/" split on
        // "/" gives "a" and "b".
        while (*p && IsSeparator(p, pSeparators))
            p = AfxNextChar(p);
        if (!*p)
            return;
        const unsigned char* pStart = p;
        while (*p && !IsSeparator(p, pSeparators))
            p = AfxNextChar(p);
        parts.push_back(CString(reinterpret_cast<LPCSTR>(pStart), static_cast<int>(p - pStart)));
    }
}

DWORD VersionStringToNumber(const CString& strVersion)
{
    std::vector<CString> parts;
    SplitString(strVersion, ".", parts);
    // Two parts such as "5.1" give 0, the same value GetBuildVersion returns when the setting is
    // missing.
    if (parts.size() < 3)
        return 0;
    const DWORD dwMajor = static_cast<DWORD>(ToClampedInt(parts[0]));
    const DWORD dwMinor = static_cast<DWORD>(ToClampedInt(parts[1]));
    const DWORD dwBuild = static_cast<DWORD>(ToClampedInt(parts[2]));
    // Major is not masked, but the shift keeps only its low 8 bits. A negative part wraps to a
    // large DWORD before masking. "2.3.10" gives 0x0203000A = 33751050.
    return (dwMajor << 24) + ((dwMinor & 0xFF) << 16) + (dwBuild & 0xFFFF);
}

void CUpdateExeApp::CopySettingsFile()
{
    const CString strSource = AddTrailingBackslash(m_strBaseDir) + kSettingsFileName;
    char szTempFolder[kTempBufferSize] = {};
    char szTempFile[kTempBufferSize] = {};
    // With no Install.dat, m_strSettingsPath is left as it was, so the getters find no copy unless
    // one was made before.
    if (!IsExistingFile(strSource))
        return;
    if (!GetLongTempFolder(szTempFolder, kTempBufferSize))
        return;
    // With 0 as the unique number this creates an empty file under a new name. CopyFileA then
    // overwrites it, since FALSE allows replacing an existing file.
    GetTempFileNameA(szTempFolder, "tmp", 0, szTempFile);
    m_strSettingsPath = szTempFile;
    CopyFileA(strSource, m_strSettingsPath, FALSE);
}

// FALSE, leaving strValue as it was, when there is no copy to read.
bool CUpdateExeApp::GetSetting(LPCSTR pszKey, CString& strValue)
{
    if (!IsExistingFile(m_strSettingsPath))
        return false;
    CIniReader reader(m_strSettingsPath, kSettingsSection);
    // When a copy exists but the key is absent, strValue becomes empty, because the default passed
    // is "".
    return reader.GetString(pszKey, strValue, "") != FALSE;
}

DWORD CUpdateExeApp::GetBuildVersion()
{
    CString strVersion;
    return GetSetting("BuildVer", strVersion) ? VersionStringToNumber(strVersion) : 0;
}

bool CUpdateExeApp::IsIfcInstallRequested()
{
    CString strValue;
    // The result is ignored: no copy leaves strValue empty, and so does an absent key. Neither
    // compares equal to "true", which is matched ignoring case.
    GetSetting("InstIfc", strValue);
    return strValue.CompareNoCase("true") == 0;
}

bool CUpdateExeApp::GetPackageCodes(std::vector<CString>& codes)
{
    if (!IsExistingFile(m_strSettingsPath))
        return false;
    CString strValue;
    // Codes are separated by "/". An absent key appends none, yet the function still returns true
    // because a copy exists.
    GetSetting("PackageCode", strValue);
    SplitString(strValue, "/", codes);
    return true;
}

void CUpdateExeApp::DeleteSettingsFile()
{
    if (IsExistingFile(m_strSettingsPath))
        DeleteFileA(m_strSettingsPath);
}
