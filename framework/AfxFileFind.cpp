/*
 * Wraps FindFirstFileA/FindNextFileA as a read-ahead scanner. FindFile opens the search and parks
 * the first match in m_next. Each FindNextFile moves m_next into m_found and then fetches the
 * match after it, so its result tells whether more follow while m_found stays readable. The query
 * methods report nothing until FindNextFile has been called once.
 */
#include "AfxFileFind.h"

#include <cstring>

namespace {

// The folder part of a search pattern, with its closing separator; empty for a bare name.
CString GetPatternFolder(LPCSTR pszPattern)
{
    const unsigned char* pStart = reinterpret_cast<const unsigned char*>(pszPattern);
    const unsigned char* pAfterLast = pStart;
    for (const unsigned char* p = pStart; *p; p = AfxNextChar(p)) {
        // A drive colon counts as well, so "C:*.txt" keeps "C:" and "C:\x\*.log" keeps "C:\x\".
        if (*p == '\\' || *p == '/' || *p == ':')
            pAfterLast = p + 1;
    }
    return CString(pszPattern, static_cast<int>(pAfterLast - pStart));
}

}  // namespace

CFileFind::CFileFind() : m_hContext(nullptr), m_bGotLast(false), m_found(), m_next(), m_bHaveFound(false) {}

CFileFind::~CFileFind()
{
    Close();
}

void CFileFind::Close()
{
    if (m_hContext)
        FindClose(m_hContext);
    m_hContext = nullptr;
    m_bGotLast = false;
    m_bHaveFound = false;
    m_strRoot.Empty();
}

// The first match is read ahead into m_next; FindNextFile moves it into view.
BOOL CFileFind::FindFile(LPCSTR pstrName, DWORD)
{
    // Closing first ends any earlier search, so its handle is not left open.
    Close();
    if (!pstrName)
        pstrName = "*.*";
    HANDLE hFind = ::FindFirstFileA(pstrName, &m_next);
    if (hFind == INVALID_HANDLE_VALUE)
        return FALSE;
    m_hContext = hFind;
    m_strRoot = GetPatternFolder(pstrName);
    return TRUE;
}

BOOL CFileFind::FindNextFile()
{
    if (!m_hContext || m_bGotLast)
        return FALSE;
    m_found = m_next;
    m_bHaveFound = true;
    if (!::FindNextFileA(m_hContext, &m_next)) {
        m_bGotLast = true;
        return FALSE;
    }
    return TRUE;
}

CString CFileFind::GetFilePath() const
{
    return m_bHaveFound ? m_strRoot + m_found.cFileName : CString();
}

BOOL CFileFind::IsDots() const
{
    return MatchesMask(FILE_ATTRIBUTE_DIRECTORY) &&
           (std::strcmp(m_found.cFileName, ".") == 0 || std::strcmp(m_found.cFileName, "..") == 0);
}

BOOL CFileFind::MatchesMask(DWORD dwMask) const
{
    return m_bHaveFound && (m_found.dwFileAttributes & dwMask) != 0;
}
