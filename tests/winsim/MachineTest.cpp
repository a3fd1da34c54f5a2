// Machine settings: the code page, global atoms, string comparison and the command line.
#include "TestMachine.h"

#include <winsim/testing.h>
#include <winsim/win32.h>

#include <gtest/gtest.h>

namespace {

TEST(MachineTest, CodePageComesFromTheMachine)
{
    TestMachine machine;
    // With no configuration the code page is 932, and AnsiToUtf8 converts through it.
    EXPECT_EQ(932u, GetACP());
    EXPECT_EQ(u8"ソフト", winsim::AnsiToUtf8("ソフト"));
    // The changed setting is seen by the next call.
    machine.SetConfig("CodePage", "1252");
    EXPECT_EQ(1252u, GetACP());
    // In 1252 the byte 0xE9 is é; a character that 1252 cannot represent becomes "?".
    EXPECT_EQ("caf\xE9", winsim::Utf8ToAnsi("caf\xC3\xA9"));
    EXPECT_EQ("?", winsim::Utf8ToAnsi(u8"ソ"));
}

TEST(MachineTest, GlobalAtomsListedByTheMachineExist)
{
    TestMachine machine;
    machine.SetConfig("Atoms", u8"First|PRODUCT_SETUP_RUNNING|ソフト");
    struct Case {
        const char* name;
        ATOM atom;
    };
    // Atoms are numbered from 0xC000 in the order they are listed, split on "|", and found
    // whatever their ASCII case. A missing or empty name gives 0 and ERROR_FILE_NOT_FOUND; a found
    // one leaves the error at 0.
    const Case cases[] = {
        {"First", 0xC000}, {"product_setup_running", 0xC001}, {"ソフト", 0xC002}, {"Missing", 0}, {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_EQ(c.atom, GlobalFindAtomA(c.name));
        EXPECT_EQ(c.atom ? 0u : static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    }
}

TEST(MachineTest, StringComparisonFollowsTheLocaleOrder)
{
    struct Case {
        const char* a;
        const char* b;
        int sensitive;
        int insensitive;
    };
    // In the case-sensitive order lowercase comes before uppercase ("abc" before "ABC"),
    // punctuation and digits come before letters, and a prefix comes before the longer string.
    // Null comes before any string and equals null. Results are exactly -1, 0 or 1.
    const Case cases[] = {
        {"abc", "abc", 0, 0},  {"abc", "ABC", -1, 0},  {"ABC", "abd", -1, -1},
        {"b", "A", 1, 1},      {"_x", "a", -1, -1},    {"1", "a", -1, -1},
        {"ab", "abc", -1, -1}, {nullptr, "a", -1, -1}, {nullptr, nullptr, 0, 0},
    };
    TestMachine machine;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " / " + (c.b ? c.b : "(null)"));
        EXPECT_EQ(c.sensitive, lstrcmpA(c.a, c.b));
        EXPECT_EQ(c.insensitive, lstrcmpiA(c.a, c.b));
    }
    // lstrlenA counts bytes: three double-byte characters give 6, and null gives 0.
    EXPECT_EQ(6, lstrlenA("ソフト"));
    EXPECT_EQ(0, lstrlenA(nullptr));
}

TEST(MachineTest, CommandLineQuotesArgumentsForTheArgumentParser)
{
    struct Case {
        const char* program;
        std::vector<const char*> args;
        std::string line;
    };
    // An argument gets quotes when it is empty or has a space or tab. Inner quotes are escaped
    // with a backslash, and backslashes just before a closing quote are doubled; in an unquoted
    // argument, trailing backslashes stay as they are.
    const Case cases[] = {
        {"Update", {}, "Update"},
        {"C:\\Program Files\\Update.exe", {"/q"}, "\"C:\\Program Files\\Update.exe\" /q"},
        {"Update", {"a b", "", "plain"}, "Update \"a b\" \"\" plain"},
        {"Update", {"say \"hi\""}, "Update \"say \\\"hi\\\"\""},
        {"Update", {"C:\\dir with space\\"}, "Update \"C:\\dir with space\\\\\""},
        {"Update", {"C:\\dir\\"}, "Update C:\\dir\\"},
        {"Update", {"tab\there"}, "Update \"tab\there\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.line, winsim::BuildCommandLine(c.program, c.args.data(), static_cast<int>(c.args.size())));
    }
}

}  // namespace
