/*
 * Checks CRegistryKey against keys that SetUp loads into a fresh TestMachine from .reg text, with
 * one key allowed only KEY_READ access. The cases cover four behaviours: a second Open or
 * OpenForRead releases the handle already held, the access mask chosen by OpenForRead persists,
 * destruction closes the key, and QueryStringValue accepts only some value types. The IsOpen
 * helper probes handles with RegFlushKey, which succeeds only on a handle that is still open.
 */
#include "RegistryKey.h"

#include "TestMachine.h"

#include <gtest/gtest.h>

namespace {

// Second holds one value of each type the QueryStringValue test needs. Unterminated is a REG_SZ
// whose UTF-16 data has no terminating zero, Expand and Multi are the expandable and multi-string
// types, and Number is a DWORD.
const char kKeys[] =
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture\\First]\n"
    "\"Text\"=\"first\"\n\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture\\Second]\n"
    "\"Text\"=\"second\"\n"
    "\"Empty\"=\"\"\n"
    "\"Unterminated\"=hex(1):41,00,42,00,43,00\n"
    "\"Expand\"=hex(2):41,00,42,00,00,00\n"
    "\"Multi\"=hex(7):41,00,00,00,42,00,00,00,00,00\n"
    "\"Number\"=dword:00000041\n\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture\\ReadOnly]\n"
    "\"Text\"=\"read only\"\n";

class RegistryKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_machine.AddReg(kKeys);
        // The rule lets ReadOnly be opened with KEY_READ only, so a plain Open, which asks for
        // more, is refused there.
        m_machine.AddAccessRule("HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture\\ReadOnly", KEY_READ);
    }

    // A handle that is still open can be flushed; a closed one is unknown.
    static bool IsOpen(HKEY hKey) { return RegFlushKey(hKey) == ERROR_SUCCESS; }

    TestMachine m_machine;
};

// The first handle is closed whether or not the second open succeeds. After a failed open the
// holder has no handle, and a query returns false and leaves its output as it was.
TEST_F(RegistryKeyTest, OpeningAnotherKeyClosesTheOneHeldFirst)
{
    struct Case {
        const char* name;
        const char* next;
        bool opens;
    };
    const Case cases[] = {
        {"existing key", "SOFTWARE\\Fixture\\Second", true},
        {"missing key", "SOFTWARE\\Fixture\\Missing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Fixture\\First"));
        const HKEY hFirst = key.GetHandle();

        EXPECT_EQ(c.opens, key.OpenForRead(HKEY_LOCAL_MACHINE, c.next));
        EXPECT_FALSE(IsOpen(hFirst));
        CString strValue("untouched");
        EXPECT_EQ(c.opens, key.QueryStringValue("Text", &strValue));
        EXPECT_STREQ(c.opens ? "second" : "untouched", strValue);
        if (!c.opens) {
            EXPECT_EQ(nullptr, key.GetHandle());
        }
    }
}

// Open first fails on the read-only key and leaves no handle. After OpenForRead succeeds, the same
// Open call succeeds too, which shows that the holder keeps using the read mask.
TEST_F(RegistryKeyTest, FullAccessUntilOpenedForReading)
{
    CRegistryKey key;
    EXPECT_FALSE(key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Fixture\\ReadOnly"));
    EXPECT_EQ(nullptr, key.GetHandle());
    EXPECT_TRUE(key.OpenForRead(HKEY_LOCAL_MACHINE, "SOFTWARE\\Fixture\\ReadOnly"));
    // The read-only mask stays for the rest of the holder's life.
    EXPECT_TRUE(key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Fixture\\ReadOnly"));
}

// The handle is copied out before the holder's scope ends, so it can be probed after the
// destructor has run.
TEST_F(RegistryKeyTest, TheEndOfTheHolderClosesItsKey)
{
    HKEY hKey = nullptr;
    {
        CRegistryKey key;
        ASSERT_TRUE(key.OpenForRead(HKEY_LOCAL_MACHINE, "SOFTWARE\\Fixture\\First"));
        hKey = key.GetHandle();
        EXPECT_TRUE(IsOpen(hKey));
    }
    EXPECT_FALSE(IsOpen(hKey));
}

// Only REG_SZ data is returned. A REG_SZ without its own terminator is still read in full, and
// every other type or a missing value gives false without touching the output.
TEST_F(RegistryKeyTest, QueryStringValueReadsOnlyRegSz)
{
    struct Case {
        const char* name;
        bool read;
        const char* value;
    };
    const Case cases[] = {
        {"Text", true, "second"},
        {"Empty", true, ""},
        {"Unterminated", true, "ABC"},  // read whole, ended by the extra zero byte
        // Other types, or no such value: the output stays as it was.
        {"Expand", false, nullptr},
        {"Multi", false, nullptr},
        {"Number", false, nullptr},
        {"Missing", false, nullptr},
    };
    CRegistryKey key;
    ASSERT_TRUE(key.OpenForRead(HKEY_LOCAL_MACHINE, "SOFTWARE\\Fixture\\Second"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString strValue("untouched");
        EXPECT_EQ(c.read, key.QueryStringValue(c.name, &strValue));
        EXPECT_STREQ(c.read ? c.value : "untouched", strValue);
    }
    // A null output pointer gives false even for a value that could otherwise be read.
    EXPECT_FALSE(key.QueryStringValue("Text", nullptr));
}

// A holder that never opened a key fails the query and leaves the output string untouched.
TEST_F(RegistryKeyTest, QueryStringValueWithoutAKeyFails)
{
    CRegistryKey key;
    CString strValue("untouched");
    EXPECT_FALSE(key.QueryStringValue("Text", &strValue));
    EXPECT_STREQ("untouched", strValue);
}

}  // namespace
