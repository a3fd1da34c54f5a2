#include "EditionLookup.h"

namespace {

const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const DWORD kSubkeyNameSize = 256;

// The uninstall key only; closed, never flushed, as nothing is written to it.
class CUninstallKey {
public:
    explicit CUninstallKey(REGSAM samDesired) : m_hKey(nullptr)
    {
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, samDesired, &m_hKey) != ERROR_SUCCESS)
            m_hKey = nullptr;
    }
    ~CUninstallKey()
    {
        if (m_hKey)
            RegCloseKey(m_hKey);
    }
    CUninstallKey(const CUninstallKey&) = delete;
    CUninstallKey& operator=(const CUninstallKey&) = delete;

    HKEY m_hKey;
};

}  // namespace

BOOL IsProductInUninstallList(CString strProductCode, BOOL b64BitView)
{
    strProductCode.MakeUpper();
    const CUninstallKey key(KEY_READ | (b64BitView ? KEY_WOW64_64KEY : KEY_WOW64_32KEY));
    if (!key.m_hKey)
        return FALSE;
    const unsigned char* pCode = reinterpret_cast<const unsigned char*>(strProductCode.GetString());
    for (DWORD dwIndex = 0;; ++dwIndex) {
        char szName[kSubkeyNameSize] = {};
        DWORD cchName = kSubkeyNameSize;
        const LSTATUS status = RegEnumKeyExA(key.m_hKey, dwIndex, szName, &cchName, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            return FALSE;
        // Any other failure, such as a name too long for the buffer, passes over that one subkey.
        if (status == ERROR_SUCCESS && _mbscmp(reinterpret_cast<const unsigned char*>(szName), pCode) == 0)
            return TRUE;
    }
}
