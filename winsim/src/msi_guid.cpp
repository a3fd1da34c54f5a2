// GUID texts in the Installer's packed registry form: the first three groups reversed, the
// characters of each following pair exchanged.
#include "msi_internal.h"

#include <cctype>
#include <cstring>

namespace winsim::msi {
namespace {

// Offsets of the 32 digits in the braced text, in the order the packed form takes them.
const int kPackedOrder[32] = {8,  7,  6,  5,  4,  3,  2,  1,  13, 12, 11, 10, 18, 17, 16, 15,
                              21, 20, 23, 22, 26, 25, 28, 27, 30, 29, 32, 31, 34, 33, 36, 35};

bool IsBracedGuid(const char* text) {
    if (!text || std::strlen(text) != 38 || text[0] != '{' || text[37] != '}') return false;
    for (int i = 1; i < 37; ++i) {
        bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

}  // namespace

std::string PackGuid(const char* braced) {
    if (!IsBracedGuid(braced)) return {};
    std::string packed(32, ' ');
    for (int i = 0; i < 32; ++i)
        packed[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(braced[kPackedOrder[i]])));
    return packed;
}

std::string UnpackGuid(const std::string& packed) {
    if (packed.size() != 32) return {};
    std::string braced = "{________-____-____-____-____________}";
    for (int i = 0; i < 32; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(packed[i]))) return {};
        braced[kPackedOrder[i]] = static_cast<char>(std::toupper(static_cast<unsigned char>(packed[i])));
    }
    return braced;
}

}  // namespace winsim::msi
