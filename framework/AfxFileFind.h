// CFileFind: directory scanning over FindFirstFileA / FindNextFileA.
#pragma once

#include "AfxString.h"

class CFileFind {
public:
    CFileFind();
    virtual ~CFileFind();

    // pstrName: a path with wildcards in its last component; NULL means "*.*".
    virtual BOOL FindFile(LPCSTR pstrName = nullptr, DWORD dwUnused = 0);
    // TRUE while a further match follows the one it moves to; call once before reading the first.
    virtual BOOL FindNextFile();
    void Close();

    CString GetFilePath() const;  // the pattern's folder joined with the file name
    BOOL IsDots() const;
    BOOL MatchesMask(DWORD dwMask) const;

private:
    HANDLE m_hContext;
    bool m_bGotLast;
    WIN32_FIND_DATAA m_found;
    WIN32_FIND_DATAA m_next;
    bool m_bHaveFound;
    CString m_strRoot;
};
