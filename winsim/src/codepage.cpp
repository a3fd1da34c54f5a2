// Text between the machine's ANSI code page, UTF-16LE and UTF-8, through iconv.
#include "machine.h"
#include "text.h"

#include <winsim/win32.h>

#include <cerrno>
#include <cwctype>
#include <iconv.h>
#include <locale.h>
#include <map>
#include <utility>

namespace winsim {
namespace {

// The three encodings a conversion can go from or to; only Ansi depends on the machine.
enum class Form { Ansi, Utf8, Utf16 };

// The ANSI name is rebuilt on each call, so a changed code page selects a different cached
// converter.
std::string IconvName(Form form) {
    switch (form) {
    case Form::Utf8: return "UTF-8";
    case Form::Utf16: return "UTF-16LE";
    case Form::Ansi: break;
    }
    return "CP" + std::to_string(AnsiCodePage());
}

// Bytes of the input character that could not be converted, to step over it.
size_t BadUnitLength(Form form, const unsigned char* p, size_t left) {
    // A bad UTF-16 unit is skipped as two bytes, or as whatever is left when fewer remain.
    if (form == Form::Utf16) return left < 2 ? left : 2;
    if (form == Form::Utf8) {
        // A bad UTF-8 sequence is skipped as its lead byte plus up to three continuation bytes
        // after it.
        size_t n = 1;
        while (n < left && n < 4 && (p[n] & 0xC0) == 0x80) ++n;
        return n;
    }
    return 1;
}

std::string Replacement(Form form) {
    // The question mark is written in the target form, two bytes for UTF-16LE.
    return form == Form::Utf16 ? std::string("?\0", 2) : std::string("?");
}

// The converters made so far, closed when the process ends.
struct ConverterCache {
    // Keyed by the iconv names (from, to); a failed iconv_open is stored too, so it is not
    // retried.
    std::map<std::pair<std::string, std::string>, iconv_t> converters;
    ~ConverterCache() {
        for (auto& entry : converters)
            if (entry.second != reinterpret_cast<iconv_t>(-1)) iconv_close(entry.second);
    }
};

// One converter per pair of encodings, reused across calls; the ANSI name follows the machine.
iconv_t Converter(const std::string& from, const std::string& to) {
    static ConverterCache cache;
    auto key = std::make_pair(from, to);
    auto it = cache.converters.find(key);
    if (it == cache.converters.end())
        it = cache.converters.emplace(key, iconv_open(to.c_str(), from.c_str())).first;
    return it->second;
}

// Declared ahead because AnsiKeepsAscii needs the iconv path itself, not the ASCII shortcut in
// Convert.
std::string ConvertThroughIconv(const std::string& text, Form from, Form to);

bool IsAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// Whether the machine's ANSI code page writes ASCII as UTF-8 does, checked once per code page.
bool AnsiKeepsAscii() {
    // Cached by code page number, so the check is run once for each code page the machine uses.
    static std::map<unsigned, bool> checked;
    auto it = checked.find(AnsiCodePage());
    if (it == checked.end()) {
        std::string ascii;
        for (int c = 1; c < 0x80; ++c) ascii += static_cast<char>(c);
        // Bytes 1 through 0x7F are converted from UTF-8 into ANSI; the shortcut is allowed only if
        // they come back unchanged.
        it = checked.emplace(AnsiCodePage(), ConvertThroughIconv(ascii, Form::Utf8, Form::Ansi) == ascii).first;
    }
    return it->second;
}

std::string Convert(const std::string& text, Form from, Form to) {
    if (text.empty()) return text;
    // Names and paths are mostly ASCII, the same bytes in both forms.
    if (from != Form::Utf16 && to != Form::Utf16 && IsAscii(text) && AnsiKeepsAscii()) return text;
    return ConvertThroughIconv(text, from, to);
}

std::string ConvertThroughIconv(const std::string& text, Form from, Form to) {
    if (text.empty()) return text;
    iconv_t cd = Converter(IconvName(from), IconvName(to));
    // Without a converter for the pair, the input comes back unconverted.
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    // Resets the shift state left over from the last text converted with this cached converter.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    char buffer[4096];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    // Output is drained through a 4096-byte buffer: when it fills, iconv stops, what it wrote is
    // appended and the loop calls again with the remaining input.
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, outPtr - buffer);
        // An invalid or truncated character is replaced by one question mark and skipped, so one
        // bad byte never ends the conversion.
        if (rc == static_cast<size_t>(-1) && (errno == EILSEQ || errno == EINVAL)) {
            size_t skip = BadUnitLength(from, reinterpret_cast<unsigned char*>(in), inLeft);
            in += skip;
            inLeft -= skip;
            out += Replacement(to);
            // Resets the state again so the skipped bytes leave no partial character behind.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

locale_t Utf8Locale() {
    // Made once and kept for the process; FoldCase needs it for towupper_l.
    static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return loc;
}

}  // namespace

std::string AnsiToUtf8(const std::string& ansi) { return Convert(ansi, Form::Ansi, Form::Utf8); }
std::string Utf8ToAnsi(const std::string& utf8) { return Convert(utf8, Form::Utf8, Form::Ansi); }
std::string Utf16ToAnsi(const std::string& utf16) { return Convert(utf16, Form::Utf16, Form::Ansi); }
std::string AnsiToUtf16(const std::string& ansi) { return Convert(ansi, Form::Ansi, Form::Utf16); }
std::string Utf8ToUtf16(const std::string& utf8) { return Convert(utf8, Form::Utf8, Form::Utf16); }
std::string Utf16ToUtf8(const std::string& utf16) { return Convert(utf16, Form::Utf16, Form::Utf8); }

// Always returns at least one piece: empty text gives one empty piece, and "a||b" split on "|"
// gives "a", "", "b".
std::vector<std::string> SplitText(const std::string& text, const char* separators) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t end = text.find_first_of(separators, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return pieces;
        start = end + 1;
    }
}

std::u32string DecodeUtf8(const std::string& utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte fixes the length: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4,
        // anything else 0 and so invalid.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = len != 0 && i + len <= utf8.size();
        for (size_t k = 1; ok && k < len; ++k) {
            unsigned char t = static_cast<unsigned char>(utf8[i + k]);
            ok = (t & 0xC0) == 0x80;
            cp = (cp << 6) | (t & 0x3F);
        }
        // On a bad lead, a short tail or a bad continuation byte, U+FFFD is emitted and only one
        // byte is consumed, so decoding resumes at the next byte.
        out += ok ? cp : U'\uFFFD';
        i += ok ? len : 1;
    }
    return out;
}

// Picks 1 to 4 bytes from the size of each code point, the inverse of DecodeUtf8.
std::string EncodeUtf8(const std::u32string& text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Folds to upper case: pure ASCII takes a fast path that changes only a to z, so "Ab" becomes
// "AB"; other text is decoded and each code point is upper-cased under the C.UTF-8 locale.
std::string FoldCase(const std::string& utf8) {
    bool ascii = true;
    for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        std::string out = utf8;
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return out;
    }
    std::u32string text = DecodeUtf8(utf8);
    for (char32_t& cp : text) cp = static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), Utf8Locale()));
    return EncodeUtf8(text);
}

// Both sides are folded the same way, so comparison ignores case for any character FoldCase maps.
bool EqualNoCase(const std::string& utf8a, const std::string& utf8b) { return FoldCase(utf8a) == FoldCase(utf8b); }

}  // namespace winsim

// Reports the code page that every Ansi conversion above uses.
extern "C" UINT WINAPI GetACP(void) { return winsim::AnsiCodePage(); }
