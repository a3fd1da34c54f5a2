// PackGuid on arbitrary text: never more bytes out than in, and letter case never matters.
#include "FuzzMachine.h"
#include "PackedGuid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    FuzzMachineFolder();
    CFuzzInput input(pData, nSize);
    CString strGuid = input.TakeRest();

    const CString strPacked = PackGuid(strGuid);
    FUZZ_CHECK(strPacked.GetLength() <= strGuid.GetLength());

    CString strUpper = strGuid;
    strUpper.MakeUpper();
    FUZZ_CHECK(PackGuid(strUpper) == strPacked);
    return 0;
}
