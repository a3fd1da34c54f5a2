// CString's multibyte-aware operations on arbitrary bytes, ill-formed double-byte text included.
// Input: a search character, a second text (ended by a zero byte), two offsets, then the subject.
#include "FuzzMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    FuzzMachineFolder();
    CFuzzInput input(pData, nSize);
    // The terminating zero counts as found, as with the run time's searches: search for a real byte.
    const uint8_t nByte = input.TakeByte();
    const char ch = static_cast<char>(nByte != 0 ? nByte : '\\');
    const CString strOther = input.TakeText(8);
    const int nFirst = static_cast<signed char>(input.TakeByte());
    const int nCount = static_cast<signed char>(input.TakeByte());
    const CString strText = input.TakeRest();
    const int nLength = strText.GetLength();

    const int nLast = strText.ReverseFind(ch);
    FUZZ_CHECK(nLast >= -1 && nLast < nLength);
    if (nLast >= 0)
        FUZZ_CHECK(strText[nLast] == ch);

    FUZZ_CHECK(strText.Mid(nFirst).GetLength() <= nLength);
    FUZZ_CHECK(strText.Mid(nFirst, nCount).GetLength() <= nLength);
    FUZZ_CHECK(strText.Left(nCount).GetLength() <= nLength);

    CString strUpper = strText;
    strUpper.MakeUpper();
    // Upper-casing keeps every character's size, and a second pass changes nothing.
    FUZZ_CHECK(strUpper.GetLength() == nLength);
    CString strUpperAgain = strUpper;
    FUZZ_CHECK(strUpperAgain.MakeUpper() == strUpper);
    FUZZ_CHECK(strText.Compare(strText) == 0);
    FUZZ_CHECK((strText.Compare(strOther) == 0) == (strText == strOther));
    // The comparison ignores single-byte case only.
    const int nOrder = strText.CompareNoCase(strOther);
    const int nBack = strOther.CompareNoCase(strText);
    FUZZ_CHECK((nOrder < 0) == (nBack > 0) && (nOrder == 0) == (nBack == 0));

    // Remove takes out exactly the characters that the search finds.
    CString strRemoved = strText;
    const int nRemoved = strRemoved.Remove(ch);
    FUZZ_CHECK(nRemoved >= 0 && strRemoved.GetLength() == nLength - nRemoved);
    FUZZ_CHECK((nRemoved == 0) == (nLast < 0));
    FUZZ_CHECK(strRemoved.ReverseFind(ch) == -1);
    return 0;
}
