// CRegistryKey: owns one open registry key; flushed and closed on every way out.
#pragma once

#include "Afx.h"

class CRegistryKey {
public:
    CRegistryKey();
    ~CRegistryKey();

    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    // Closes any key held, then opens hRoot\strSubKey with the current access mask.
    // A failed open leaves the holder without a key, whatever it held before.
    bool Open(HKEY hRoot, const CString& strSubKey);
    // From now on asks for read access only.
    bool OpenForRead(HKEY hRoot, const CString& strSubKey);
    void Close();

    // A REG_SZ value; pstrValue is changed only when the read succeeds.
    bool QueryStringValue(LPCSTR pszName, CString* pstrValue) const;

    HKEY GetHandle() const { return m_hKey; }

private:
    HKEY m_hKey;
    REGSAM m_samDesired;
};
