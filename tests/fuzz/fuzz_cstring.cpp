// CString's multibyte-aware operations on arbitrary bytes, ill-formed double-byte text included.
// Input: a search character, a search text (ended by a zero byte), two offsets, then the subject.
#include "FuzzMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    FuzzMachineFolder();
    CFuzzInput input(pData, nSize);
    // The terminating zero counts as found, as with the run time's searches: search for a real byte.
    const uint8_t nByte = input.TakeByte();
    const char ch = static_cast<char>(nByte != 0 ? nByte : '\\');
    const CString strSub = input.TakeText(8);
    const int nFirst = static_cast<signed char>(input.TakeByte());
    const int nCount = static_cast<signed char>(input.TakeByte());
    const CString strText = input.TakeRest();
    const int nLength = strText.GetLength();

    const int nFound = strText.Find(ch);
    FUZZ_CHECK(nFound >= -1 && nFound < nLength);
    if (nFound >= 0)
        FUZZ_CHECK(strText[nFound] == ch);
    const int nFoundFrom = strText.Find(ch, nFirst);
    FUZZ_CHECK(nFoundFrom >= -1 && nFoundFrom < nLength);
    const int nSubFound = strText.Find(strSub, nFirst);
    FUZZ_CHECK(nSubFound >= -1 && nSubFound <= nLength);
    const int nLast = strText.ReverseFind(ch);
    FUZZ_CHECK(nLast >= -1 && nLast < nLength);
    FUZZ_CHECK((nFound < 0) == (nLast < 0));
    if (nLast >= 0)
        FUZZ_CHECK(nLast >= nFound && strText[nLast] == ch);

    FUZZ_CHECK(strText.Mid(nFirst).GetLength() <= nLength);
    FUZZ_CHECK(strText.Mid(nFirst, nCount).GetLength() <= nLength);
    FUZZ_CHECK(strText.Left(nCount).GetLength() <= nLength);
    FUZZ_CHECK(strText.Right(nCount).GetLength() <= nLength);

    CString strUpper = strText;
    strUpper.MakeUpper();
    CString strLower = strText;
    strLower.MakeLower();
    // Case changes keep every character's size; the comparison ignores single-byte case only.
    FUZZ_CHECK(strUpper.GetLength() == nLength && strLower.GetLength() == nLength);
    CString strUpperOfLower = strLower;
    FUZZ_CHECK(strUpperOfLower.MakeUpper() == strUpper);
    FUZZ_CHECK(strText.Compare(strText) == 0);
    FUZZ_CHECK((strText.Compare(strSub) == 0) == (strText == strSub));
    const int nOrder = strText.CompareNoCase(strSub);
    const int nBack = strSub.CompareNoCase(strText);
    FUZZ_CHECK((nOrder < 0) == (nBack > 0) && (nOrder == 0) == (nBack == 0));

    CString strReversed = strText;
    strReversed.MakeReverse();
    FUZZ_CHECK(strReversed.GetLength() <= nLength);

    CString strRemoved = strText;
    const int nRemoved = strRemoved.Remove(ch);
    FUZZ_CHECK(nRemoved >= 0 && strRemoved.GetLength() == nLength - nRemoved);
    FUZZ_CHECK(strRemoved.Find(ch) == -1);
    return 0;
}
