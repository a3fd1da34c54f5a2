// GetPrivateProfileStringA: the rules of INI text as Windows reads it.
#include "TestMachine.h"

#include <winsim/testing.h>
#include <winsim/win32.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Covers spaces around names and values, quoting, an empty value, duplicate keys, comment lines, a
// line without '=', multibyte text, a long value, and a second section whose name differs only by
// spaces.
const char kIni[] =
    "; comment line\r\n"
    "[Update]\r\n"
    "  Title  =  Patch  Title  \r\n"
    "Double=\"  quoted  \"\r\n"
    "Single='x'\r\n"
    "Mixed=\"x'\r\n"
    "Inner=a \"b\" c\r\n"
    "Empty=\r\n"
    "Twice=first\r\n"
    "Twice=second\r\n"
    ";Hidden=yes\r\n"
    "NoEquals\r\n"
    "Kana=ソフト\r\n"
    "Long=0123456789\r\n"
    "[ update ]\r\n"
    "Later=from the second section\r\n"
    "[Other]\r\n"
    "Title=other\r\n";

// One lookup: size is the buffer size passed to the call, result the expected return, and value
// the text the buffer should hold afterwards.
struct Case {
    const char* section;
    const char* key;
    const char* fallback;
    DWORD size;
    DWORD result;
    std::string value;
};

void Check(const char* file, const Case* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        char buffer[64];
        // Filled with 'z' so that any byte the call did not write shows up as 'z'.
        std::memset(buffer, 'z', sizeof buffer);
        EXPECT_EQ(c.result, GetPrivateProfileStringA(c.section, c.key, c.fallback, buffer, c.size, file));
        EXPECT_EQ(c.value, std::string(buffer));
    }
}

TEST(ProfileTest, ReadsValuesByWindowsRules)
{
    TestMachine machine;
    machine.WriteFile("C:\\Setup\\Install.dat", kIni);
    // Spaces around values are trimmed, and one matching pair of quotes is stripped ("Double"
    // keeps its inner spaces, "Mixed" keeps its unmatched quotes). Names ignore case, but "[
    // update ]" is a separate section. The first of two equal keys wins. A fallback loses its
    // trailing spaces, and a null fallback gives "". A value longer than the buffer is cut to size
    // - 1 characters, and that count is returned: size 5 gives "0123" and 4.
    const Case cases[] = {
        {"Update", "Title", "~", 64, 12, "Patch  Title"},
        {"UPDATE", "title", "~", 64, 12, "Patch  Title"},
        {"Update", "Double", "~", 64, 10, "  quoted  "},
        {"Update", "Single", "~", 64, 1, "x"},
        {"Update", "Mixed", "~", 64, 3, "\"x'"},
        {"Update", "Inner", "~", 64, 7, "a \"b\" c"},
        {"Update", "Empty", "~", 64, 0, ""},
        {"Update", "Twice", "~", 64, 5, "first"},
        {"Update", "Hidden", "~", 64, 1, "~"},
        {"Update", ";Hidden", "~", 64, 1, "~"},
        {"Update", "NoEquals", "~", 64, 1, "~"},
        {"Update", "Kana", "~", 64, 6, "ソフト"},
        {"Update", "Later", "~", 64, 1, "~"},
        {"Update", "Missing", "def  ", 64, 3, "def"},
        {"Update", "Missing", nullptr, 64, 0, ""},
        {"Nowhere", "Title", "~", 64, 1, "~"},
        {"Other", "Title", "~", 64, 5, "other"},
        {"Update", "Long", "~", 5, 4, "0123"},
        {"Update", "Long", "~", 11, 10, "0123456789"},
        {"Update", "Long", "~", 10, 9, "012345678"},
        {"Update", "Missing", "default", 4, 3, "def"},
    };
    Check("C:\\Setup\\Install.dat", cases, std::size(cases));
}

TEST(ProfileTest, ReadsUnicodeFilesAndKeepsAUtf8MarkAsBytes)
{
    TestMachine machine;
    // A UTF-16 file with its byte-order mark is read as text, while a UTF-8 mark stays as bytes
    // before the first "[", so [Update] is not found there but the next section is; a missing file
    // yields the fallback.
    machine.WriteFile("C:\\Setup\\wide.ini", "\xFF\xFE" + winsim::Utf8ToUtf16(u8"[Update]\r\nKana=ソフト\r\n"));
    machine.WriteFile("C:\\Setup\\marked.ini", "\xEF\xBB\xBF[Update]\r\nKey=value\r\n[Next]\r\nKey=next\r\n");
    const Case wide[] = {{"Update", "Kana", "~", 64, 6, "ソフト"}};
    Check("C:\\Setup\\wide.ini", wide, std::size(wide));
    const Case marked[] = {{"Update", "Key", "~", 64, 1, "~"}, {"Next", "Key", "~", 64, 4, "next"}};
    Check("C:\\Setup\\marked.ini", marked, std::size(marked));
    const Case missing[] = {{"Update", "Key", "~", 64, 1, "~"}};
    Check("C:\\Setup\\missing.ini", missing, std::size(missing));
}

}  // namespace
