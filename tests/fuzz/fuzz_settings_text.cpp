// SplitString and VersionStringToNumber on arbitrary text. Input: a separator set (up to 4 bytes,
// ended by a zero byte), then the source.
#include "FuzzMachine.h"
#include "Settings.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    FuzzMachineFolder();
    CFuzzInput input(pData, nSize);
    const CString strSeparators = input.TakeText(4);
    const CString strSource = input.TakeRest();

    std::vector<CString> parts{CString("kept")};
    SplitString(strSource, strSeparators, parts);
    FUZZ_CHECK(!parts.empty() && parts[0] == "kept");
    int nTotal = 0;
    for (size_t i = 1; i < parts.size(); ++i) {
        FUZZ_CHECK(!parts[i].IsEmpty());
        nTotal += parts[i].GetLength();
    }
    FUZZ_CHECK(nTotal <= strSource.GetLength());

    const DWORD nVersion = VersionStringToNumber(strSource);
    std::vector<CString> fields;
    SplitString(strSource, ".", fields);
    if (fields.size() < 3)
        FUZZ_CHECK(nVersion == 0);
    return 0;
}
