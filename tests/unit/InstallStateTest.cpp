/*
 * Tests GetMsiProperty and GetPackageInstallState against package fixtures, each on a fresh
 * simulated machine. For the install state, Register writes the Installer's product registration,
 * with its cached LocalPackage either a copy of a fixture or one of the broken cases named by a
 * marker. The state cases then check both the result code and the number of message boxes shown.
 * WINSIM_FAIL, set through ScopedEnv for one case at a time, makes winsim give a chosen answer to
 * one Msi read.
 */
#include "InstallState.h"

#include "InstallerRegistry.h"
#include "ScopedEnv.h"
#include "TestMachine.h"

#include <gtest/gtest.h>

#include <string>

using namespace installer_test;

namespace {

class InstallStateTest : public ::testing::Test {
protected:
    TestMachine machine;
};

TEST_F(InstallStateTest, PropertyValueOfAnyLengthIsReadWhole)
{
    // The output starts with other text, so a read that writes nothing would show.
    CString strValue = "before";
    ASSERT_TRUE(GetMsiProperty(Fixture("long-productcode.msi").c_str(), "ProductCode", strValue));
    EXPECT_EQ(FIXTURE_LONG_VALUE_LENGTH, strValue.GetLength());
    // rfind at position 0 checks that the value begins with these digits.
    EXPECT_EQ(0, std::string(strValue).rfind("0123456789ABCDEF", 0));

    // The same CString is read into again and takes the new, shorter value.
    ASSERT_TRUE(GetMsiProperty(Fixture("product64.msi").c_str(), "ProductCode", strValue));
    EXPECT_STREQ(FIXTURE_PRODUCT64_CODE, strValue);
}

TEST_F(InstallStateTest, PropertyThatCannotBeReadLeavesTheOutputAlone)
{
    struct Case {
        const char* fixture;
        const char* property;
    } cases[] = {
        {"no-productcode.msi", "ProductCode"},
        {"product64.msi", "NoSuchRow"},
        {"patch64.msp", "ProductCode"},  // no Property table
        {"missing.msi", "ProductCode"},
    };
    for (const Case& c : cases) {
        CString strValue = "before";
        EXPECT_FALSE(GetMsiProperty(Fixture(c.fixture).c_str(), c.property, strValue)) << c.fixture;
        EXPECT_STREQ("before", strValue) << c.fixture;
    }
}

// A first read that reports length 0: success reads into a one-character buffer, more data is a failure.
TEST_F(InstallStateTest, FirstReadOfLengthZero)
{
    struct Case {
        const char* name;
        const char* answer;  // winsim's answer to the read without a buffer; "" for the true one
        const char* fixture;
        bool result;
        const char* value;
    } cases[] = {
        {"empty value", "", "empty-productcode.msi", true, ""},
        {"success for a longer value", "MsiRecordGetStringA.success0", "product64.msi", false, "before"},
        {"more data", "MsiRecordGetStringA.moredata0", "empty-productcode.msi", false, "before"},
    };
    for (const Case& c : cases) {
        // ScopedEnv puts WINSIM_FAIL back as it was at the end of each iteration, so the chosen
        // answer affects only this case's read.
        ScopedEnv answer("WINSIM_FAIL", c.answer);
        CString strValue = "before";
        EXPECT_EQ(c.result, GetMsiProperty(Fixture(c.fixture).c_str(), "ProductCode", strValue)) << c.name;
        EXPECT_STREQ(c.value, strValue) << c.name;
    }
}

// What the Installer keeps for the state test's product, and the answer for a given package.
struct StateCase {
    const char* name;
    const char* given;   // fixture
    const char* cached;  // fixture copied into C:\Windows\Installer; or one of the markers below
    int expected;
    size_t messages;
};

// Values for cached that Register treats as cases of their own rather than as fixture names.
const char kUnregistered[] = "<unregistered>";
const char kNoLocalPackage[] = "<no LocalPackage>";
const char kDeleted[] = "<deleted>";
const char kFolder[] = "<folder>";
const char kText[] = "<text>";
const char kLongPath[] = "<long path>";

// Returns the LocalPackage path written into the registration, or an empty string when the product
// is left unregistered and no .reg is added.
std::string Register(TestMachine& machine, const std::string& packedProduct, const char* cached)
{
    std::string strCached = cached;
    if (strCached == kUnregistered)
        return {};
    // kNoLocalPackage leaves this empty, so ProductReg gets an empty path.
    std::string localPackage;
    // kDeleted registers a path with no file at it.
    if (strCached == kDeleted)
        localPackage = "C:\\Windows\\Installer\\deleted.msi";
    else if (strCached == kFolder) {
        localPackage = "C:\\Windows\\Installer\\folder.msi";
        machine.MakeDir(localPackage);
    } else if (strCached == kText) {
        localPackage = "C:\\Windows\\Installer\\text.msi";
        machine.WriteFile(localPackage, "no database");
    } else if (strCached == kLongPath) {
        // Five 100-character names give a 525-character path, written as a real file so that only
        // its length sets it apart.
        localPackage = "C:\\Windows\\Installer";
        for (int i = 0; i < 5; ++i)
            localPackage += "\\" + std::string(100, 'l');
        machine.WriteFile(localPackage, "x");
    } else if (strCached != kNoLocalPackage) {
        // Any other value is a fixture name, cached by CachePackage under the name 5c4a1.msi.
        localPackage = CachePackage(machine, strCached, "5c4a1.msi");
    }
    machine.AddReg(ProductReg(packedProduct, localPackage));
    return localPackage;
}

TEST_F(InstallStateTest, StateOfAPackage)
{
    const StateCase cases[] = {
        {"no ProductCode row", "no-productcode.msi", "state-cached.msi", kPackageNotInstalled, 0},
        {"not a database", "readme-not-a-database", "state-cached.msi", kPackageNotInstalled, 0},
        {"product not registered", "state-lower.msi", kUnregistered, kPackageNotInstalled, 0},
        {"no cached package registered", "state-lower.msi", kNoLocalPackage, kPackageNotInstalled, 0},
        {"cached package deleted", "state-lower.msi", kDeleted, kPackageNotInstalled, 0},
        {"cached package is a folder", "state-lower.msi", kFolder, kPackageNotInstalled, 0},
        {"cached path too long", "state-lower.msi", kLongPath, kPackageNotInstalled, 0},
        {"same code, other letter case", "state-lower.msi", "state-cached.msi", kPackageInstalledSame, 0},
        {"other package code", "state-other.msi", "state-cached.msi", kPackageInstalledOther, 0},
        {"given package has no code", "state-nocode.msi", "state-cached.msi", kPackageInstalledOther, 0},
        {"given summary unreadable", "state-badsummary.msi", "state-cached.msi", kPackageInstalledOther, 1},
        // The given package would show a second message if it were read.
        {"cached summary unreadable", "state-badsummary.msi", kText, kPackageInstalledOther, 1},
        {"cached code packs to nothing", "state-badsummary.msi", "state-shortcode.msi", kPackageInstalledOther, 0},
        {"cached package has no code", "state-badsummary.msi", "state-nocode.msi", kPackageInstalledOther, 0},
    };
    for (const StateCase& c : cases) {
        // Each case gets its own machine on top of the fixture's; its destructor points
        // WINSIM_MACHINE back at the fixture's folder.
        TestMachine fresh;
        Register(fresh, kStateProductPacked, c.cached);
        std::string given = Fixture(c.given);
        // This fixture is replaced by a plain-text file written on the machine under an .msi name.
        if (given == Fixture("readme-not-a-database")) {
            given = "C:\\given.msi";
            fresh.WriteFile(given, "plain text");
        }
        EXPECT_EQ(c.expected, GetPackageInstallState(given.c_str())) << c.name;
        // Counts the boxes shown while finding the state; only the cases with an unreadable
        // summary expect one.
        EXPECT_EQ(c.messages, fresh.Transcript().size()) << c.name;
    }
}

TEST_F(InstallStateTest, BuildsOfARealProduct)
{
    // The real 64-bit product is registered with its own package cached: its rebuild counts as
    // another package, the 32-bit build as not installed, and no box is shown.
    Register(machine, kProduct64Packed, "product64.msi");
    EXPECT_EQ(kPackageInstalledSame, GetPackageInstallState(Fixture("product64.msi").c_str()));
    EXPECT_EQ(kPackageInstalledOther, GetPackageInstallState(Fixture("product64-rebuild.msi").c_str()));
    EXPECT_EQ(kPackageNotInstalled, GetPackageInstallState(Fixture("product32.msi").c_str()));
    EXPECT_TRUE(machine.Transcript().empty());
}

}  // namespace
