// The private-profile lookup on a file that holds the input: values, defaults and name lists always
// fit the buffer, with their terminating zeros, whatever the file holds.
#include "FuzzMachine.h"

#include <cstring>

namespace {

const char* const kKeys[] = {"Title", "BuildVer", "InstIfc", "PackageCode", "~", ""};
const DWORD kSizes[] = {1, 2, 3, 16, 2049};

void CheckLookup(LPCSTR pszSection, LPCSTR pszKey, LPCSTR pszFile)
{
    for (DWORD nSize : kSizes) {
        char szBuffer[2049 + 1];
        std::memset(szBuffer, 0x7F, sizeof szBuffer);
        const DWORD nResult = GetPrivateProfileStringA(pszSection, pszKey, "~", szBuffer, nSize, pszFile);
        FUZZ_CHECK(nResult < nSize);
        FUZZ_CHECK(szBuffer[nSize] == 0x7F);  // nothing written past the size given
        if (pszSection && pszKey) {
            FUZZ_CHECK(szBuffer[nResult] == '\0');
        } else {
            // A list of names: each ends in a zero byte, and the list ends in one more; a list cut short
            // ends in its cut last name and two zero bytes, its length counting neither.
            const bool bWhole = nResult == 0 || szBuffer[nResult - 1] == '\0';
            const bool bCut = nResult == nSize - 2 && szBuffer[nResult + 1] == '\0';
            FUZZ_CHECK(nSize < 2 || (szBuffer[nResult] == '\0' && (bWhole || bCut)));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (!WriteMachineFile("drive_c/fuzz.ini", pData, nSize))
        return 0;

    for (const char* pszKey : kKeys)
        CheckLookup("Install", pszKey, "C:\\fuzz.ini");
    CheckLookup("Install", nullptr, "C:\\fuzz.ini");
    CheckLookup(nullptr, nullptr, "C:\\fuzz.ini");
    return 0;
}
