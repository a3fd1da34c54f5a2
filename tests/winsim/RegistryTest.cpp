// The registry calls over .reg files: values, views, access rights, enumeration order.
#include "TestMachine.h"

#include <winsim/testing.h>
#include <winsim/win32.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Fills buffers so that bytes the calls did not write can be recognized.
const char kSentinel = '\x5A';

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loaded in order: the second text sets Name again, deletes Gone with "=-" and deletes the
        // Old key with "[-...]".
        machine.AddReg(
            u8R"([HKEY_LOCAL_MACHINE\SOFTWARE\Vendor\App]
@="default"
"Name"="Value"
"Escaped"="say \"hi\" in C:\\dir"
"Count"=dword:0000002a
"Blob"=hex:01,02,03
"Expand"=hex(2):25,00,54,00,25,00,00,00
"Multi"=hex(7):61,00,00,00,62,00,00,00,00,00
"Bare"=hex(1):41,00,42,00
"Short"=hex(4):01,02
"Long"=hex(4):01,02,03,04,05,06,07,08
"Qword"=hex(b):08,07,06,05,04,03,02,01
"Kana"="ソフト"
"Wrapped"=hex:01,02,\
  03,04
"Gone"="x"

[HKEY_LOCAL_MACHINE\SOFTWARE\Vendor\App\Old]

[HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node\Vendor\App]
"Name"="Value32"

[HKLM\SOFTWARE\Classes\Shared]
"Name"="shared"

[HKCU\Software\Vendor]
"User"="me"
)");
        // A later file overrides and deletes.
        machine.AddReg(
            u8R"([HKEY_LOCAL_MACHINE\SOFTWARE\Vendor\App]
"Name"="Value"
"Gone"=-
[-HKEY_LOCAL_MACHINE\SOFTWARE\Vendor\App\Old]
)");
    }

    TestMachine machine;
};

struct QueryCase {
    // Added to KEY_READ when the key is opened: 0, KEY_WOW64_64KEY or KEY_WOW64_32KEY.
    REGSAM view;
    const char* key;
    const char* value;
    DWORD bufferSize;  // 0: no buffer, only the size is asked
    LSTATUS expected;
    DWORD type;
    DWORD size;
    std::string data;  // what the buffer holds afterwards (sentinel bytes when untouched)
};

TEST_F(RegistryTest, QueryValueFollowsTheDocumentedContract)
{
    const std::string untouched(4, kSentinel);
    // String sizes count the terminating zero, so "Value" is 6. A too small buffer gives
    // ERROR_MORE_DATA with the size needed and leaves the buffer untouched. hex(1) data without a
    // zero comes back without one, and dword-typed data of 2 or 8 bytes keeps its length. A
    // missing value gives type 0 and leaves the size as passed. The 32-bit view reads the
    // WOW6432Node copy, while Classes\Shared reads the same in both views.
    const QueryCase cases[] = {
        {0, "SOFTWARE\\Vendor\\App", "Name", 64, ERROR_SUCCESS, REG_SZ, 6, std::string("Value\0", 6)},
        {0, "SOFTWARE\\Vendor\\App", "NAME", 64, ERROR_SUCCESS, REG_SZ, 6, std::string("Value\0", 6)},
        {0, "software\\VENDOR\\app", "", 64, ERROR_SUCCESS, REG_SZ, 8, std::string("default\0", 8)},
        {0, "SOFTWARE\\Vendor\\App", nullptr, 64, ERROR_SUCCESS, REG_SZ, 8, std::string("default\0", 8)},
        {0, "SOFTWARE\\Vendor\\App", "Escaped", 64, ERROR_SUCCESS, REG_SZ, 19,
         std::string("say \"hi\" in C:\\dir\0", 19)},
        {0, "SOFTWARE\\Vendor\\App", "Name", 0, ERROR_SUCCESS, REG_SZ, 6, ""},
        {0, "SOFTWARE\\Vendor\\App", "Name", 4, ERROR_MORE_DATA, REG_SZ, 6, untouched},
        {0, "SOFTWARE\\Vendor\\App", "Name", 6, ERROR_SUCCESS, REG_SZ, 6, std::string("Value\0", 6)},
        {0, "SOFTWARE\\Vendor\\App", "Count", 64, ERROR_SUCCESS, REG_DWORD, 4, std::string("\x2a\0\0\0", 4)},
        {0, "SOFTWARE\\Vendor\\App", "Blob", 64, ERROR_SUCCESS, REG_BINARY, 3, "\x01\x02\x03"},
        {0, "SOFTWARE\\Vendor\\App", "Wrapped", 64, ERROR_SUCCESS, REG_BINARY, 4, "\x01\x02\x03\x04"},
        {0, "SOFTWARE\\Vendor\\App", "Expand", 64, ERROR_SUCCESS, REG_EXPAND_SZ, 4, std::string("%T%\0", 4)},
        {0, "SOFTWARE\\Vendor\\App", "Multi", 64, ERROR_SUCCESS, REG_MULTI_SZ, 5, std::string("a\0b\0\0", 5)},
        {0, "SOFTWARE\\Vendor\\App", "Bare", 64, ERROR_SUCCESS, REG_SZ, 2, "AB"},
        {0, "SOFTWARE\\Vendor\\App", "Short", 64, ERROR_SUCCESS, REG_DWORD, 2, "\x01\x02"},
        {0, "SOFTWARE\\Vendor\\App", "Long", 4, ERROR_MORE_DATA, REG_DWORD, 8, untouched},
        {0, "SOFTWARE\\Vendor\\App", "Long", 8, ERROR_SUCCESS, REG_DWORD, 8, "\x01\x02\x03\x04\x05\x06\x07\x08"},
        {0, "SOFTWARE\\Vendor\\App", "Qword", 64, ERROR_SUCCESS, REG_QWORD, 8, "\x08\x07\x06\x05\x04\x03\x02\x01"},
        {0, "SOFTWARE\\Vendor\\App", "Kana", 64, ERROR_SUCCESS, REG_SZ, 7, std::string("ソフト\0", 7)},
        {0, "SOFTWARE\\Vendor\\App", "Missing", 64, ERROR_FILE_NOT_FOUND, 0, 64, untouched},
        {0, "SOFTWARE\\Vendor\\App", "Gone", 64, ERROR_FILE_NOT_FOUND, 0, 64, untouched},
        {KEY_WOW64_64KEY, "SOFTWARE\\Vendor\\App", "Name", 64, ERROR_SUCCESS, REG_SZ, 6, std::string("Value\0", 6)},
        {KEY_WOW64_32KEY, "SOFTWARE\\Vendor\\App", "Name", 64, ERROR_SUCCESS, REG_SZ, 8, std::string("Value32\0", 8)},
        {KEY_WOW64_32KEY, "SOFTWARE\\Classes\\Shared", "Name", 64, ERROR_SUCCESS, REG_SZ, 7,
         std::string("shared\0", 7)},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + (c.value ? c.value : "(null)"));
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, c.key, 0, KEY_READ | c.view, &key));
        char buffer[64];
        std::memset(buffer, kSentinel, sizeof buffer);
        DWORD type = 0;
        DWORD size = c.bufferSize;
        // A zero bufferSize passes a null data pointer, so only the type and size are asked for.
        LSTATUS rc = RegQueryValueExA(key, c.value, nullptr, &type,
                                      c.bufferSize ? reinterpret_cast<BYTE*>(buffer) : nullptr, &size);
        EXPECT_EQ(c.expected, rc);
        EXPECT_EQ(c.type, type);
        EXPECT_EQ(c.size, size);
        // Compares only as many bytes as the case expects; the rest of the buffer is not checked.
        EXPECT_EQ(c.data, std::string(buffer, c.data.size()));
        EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(key));
    }
}

struct OpenCase {
    HKEY root;
    const char* key;
    REGSAM access;
    LSTATUS expected;
};

TEST_F(RegistryTest, OpenChecksViewsAndAccessRights)
{
    // App is limited to KEY_READ and its WOW6432Node copy to KEY_QUERY_VALUE.
    machine.AddAccessRule("HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\App", KEY_READ);
    machine.AddAccessRule("HKLM\\SOFTWARE\\WOW6432Node\\Vendor\\App", KEY_QUERY_VALUE);
    // Asking for more than a rule grants is ERROR_ACCESS_DENIED. The 32-bit view is checked
    // against the WOW6432Node rule, so KEY_READ is refused there and KEY_QUERY_VALUE is allowed.
    // Vendor has no rule and opens with full access. The deleted Old key is not found, a leading
    // backslash is a bad path name, and an unknown root is an invalid handle.
    const OpenCase cases[] = {
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\App", KEY_READ, ERROR_SUCCESS},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\App", KEY_READ | KEY_WOW64_64KEY, ERROR_SUCCESS},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\App", KEY_ALL_ACCESS, ERROR_ACCESS_DENIED},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\App", KEY_READ | KEY_SET_VALUE, ERROR_ACCESS_DENIED},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\App", KEY_READ | KEY_WOW64_32KEY, ERROR_ACCESS_DENIED},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\App", KEY_QUERY_VALUE | KEY_WOW64_32KEY, ERROR_SUCCESS},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", KEY_ALL_ACCESS, ERROR_SUCCESS},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\App\\Old", KEY_READ, ERROR_FILE_NOT_FOUND},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Nothing", KEY_READ, ERROR_FILE_NOT_FOUND},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\Shared", KEY_READ | KEY_WOW64_32KEY, ERROR_SUCCESS},
        {HKEY_LOCAL_MACHINE, "\\SOFTWARE\\Vendor", KEY_READ, ERROR_BAD_PATHNAME},
        {HKEY_CURRENT_USER, "Software\\Vendor", KEY_READ, ERROR_SUCCESS},
        {HKEY_CURRENT_USER, "SOFTWARE\\Vendor\\App", KEY_READ, ERROR_FILE_NOT_FOUND},
        {reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234)), "Software", KEY_READ, ERROR_INVALID_HANDLE},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.key);
        // Preloaded so that a failed open can be seen to write nullptr.
        HKEY key = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0xBAD));
        EXPECT_EQ(c.expected, RegOpenKeyExA(c.root, c.key, 0, c.access, &key));
        if (c.expected == ERROR_SUCCESS) {
            EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(key));
        } else {
            EXPECT_EQ(nullptr, key);
        }
    }
}

TEST_F(RegistryTest, HandlesCarryTheirRightsAndDieWhenClosed)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", 0, KEY_ENUMERATE_SUB_KEYS, &key));
    DWORD size = 0;
    // A handle opened only to enumerate subkeys may not read values.
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegQueryValueExA(key, "Name", nullptr, nullptr, nullptr, &size));
    // A relative open from a 32-bit view handle stays in that view.
    HKEY view32 = nullptr;
    HKEY app = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", 0, KEY_READ | KEY_WOW64_32KEY, &view32));
    // Opened relative to a 32-bit view handle, App resolves under WOW6432Node, so Name reads
    // "Value32".
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(view32, "App", 0, KEY_READ, &app));
    char buffer[16] = {};
    size = sizeof buffer;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(app, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size));
    EXPECT_STREQ("Value32", buffer);
    EXPECT_EQ(ERROR_SUCCESS, RegFlushKey(app));
    for (HKEY open : {key, view32, app})
        EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(open));
    // After RegCloseKey, every call on the handle reports an invalid handle.
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(app));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegFlushKey(app));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegQueryValueExA(app, "Name", nullptr, nullptr, nullptr, &size));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegEnumKeyExA(app, 0, buffer, &size, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(RegistryTest, EnumeratesSubkeysInWindowsOrder)
{
    machine.AddReg(
        u8R"([HKEY_LOCAL_MACHINE\SOFTWARE\List\b]
[HKEY_LOCAL_MACHINE\SOFTWARE\List\_x]
[HKEY_LOCAL_MACHINE\SOFTWARE\List\C]
[HKEY_LOCAL_MACHINE\SOFTWARE\List\a1]
[HKEY_LOCAL_MACHINE\SOFTWARE\List\A]
[HKEY_LOCAL_MACHINE\SOFTWARE\List\ソフト\Inner]
)");
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\List", 0, KEY_READ, &key));
    struct Step {
        DWORD index;
        DWORD bufferSize;
        LSTATUS expected;
        std::string name;  // sentinel bytes when untouched
        DWORD length;
    };
    // Names sort as if uppercased: "_" comes after the letters, since it is above 'Z', and ソフト,
    // which exists only as the parent of Inner, still appears. The length returned excludes the
    // zero, but the buffer must hold it: size 2 for "a1" gives ERROR_MORE_DATA and leaves the
    // buffer untouched, while size 3 succeeds. Past the end, ERROR_NO_MORE_ITEMS leaves the length
    // as passed.
    const Step steps[] = {
        {0, 256, ERROR_SUCCESS, std::string("A\0", 2), 1},
        {1, 256, ERROR_SUCCESS, std::string("a1\0", 3), 2},
        {2, 256, ERROR_SUCCESS, std::string("b\0", 2), 1},
        {3, 256, ERROR_SUCCESS, std::string("C\0", 2), 1},
        {4, 256, ERROR_SUCCESS, std::string("_x\0", 3), 2},
        {5, 256, ERROR_SUCCESS, std::string("ソフト\0", 7), 6},
        {1, 2, ERROR_MORE_DATA, std::string(3, kSentinel), 2},
        {1, 3, ERROR_SUCCESS, std::string("a1\0", 3), 2},
        {5, 6, ERROR_MORE_DATA, std::string(7, kSentinel), 6},
        {6, 256, ERROR_NO_MORE_ITEMS, std::string(3, kSentinel), 256},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.index);
        char name[256];
        std::memset(name, kSentinel, sizeof name);
        DWORD length = step.bufferSize;
        EXPECT_EQ(step.expected, RegEnumKeyExA(key, step.index, name, &length, nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(step.name, std::string(name, step.name.size()));
        EXPECT_EQ(step.length, length);
    }
    RegCloseKey(key);
}

// Values under HKEY_CURRENT_USER as the program reads them back: type and data.
struct UserValue {
    const char* key;
    const char* value;
    DWORD type;
    std::string data;
};

// Opens each key under HKEY_CURRENT_USER and compares the type and exactly the number of bytes the
// call reports.
void ExpectUserValues(const std::vector<UserValue>& cases)
{
    for (const UserValue& c : cases) {
        SCOPED_TRACE(c.value);
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, c.key, 0, KEY_READ, &key));
        char buffer[32];
        DWORD size = sizeof buffer;
        DWORD type = 0;
        EXPECT_EQ(ERROR_SUCCESS,
                  RegQueryValueExA(key, c.value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size));
        EXPECT_EQ(c.type, type);
        EXPECT_EQ(c.data, std::string(buffer, size));
        RegCloseKey(key);
    }
}

TEST_F(RegistryTest, ReadsUtf16AndRegedit4Files)
{
    std::string unicode = winsim::Utf8ToUtf16(
        u8"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wide]\r\n\"Name\"=\"ワイド\"\r\n");
    // A UTF-16 .reg file is marked by its FF FE prefix.
    machine.AddRegBytes("\xFF\xFE" + unicode);
    // REGEDIT4 keeps string data in the ANSI code page.
    machine.AddRegBytes(
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Old]\r\n\"Ansi\"=hex(1):83,5c,00\r\n"
        "\"Text\"=\"plain\"\r\n");
    ExpectUserValues({
        {"Software\\Wide", "Name", REG_SZ, std::string("ワイド\0", 7)},
        {"Software\\Old", "Ansi", REG_SZ, std::string("ソ\0", 3)},
        {"Software\\Old", "Text", REG_SZ, std::string("plain\0", 6)},
    });
}

// Only a file's value lines are kept for later reading: values in groups broken by comments, blank
// lines and other keys, a key named twice and wrapped data all read back as written.
TEST_F(RegistryTest, ReadsValuesKeptFromAnywhereInAFile)
{
    // Values of the Split key come from two groups separated by a comment, blank lines and another
    // key; the later "A" replaces the earlier one, and Wrapped continues over backslash line ends.
    machine.AddReg(
        "[HKEY_CURRENT_USER\\Software\\Split]\r\n\"A\"=\"1\"\r\n; a comment\r\n\"B\"=\"2\"\r\n"
        "\"Wrapped\"=hex:01,\\\r\n  02,\\\r\n  03\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Between]\r\n\"X\"=\"x\"\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Split]\r\n\"C\"=dword:00000003\r\n\"A\"=\"one\"\r\n");
    ExpectUserValues({
        {"Software\\Split", "A", REG_SZ, std::string("one\0", 4)},
        {"Software\\Split", "B", REG_SZ, std::string("2\0", 2)},
        {"Software\\Split", "Wrapped", REG_BINARY, std::string("\x01\x02\x03", 3)},
        {"Software\\Split", "C", REG_DWORD, std::string("\x03\0\0\0", 4)},
        {"Software\\Between", "X", REG_SZ, std::string("x\0", 2)},
    });
}

// A file's key line holding a zero byte names no key the registry can hold: it and its values
// are left out, and enumerated names stay whole C strings.
TEST_F(RegistryTest, KeyLineWithAZeroByteNamesNoKey)
{
    // The second key line holds a zero byte in its name, so neither it nor its Name value is kept.
    machine.AddReg(std::string("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Nul\\Good]\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Nul\\Good") +
                   '\0' + "tail]\n\"Name\"=\"x\"\n");
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nul", 0, KEY_READ, &key));
    char name[256];
    DWORD length = sizeof name;
    // Only Good enumerates: the key name with the zero byte is not listed.
    EXPECT_EQ(ERROR_SUCCESS, RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(std::string("Good"), std::string(name, length));
    length = sizeof name;
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumKeyExA(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr));
    RegCloseKey(key);
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nul\\Good", 0, KEY_READ, &key));
    DWORD size = 0;
    // Name belonged to the key line with the zero byte, so Good has no such value.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(key, "Name", nullptr, nullptr, nullptr, &size));
    RegCloseKey(key);
}

TEST_F(RegistryTest, StaysFastWithTenThousandSubkeys)
{
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Many\\Key" + std::to_string(i) + "]\r\n\"V\"=dword:1\r\n";
    machine.AddReg(text);
    // Timing starts after loading, so it covers only the open and the full enumeration.
    auto start = std::chrono::steady_clock::now();
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Many", 0, KEY_READ, &key));
    DWORD index = 0;
    std::string previous;
    for (;; ++index) {
        char name[256];
        DWORD length = sizeof name;
        if (RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // Each name must sort after the one before it.
        EXPECT_LT(previous, name);
        previous = name;
    }
    RegCloseKey(key);
    EXPECT_EQ(10000u, index);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
