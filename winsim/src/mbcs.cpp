// The C run time's multibyte string calls, the C locale and the code pages' lead bytes.
// A character is one byte, or a lead byte and the byte after it; a lead byte right before
// the terminating zero counts as one byte, so no call ever reads past the zero.
#include <winsim/win32.h>

#include "machine.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <string>
#include <strings.h>

namespace {

struct CodePage {
    // The number that _setmbcp, setlocale's ".CodePage" and machine.ini's CodePage refer to.
    unsigned nNumber;
    unsigned char lead1First, lead1Last, lead2First, lead2Last;  // lead-byte ranges; 0 0 for none
};

// The code pages a process can select; the double-byte ones with their lead-byte ranges.
const CodePage CODE_PAGES[] = {
    {932, 0x81, 0x9F, 0xE0, 0xFC},
    {936, 0x81, 0xFE, 0, 0},
    {949, 0x81, 0xFE, 0, 0},
    {950, 0x81, 0xFE, 0, 0},
    {437, 0, 0, 0, 0},  {850, 0, 0, 0, 0},  {874, 0, 0, 0, 0},  {1250, 0, 0, 0, 0}, {1251, 0, 0, 0, 0},
    {1252, 0, 0, 0, 0}, {1253, 0, 0, 0, 0}, {1254, 0, 0, 0, 0}, {1255, 0, 0, 0, 0}, {1256, 0, 0, 0, 0},
    {1257, 0, 0, 0, 0}, {1258, 0, 0, 0, 0},
};

// Linear search; nullptr means a code page _setmbcp and ResolveLocale reject.
const CodePage* FindCodePage(unsigned nNumber)
{
    for (const CodePage& cp : CODE_PAGES) {
        if (cp.nNumber == nNumber)
            return &cp;
    }
    return nullptr;
}

bool IsLeadByteIn(unsigned nCodePage, unsigned c)
{
    // A code page absent from the table, e.g. a machine CodePage of 65001, has no lead bytes, so
    // all its text is single-byte.
    const CodePage* cp = FindCodePage(nCodePage);
    if (!cp || c > 0xFF)
        return false;
    // Testing the last byte keeps a 0 0 range from matching byte 0. In 932, 0x83 and 0xE0 lead;
    // 0xA0 does not.
    return (cp->lead1Last && c >= cp->lead1First && c <= cp->lead1Last) ||
           (cp->lead2Last && c >= cp->lead2First && c <= cp->lead2Last);
}

// The multibyte code page follows the machine's ANSI code page until the process selects one.
bool g_bMbcpSelected = false;
// Read only while g_bMbcpSelected; _MB_CP_SBCS may be stored here, and since no table entry has
// that number, no byte leads.
int g_nMbcp = 0;

// Evaluated on every call, so a reloaded machine's CodePage applies until something is selected.
int CurrentMbcp() { return g_bMbcpSelected ? g_nMbcp : static_cast<int>(winsim::AnsiCodePage()); }

bool IsLead(unsigned char c) { return IsLeadByteIn(static_cast<unsigned>(CurrentMbcp()), c); }

// Bytes of the character at p: 1 or 2.
size_t CharLength(const unsigned char* p) { return IsLead(p[0]) && p[1] != 0 ? 2 : 1; }

// The character at p as one number: a double-byte character with its lead byte in the high byte.
unsigned CharValue(const unsigned char* p)
{
    // In 932, bytes 0x82 0x60 give 0x8260; a lead byte just before the zero gives 0x82 alone.
    return CharLength(p) == 2 ? (static_cast<unsigned>(p[0]) << 8) | p[1] : p[0];
}

// ASCII only, so _mbsicmp ignores the case of ASCII letters and nothing else.
unsigned SingleByteLower(unsigned c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Full-width Latin letters of code page 932: a-z at 0x8281..0x829A, A-Z at 0x8260..0x8279.
const unsigned FULLWIDTH_UPPER_A = 0x8260, FULLWIDTH_LOWER_A = 0x8281, LETTER_COUNT = 26;

unsigned ChangeCase(unsigned c, bool bUpper)
{
    if (c <= 0xFF) {
        if (bUpper)
            return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
        return SingleByteLower(c);
    }
    if (CurrentMbcp() != 932)
        return c;
    const unsigned from = bUpper ? FULLWIDTH_LOWER_A : FULLWIDTH_UPPER_A;
    const unsigned to = bUpper ? FULLWIDTH_UPPER_A : FULLWIDTH_LOWER_A;
    // Uppering 0x8283 (full-width c): 0x8283 - 0x8281 + 0x8260 = 0x8262, full-width C.
    return c >= from && c < from + LETTER_COUNT ? c - from + to : c;
}

unsigned char* ChangeCaseOfText(unsigned char* str, bool bUpper)
{
    // A case change keeps each character's byte count (ASCII stays ASCII, 932 full-width letters
    // keep lead byte 0x82), so stepping by CharLength after the rewrite still lands on the next
    // character.
    for (unsigned char* p = str; *p; p += CharLength(p)) {
        const unsigned c = ChangeCase(CharValue(p), bUpper);
        if (CharLength(p) == 2) {
            p[0] = static_cast<unsigned char>(c >> 8);
            p[1] = static_cast<unsigned char>(c & 0xFF);
        } else {
            p[0] = static_cast<unsigned char>(c);
        }
    }
    return str;
}

// Orders by character value, so in 932 every double-byte character (value 0x8100 or more) sorts
// after every single byte; the result is -1, 0 or 1.
int CompareText(const unsigned char* s1, const unsigned char* s2, bool bIgnoreCase)
{
    for (;;) {
        // No code page leads with an ASCII byte: equal ASCII runs, as in paths, are passed over quickly.
        while (*s1 == *s2 && *s1 != 0 && *s1 < 0x80) {
            ++s1;
            ++s2;
        }
        // The fast loop stops before any byte of 0x80 or above and only restarts on character
        // boundaries, so a trail byte in the ASCII range is never compared alone. A string that
        // ended has value 0, so a prefix sorts first.
        unsigned c1 = CharValue(s1), c2 = CharValue(s2);
        if (bIgnoreCase) {
            c1 = SingleByteLower(c1);
            c2 = SingleByteLower(c2);
        }
        if (c1 != c2)
            return c1 < c2 ? -1 : 1;
        // c1 equals c2 here, so both strings ended together.
        if (c1 == 0)
            return 0;
        s1 += CharLength(s1);
        s2 += CharLength(s2);
    }
}

// --- the C locale ---

struct LocaleEntry {
    // The language, country and tag forms that ResolveLocale accepts, matched without regard to
    // ASCII case.
    const char* pszLanguage;
    const char* pszLanguageAbbrev;
    const char* pszCountry;
    const char* pszCountryAbbrev;
    const char* pszTag;
    unsigned nCodePage;
};

// For the machine's own locale the first entry with its code page wins: 1252 resolves to
// English_United States.1252, not German.
const LocaleEntry LOCALES[] = {
    {"Japanese", "jpn", "Japan", "JPN", "ja-JP", 932},
    {"English", "enu", "United States", "USA", "en-US", 1252},
    {"German", "deu", "Germany", "DEU", "de-DE", 1252},
    {"French", "fra", "France", "FRA", "fr-FR", 1252},
    {"Korean", "kor", "Korea", "KOR", "ko-KR", 949},
    {"Chinese (Simplified)", "chs", "China", "CHN", "zh-CN", 936},
    {"Chinese (Traditional)", "cht", "Taiwan", "TWN", "zh-TW", 950},
};

// strcasecmp folds ASCII only: "JAPANESE" and "jpn" match.
bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Windows locale names: "Language[_Country][.CodePage]" (full or three-letter names), a
// language tag such as "ja-JP", "C", or "" for the machine's own locale.
bool ResolveLocale(const char* pszName, std::string& strResolved, unsigned& nCodePage)
{
    // pszName is never null here; winsim_setlocale answers a null name before calling.
    const std::string name(pszName);
    if (name == "C") {
        strResolved = "C";
        nCodePage = 0;
        return true;
    }
    // A machine code page no entry carries, e.g. 437, cannot be resolved, and setlocale returns
    // nullptr.
    if (name.empty()) {
        for (const LocaleEntry& entry : LOCALES) {
            if (entry.nCodePage == winsim::AnsiCodePage()) {
                strResolved = std::string(entry.pszLanguage) + "_" + entry.pszCountry + "." +
                              std::to_string(entry.nCodePage);
                nCodePage = entry.nCodePage;
                return true;
            }
        }
        return false;
    }
    // Tags resolve to the tag itself: "ja-jp" is stored as "ja-JP".
    for (const LocaleEntry& entry : LOCALES) {
        if (SameName(name, entry.pszTag)) {
            strResolved = entry.pszTag;
            nCodePage = entry.nCodePage;
            return true;
        }
    }
    // "jpn_Japan.932" splits into language "jpn", country "Japan" and digits "932"; "German.850"
    // has no country.
    const size_t nDot = name.find('.');
    const std::string head = name.substr(0, nDot);
    const size_t nUnderscore = head.find('_');
    const std::string language = head.substr(0, nUnderscore);
    const std::string country = nUnderscore == std::string::npos ? "" : head.substr(nUnderscore + 1);
    for (const LocaleEntry& entry : LOCALES) {
        if (!SameName(language, entry.pszLanguage) && !SameName(language, entry.pszLanguageAbbrev))
            continue;
        // A country that does not belong to the named language, as in "English_Germany", fails
        // outright.
        if (nUnderscore != std::string::npos && !SameName(country, entry.pszCountry) &&
            !SameName(country, entry.pszCountryAbbrev))
            return false;
        nCodePage = entry.nCodePage;
        if (nDot != std::string::npos) {
            const std::string digits = name.substr(nDot + 1);
            // At most five digits, so stoul cannot overflow; the number must still be in
            // CODE_PAGES, so ".65001" fails.
            if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
                return false;
            nCodePage = static_cast<unsigned>(std::stoul(digits));
            if (!FindCodePage(nCodePage))
                return false;
        }
        // Always the full names: "jpn_JPN" becomes "Japanese_Japan.932", and "German.850" becomes
        // "German_Germany.850".
        strResolved = std::string(entry.pszLanguage) + "_" + entry.pszCountry + "." + std::to_string(nCodePage);
        return true;
    }
    return false;
}

// The categories that the Windows run time knows, in the order of its composite names.
const int CATEGORIES[] = {LC_COLLATE, LC_CTYPE, LC_MONETARY, LC_NUMERIC, LC_TIME};
// Indexed in step with CATEGORIES; LC_ALL has no slot.
const char* const CATEGORY_NAMES[] = {"LC_COLLATE", "LC_CTYPE", "LC_MONETARY", "LC_NUMERIC", "LC_TIME"};
const int CATEGORY_COUNT = 5;

// Each category's locale name, all "C" until setlocale changes one.
std::string g_localeNames[CATEGORY_COUNT] = {"C", "C", "C", "C", "C"};
// setlocale's return points into this one buffer, which the next setlocale call overwrites.
std::string g_queriedName;

int CategoryIndex(int category)
{
    for (int i = 0; i < CATEGORY_COUNT; ++i) {
        if (CATEGORIES[i] == category)
            return i;
    }
    return -1;
}

char* CurrentLocaleName(int category)
{
    if (category != LC_ALL) {
        g_queriedName = g_localeNames[CategoryIndex(category)];
    } else {
        bool bAllSame = true;
        for (const std::string& strName : g_localeNames)
            bAllSame = bAllSame && strName == g_localeNames[0];
        // When names differ, e.g. only LC_CTYPE Japanese:
        // "LC_COLLATE=C;LC_CTYPE=Japanese_Japan.932;LC_MONETARY=C;LC_NUMERIC=C;LC_TIME=C".
        g_queriedName = bAllSame ? g_localeNames[0] : "";
        for (int i = 0; !bAllSame && i < CATEGORY_COUNT; ++i)
            g_queriedName += std::string(i ? ";" : "") + CATEGORY_NAMES[i] + "=" + g_localeNames[i];
    }
    return &g_queriedName[0];
}

}  // namespace

extern "C" {

// Whole character values are compared, so in 932 searching for '\\' (0x5C) skips the trail byte of
// 0x95 0x5C. A c of 0 returns the terminating zero.
unsigned char* _mbsrchr(const unsigned char* str, unsigned int c)
{
    const unsigned char* pLast = nullptr;
    const unsigned char* p = str;
    for (; *p; p += CharLength(p)) {
        if (CharValue(p) == c)
            pLast = p;
    }
    if (c == 0)
        pLast = p;
    return const_cast<unsigned char*>(pLast);
}

// A double-byte character is searched for as its combined value, e.g. 0x8260.
unsigned char* _mbschr(const unsigned char* str, unsigned int c)
{
    const unsigned char* p = str;
    for (; *p; p += CharLength(p)) {
        if (CharValue(p) == c)
            return const_cast<unsigned char*>(p);
    }
    return c == 0 ? const_cast<unsigned char*>(p) : nullptr;
}

// Candidates start only on character boundaries and then compare byte for byte; an empty substring
// matches at str.
unsigned char* _mbsstr(const unsigned char* str, const unsigned char* substr)
{
    const size_t nSubLength = std::strlen(reinterpret_cast<const char*>(substr));
    if (nSubLength == 0)
        return const_cast<unsigned char*>(str);
    for (const unsigned char* p = str; *p; p += CharLength(p)) {
        if (std::strncmp(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(substr), nSubLength) == 0)
            return const_cast<unsigned char*>(p);
    }
    return nullptr;
}

int _mbscmp(const unsigned char* s1, const unsigned char* s2) { return CompareText(s1, s2, false); }

int _mbsicmp(const unsigned char* s1, const unsigned char* s2) { return CompareText(s1, s2, true); }

unsigned char* _mbsupr(unsigned char* str) { return ChangeCaseOfText(str, true); }

unsigned char* _mbslwr(unsigned char* str) { return ChangeCaseOfText(str, false); }

// Each double-byte character is first turned round in place, so that reversing all bytes
// afterwards puts its lead byte back in front.
unsigned char* _mbsrev(unsigned char* str)
{
    unsigned char* p = str;
    while (*p) {
        if (CharLength(p) == 2) {
            std::swap(p[0], p[1]);
            p += 2;
        } else {
            ++p;
        }
    }
    // pFront < pBack is tested first so an empty string never moves pBack before str. In 932, "A"
    // 0x82 0x60 becomes "A" 0x60 0x82 after the first pass, then 0x82 0x60 "A".
    for (unsigned char *pFront = str, *pBack = p; pFront < pBack && pFront < --pBack; ++pFront)
        std::swap(*pFront, *pBack);
    return str;
}

unsigned char* _mbsinc(const unsigned char* current) { return const_cast<unsigned char*>(current + CharLength(current)); }

size_t _mbclen(const unsigned char* c) { return CharLength(c); }

// Values above 0xFF are never lead bytes.
int _ismbblead(unsigned int c) { return c <= 0xFF && IsLead(static_cast<unsigned char>(c)); }

int _getmbcp(void) { return CurrentMbcp(); }

int _setmbcp(int codepage)
{
    // Returns to following the machine's ANSI code page.
    if (codepage == _MB_CP_ANSI) {
        g_bMbcpSelected = false;
        return 0;
    }
    const int nNew = codepage;
    // Negative values other than _MB_CP_ANSI and numbers absent from the table fail with EINVAL
    // and change nothing.
    if (nNew != _MB_CP_SBCS && (nNew < 0 || !FindCodePage(static_cast<unsigned>(nNew)))) {
        errno = EINVAL;
        return -1;
    }
    g_nMbcp = nNew;
    g_bMbcpSelected = true;
    return 0;
}

char* winsim_setlocale(int category, const char* locale)
{
    // An unknown category fails before any state changes; a null locale only queries.
    if (category != LC_ALL && CategoryIndex(category) < 0)
        return nullptr;
    if (!locale)
        return CurrentLocaleName(category);
    std::string strResolved;
    unsigned nCodePage = 0;
    // A name that does not resolve returns before any category or code page is touched.
    if (!ResolveLocale(locale, strResolved, nCodePage))
        return nullptr;
    for (int i = 0; i < CATEGORY_COUNT; ++i) {
        if (category == LC_ALL || category == CATEGORIES[i])
            g_localeNames[i] = strResolved;
    }
    // "C" yields code page 0 and leaves the multibyte code page as it was; otherwise setting
    // LC_ALL or LC_CTYPE selects it, so machine changes stop applying.
    if (nCodePage != 0 && (category == LC_ALL || category == LC_CTYPE)) {
        g_nMbcp = static_cast<int>(nCodePage);
        g_bMbcpSelected = true;
    }
    return CurrentLocaleName(category);
}

// Uses the machine's code page, not the selection: after _setmbcp(936) on a 932 machine, 0xA0
// leads for _ismbblead but not here.
BOOL WINAPI IsDBCSLeadByte(BYTE TestChar) { return IsLeadByteIn(winsim::AnsiCodePage(), TestChar) ? TRUE : FALSE; }

}  // extern "C"
