// lstrcmpA, lstrcmpiA and lstrlenA. The comparisons follow the locale's word order as
// CompareString does for plain text: symbols before digits before letters, letters without case
// first, and for text equal but for case the lower-case letter first.
#include "machine.h"
#include "text.h"

#include <winsim/win32.h>

#include <cstring>

namespace {

// Primary weight of one (upper-cased) character.
unsigned long Weight(char32_t c) {
    if (c < 0x80) {
        bool digit = c >= '0' && c <= '9';
        bool letter = c >= 'A' && c <= 'Z';
        return (digit ? 0x100 : letter ? 0x200 : 0) + c;
    }
    return 0x300 + c;
}

int Compare(LPCSTR a, LPCSTR b, bool ignoreCase) {
    if (!a || !b) return !a && !b ? 0 : !a ? -1 : 1;
    std::u32string textA = winsim::DecodeUtf8(winsim::AnsiToUtf8(a));
    std::u32string textB = winsim::DecodeUtf8(winsim::AnsiToUtf8(b));
    std::u32string upperA = winsim::DecodeUtf8(winsim::FoldCase(winsim::EncodeUtf8(textA)));
    std::u32string upperB = winsim::DecodeUtf8(winsim::FoldCase(winsim::EncodeUtf8(textB)));
    for (size_t i = 0; i < upperA.size() && i < upperB.size(); ++i) {
        unsigned long wa = Weight(upperA[i]);
        unsigned long wb = Weight(upperB[i]);
        if (wa != wb) return wa < wb ? -1 : 1;
    }
    if (upperA.size() != upperB.size()) return upperA.size() < upperB.size() ? -1 : 1;
    if (ignoreCase) return 0;
    for (size_t i = 0; i < textA.size() && i < textB.size(); ++i) {
        bool lowerA = textA[i] != upperA[i];
        bool lowerB = textB[i] != upperB[i];
        if (lowerA != lowerB) return lowerA ? -1 : 1;
    }
    return 0;
}

}  // namespace

extern "C" {

int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2) { return Compare(lpString1, lpString2, false); }
int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2) { return Compare(lpString1, lpString2, true); }
int WINAPI lstrlenA(LPCSTR lpString) { return lpString ? static_cast<int>(std::strlen(lpString)) : 0; }

}  // extern "C"
