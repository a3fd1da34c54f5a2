#include "PackedGuid.h"

#include <gtest/gtest.h>

namespace {

const char kExamplePacked[] = "87654321CBA90FED21436587A9CBED0F";

class PackGuidTest : public ::testing::Test {
protected:
    void SetUp() override { setlocale(LC_ALL, "Japanese"); }
};

TEST_F(PackGuidTest, WorkedExample)
{
    CString strGuid = "{12345678-9abc-def0-1234-56789abcdef0}";
    EXPECT_STREQ(kExamplePacked, PackGuid(strGuid));
    EXPECT_STREQ("{12345678-9abc-def0-1234-56789abcdef0}", strGuid) << "the caller's text stays as it was";
}

TEST_F(PackGuidTest, EdgeCases)
{
    struct Case {
        const char* input;
        const char* expected;
    } cases[] = {
        {"{12345678-9ABC-DEF0-1234-56789ABCDEF0}", kExamplePacked},
        {"12345678-9abc-def0-1234-56789abcdef0", kExamplePacked},
        {"{12345678-9abc-def0-1234-56789abcdef0}-FFFF", kExamplePacked},
        {"--{12345678--9abc-def0-1234-56789abcdef0}--", kExamplePacked},
        {"{1234}{5678}-9ABC-DEF0-1234-56789ABCDEF0", kExamplePacked},
        {"{12345678-9abc-def0-1234}", ""},
        {"", ""},
        {"{}", ""},
        {"{12345678-9abc-def0-1234-56789abcdef}", ""},
        {"{12345678-9abc-def0-1234-56789abcdef0};{12345678-9abc-def0-1234-56789abcdef0}", ""},
        {"{1-2-3-4-5}", "12354"},
        {"{zyxwvuts-9abc-def0-1234-56789abcdef0}", "STUVWXYZCBA90FED21436587A9CBED0F"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.expected, PackGuid(c.input)) << c.input;
}

// Code page 932 text: "ボ" is 83 7B, its trail byte the value of "{"; "ａ" (82 81) upper-cases to
// "Ａ" (82 60).
TEST_F(PackGuidTest, DoubleByteCharactersMoveWhole)
{
    struct Case {
        const char* input;
        const char* expected;
    } cases[] = {
        {"{\x83\x7B"
         "345678-9abc-def0-1234-56789abcdef0}",
         "876543\x83\x7B"
         "CBA90FED21436587A9CBED0F"},
        {"{12345678-9abc-def0-\x82\x81"
         "34-56789abcdef0}",
         "87654321CBA90FED\x82\x60"
         "436587A9CBED0F"},
        // A double-byte character across two pairs (after upper-casing): the lead byte at the end of
        // the first pair stands alone.
        {"{12345678-9abc-def0-1\x82\x81"
         "4-56789abcdef0}",
         "87654321CBA90FED\x82"
         "1"
         "4"
         "\x60"
         "6587A9CBED0F"},
        // A lead byte left at the end of the text is kept as a byte of its own.
        {"{12345678-9abc-def0-1234-56789abcdef\x83",
         "87654321CBA90FED21436587A9CBED\x83"
         "F"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.expected, PackGuid(c.input)) << c.input;
}

}  // namespace
