// A machine whose registry is the input (.reg text in any of its encodings): every key reachable
// from the two roots in both views is opened, enumerated and has its values queried; the calls
// keep their buffer contracts whatever the file holds.
#include "FuzzMachine.h"

#include <winsim/testing.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Value names worth asking for: the launcher's, the default value, and every quoted text of the input.
std::vector<std::string> ValueNames(const uint8_t* pData, size_t nSize)
{
    std::vector<std::string> names{"", "PackageCode", "Version", "LocalPackage", "Patches", "State"};
    for (size_t i = 0; i < nSize && names.size() < 32; ++i) {
        if (pData[i] != '"')
            continue;
        size_t end = i + 1;
        while (end < nSize && end - i < 64 && pData[end] != '"' && pData[end] != 0)
            ++end;
        if (end < nSize && pData[end] == '"')
            names.emplace_back(reinterpret_cast<const char*>(pData + i + 1), end - i - 1);
        i = end;
    }
    return names;
}

void QueryValue(HKEY hKey, const std::string& strName)
{
    DWORD nType = 0xFFFF;
    DWORD nSize = 0;
    LSTATUS nResult = RegQueryValueExA(hKey, strName.c_str(), nullptr, &nType, nullptr, &nSize);
    if (nResult != ERROR_SUCCESS)
        return;
    FUZZ_CHECK(nSize < (1u << 24));
    std::vector<BYTE> buffer(nSize + 8, 0xA5);
    // Exactly the size reported fits; one byte less does not and leaves the bytes past it alone.
    DWORD nFull = nSize;
    nResult = RegQueryValueExA(hKey, strName.c_str(), nullptr, &nType, buffer.data(), &nFull);
    FUZZ_CHECK(nResult == ERROR_SUCCESS && nFull <= nSize);
    FUZZ_CHECK(buffer[nSize] == 0xA5);
    if (nSize > 0) {
        DWORD nShort = nSize - 1;
        std::fill(buffer.begin(), buffer.end(), 0xA5);
        nResult = RegQueryValueExA(hKey, strName.c_str(), nullptr, &nType, buffer.data(), &nShort);
        FUZZ_CHECK(nResult == ERROR_MORE_DATA || nResult == ERROR_SUCCESS);
        FUZZ_CHECK(buffer[nSize - 1] == 0xA5 || nResult == ERROR_SUCCESS);
    }
    DWORD nNumber = 0;
    DWORD nNumberSize = sizeof nNumber;
    RegQueryValueExA(hKey, strName.c_str(), nullptr, &nType, reinterpret_cast<BYTE*>(&nNumber), &nNumberSize);
    FUZZ_CHECK(nNumberSize <= nSize || nNumberSize == sizeof nNumber);
}

void Walk(HKEY hRoot, const std::string& strPath, REGSAM nView, const std::vector<std::string>& names, int nDepth)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(hRoot, strPath.c_str(), 0, KEY_READ | nView, &hKey) != ERROR_SUCCESS)
        return;
    for (const std::string& strName : names)
        QueryValue(hKey, strName);
    for (DWORD nIndex = 0; nIndex < 64; ++nIndex) {
        char szName[256];
        std::memset(szName, 0x7F, sizeof szName);
        DWORD nLength = sizeof szName;
        const LSTATUS nResult = RegEnumKeyExA(hKey, nIndex, szName, &nLength, nullptr, nullptr, nullptr, nullptr);
        if (nResult == ERROR_NO_MORE_ITEMS)
            break;
        if (nResult == ERROR_MORE_DATA)
            continue;
        FUZZ_CHECK(nResult == ERROR_SUCCESS && nLength < sizeof szName && szName[nLength] == '\0');
        FUZZ_CHECK(std::strlen(szName) == nLength);
        if (nDepth < 8 && nLength > 0)
            Walk(hRoot, strPath.empty() ? szName : strPath + "\\" + szName, nView, names, nDepth + 1);
    }
    FUZZ_CHECK(RegFlushKey(hKey) == ERROR_SUCCESS);
    FUZZ_CHECK(RegCloseKey(hKey) == ERROR_SUCCESS);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (!WriteMachineFile("registry/fuzz.reg", pData, nSize))
        return 0;
    winsim::ResetMachine();

    const std::vector<std::string> names = ValueNames(pData, nSize);
    for (HKEY hRoot : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        for (REGSAM nView : {REGSAM(KEY_WOW64_64KEY), REGSAM(KEY_WOW64_32KEY)})
            Walk(hRoot, "", nView, names, 0);
    return 0;
}
