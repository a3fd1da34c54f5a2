#include "PackedGuid.h"

#include <vector>

namespace {

// Characters are judged by byte value: a lead byte followed by another byte of the same piece
// of text is one double-byte character; a lead byte at the end of its piece stands alone. So
// ill-formed text is packed byte for byte and nothing is read past its end.
int CharLength(LPCSTR pch, LPCSTR pchEnd)
{
    return (_ismbblead(static_cast<unsigned char>(*pch)) && pch + 1 < pchEnd) ? 2 : 1;
}

CString ReverseChars(LPCSTR pch, int nLength)
{
    CString strResult;
    LPCSTR pchEnd = pch + nLength;
    while (pch < pchEnd) {
        int nChar = CharLength(pch, pchEnd);
        strResult = CString(pch, nChar) + strResult;
        pch += nChar;
    }
    return strResult;
}

CString ReverseChars(const CString& str)
{
    return ReverseChars(str.GetString(), str.GetLength());
}

// Upper-cases by characters; a lead byte left alone at the end is kept as it is, since the run
// time's upper-casing rejects it.
void MakeUpperChars(CString& str)
{
    LPCSTR pch = str.GetString();
    LPCSTR pchEnd = pch + str.GetLength();
    int nWellFormed = 0;
    while (pch + nWellFormed < pchEnd) {
        int nChar = CharLength(pch + nWellFormed, pchEnd);
        if (nChar == 1 && _ismbblead(static_cast<unsigned char>(pch[nWellFormed])))
            break;
        nWellFormed += nChar;
    }
    CString strHead = str.Left(nWellFormed);
    strHead.MakeUpper();
    str = strHead + str.Mid(nWellFormed);
}

// Removes every single-byte ch, stepping over double-byte characters whole.
void RemoveChar(CString& str, char ch)
{
    CString strResult;
    LPCSTR pch = str.GetString();
    LPCSTR pchEnd = pch + str.GetLength();
    while (pch < pchEnd) {
        int nChar = CharLength(pch, pchEnd);
        if (!(nChar == 1 && *pch == ch))
            strResult += CString(pch, nChar);
        pch += nChar;
    }
    str = strResult;
}

// The maximal runs of characters other than '-', in order.
std::vector<CString> SplitGroups(const CString& str)
{
    std::vector<CString> groups;
    CString strGroup;
    LPCSTR pch = str.GetString();
    LPCSTR pchEnd = pch + str.GetLength();
    while (pch < pchEnd) {
        int nChar = CharLength(pch, pchEnd);
        if (nChar == 1 && *pch == '-') {
            if (!strGroup.IsEmpty())
                groups.push_back(strGroup);
            strGroup.Empty();
        } else {
            strGroup += CString(pch, nChar);
        }
        pch += nChar;
    }
    if (!strGroup.IsEmpty())
        groups.push_back(strGroup);
    return groups;
}

}  // namespace

CString PackGuid(CString strGuid)
{
    MakeUpperChars(strGuid);
    RemoveChar(strGuid, '{');
    RemoveChar(strGuid, '}');

    std::vector<CString> groups = SplitGroups(strGuid);
    if (groups.size() < 5)
        return CString();

    CString strPacked = ReverseChars(groups[0]) + ReverseChars(groups[1]) + ReverseChars(groups[2]);
    CString strTail = groups[3] + groups[4];
    if (strTail.GetLength() % 2 != 0)
        return CString();
    for (int i = 0; i < strTail.GetLength(); i += 2)
        strPacked += ReverseChars(strTail.GetString() + i, 2);
    return strPacked;
}
