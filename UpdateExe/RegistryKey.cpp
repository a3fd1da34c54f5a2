/*
 * Holds one registry key, opened with full access unless OpenForRead asks for reading only. The
 * key is flushed and closed on Close, on a reopen and on destruction. String values are read only
 * when typed REG_SZ.
 */
#include "RegistryKey.h"

#include <memory>
#include <new>

CRegistryKey::CRegistryKey() : m_hKey(NULL), m_samDesired(KEY_ALL_ACCESS) {}

CRegistryKey::~CRegistryKey()
{
    Close();
}

bool CRegistryKey::Open(HKEY hRoot, const CString& strSubKey)
{
    Close();
    HKEY hKey = NULL;
    if (RegOpenKeyExA(hRoot, strSubKey, 0, m_samDesired, &hKey) == ERROR_SUCCESS)
        m_hKey = hKey;
    // A failed open leaves the object without a key, since Close ran first.
    return m_hKey != NULL;
}

bool CRegistryKey::OpenForRead(HKEY hRoot, const CString& strSubKey)
{
    // The access level stays set: later Open calls on this object also ask only for reading.
    m_samDesired = KEY_READ;
    return Open(hRoot, strSubKey);
}

void CRegistryKey::Close()
{
    if (m_hKey != NULL) {
        RegFlushKey(m_hKey);
        RegCloseKey(m_hKey);
    }
    m_hKey = NULL;
}

bool CRegistryKey::QueryStringValue(LPCSTR pszName, CString* pstrValue) const
{
    if (m_hKey == NULL || pstrValue == NULL)
        return false;

    DWORD dwType = REG_NONE;
    DWORD cbData = 0;
    // This call only learns the type and size.
    if (RegQueryValueExA(m_hKey, pszName, NULL, &dwType, NULL, &cbData) != ERROR_SUCCESS || dwType != REG_SZ)
        return false;

    // One zero byte more than the data ends the text even when the stored value has no terminator.
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[static_cast<size_t>(cbData) + 1]());
    if (!buffer)
        return false;
    DWORD cbRead = cbData + 1;
    if (RegQueryValueExA(m_hKey, pszName, NULL, NULL, buffer.get(), &cbRead) != ERROR_SUCCESS)
        return false;

    *pstrValue = reinterpret_cast<LPCSTR>(buffer.get());
    return true;
}
