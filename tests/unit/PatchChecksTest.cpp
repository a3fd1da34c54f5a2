/*
 * Checks how a patch is matched against the registry: whether its target product is registered,
 * how the registered package code compares with a listed one, which version an installed product
 * reports, and whether the patch's own code is among those applied to the product. Each case
 * builds a TestMachine with keys under the product's packed code and reads a patch fixture.
 * Comparisons give 1 for a match, 0 for a readable mismatch and -1 when the registered code cannot
 * be read, and the version reader gives 0 when no usable value is found. The last test runs the
 * app's check with no readable patch file.
 */
#include "PatchApplied.h"
#include "PatchTarget.h"
#include "UpdateExeApp.h"

#include "PatchRegistry.h"
#include "TestMachine.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace installer_test;

namespace {

// A package code in packed form, as it is stored under the product key.
const char kPackageCode[] = "0B1A2C3D4E5F60718293A4B5C6D7E8F9";
// The per-machine and per-user keys of the 64-bit product, named by its packed product code.
const std::string kProductKey = std::string(kProductsKey) + kProduct64Packed;
const std::string kUserProductKey = std::string(kUserProductsKey) + kProduct64Packed;

TEST(PatchTargetTest, RegisteredPackageCodeAgainstAListedOne)
{
    struct Case {
        const char* name;
        const char* registration;  // values of the product's key; null: not registered
        bool readOnly;
        const char* listed;
        bool installed;
        int comparison;
    };
    // Comparison ignores letter case but nothing else: blanks or the braced form give 0, as does
    // an empty registered code. A REG_SZ without a terminating null still matches, while
    // REG_EXPAND_SZ, a missing value or a key that allows only KEY_READ give -1; in all of these
    // the product counts as installed.
    const Case cases[] = {
        {"same code", "\"PackageCode\"=\"0B1A2C3D4E5F60718293A4B5C6D7E8F9\"", false, kPackageCode, true, 1},
        {"other letter case", "\"PackageCode\"=\"0b1a2c3d4e5f60718293A4B5C6D7E8F9\"", false,
         "0B1A2C3D4E5F60718293a4b5c6d7e8f9", true, 1},
        {"other code", "\"PackageCode\"=\"0B1A2C3D4E5F60718293A4B5C6D7E8F9\"", false,
         "1B1A2C3D4E5F60718293A4B5C6D7E8F9", true, 0},
        {"blanks beside", "\"PackageCode\"=\"0B1A2C3D4E5F60718293A4B5C6D7E8F9\"", false,
         " 0B1A2C3D4E5F60718293A4B5C6D7E8F9 ", true, 0},
        {"braced form", "\"PackageCode\"=\"0B1A2C3D4E5F60718293A4B5C6D7E8F9\"", false,
         "{D3C2A1B0-F5E4-1706-2839-4A5B6C7D8E9F}", true, 0},
        {"empty registered code", "\"PackageCode\"=\"\"", false, kPackageCode, true, 0},
        {"unterminated registered code",
         "\"PackageCode\"=hex(1):30,00,42,00,31,00,41,00,32,00,43,00,33,00,44,00,34,00,45,00,35,00,46,00,36,00,30,00,"
         "37,00,31,00,38,00,32,00,39,00,33,00,41,00,34,00,42,00,35,00,43,00,36,00,44,00,37,00,45,00,38,00,46,00,39,00",
         false, kPackageCode, true, 1},
        {"read-only registration", "\"PackageCode\"=\"0B1A2C3D4E5F60718293A4B5C6D7E8F9\"", true, kPackageCode, true,
         -1},
        {"code of type REG_EXPAND_SZ",
         "\"PackageCode\"=hex(2):30,00,42,00,31,00,41,00,32,00,43,00,33,00,44,00,34,00,45,00,35,00,46,00,36,00,30,00,"
         "37,00,31,00,38,00,32,00,39,00,33,00,41,00,34,00,42,00,35,00,43,00,36,00,44,00,37,00,45,00,38,00,46,00,39,00,"
         "00,00",
         false, kPackageCode, true, -1},
        {"no code", "\"ProductName\"=\"Fixture\"", false, kPackageCode, true, -1},
        {"not registered", nullptr, false, kPackageCode, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMachine machine;
        if (c.registration)
            machine.AddReg(RegKey(kProductKey, c.registration));
        if (c.readOnly)
            machine.AddAccessRule(kProductKey, KEY_READ);
        const CString strPatch = Fixture("patch64.msp").c_str();
        // The product counts as installed whenever its key exists, whatever its values.
        EXPECT_EQ(c.installed, IsPatchTargetInstalled(strPatch));
        EXPECT_EQ(c.comparison, ComparePatchTargetPackageCode(strPatch, c.listed));
    }
}

// A target that is no single product code packs to nothing, so the key read is the Products key itself.
TEST(PatchTargetTest, TargetThatIsNoSingleProductReadsTheProductsKey)
{
    struct Case {
        const char* name;
        const char* patch;
        std::string key;  // where the registered code is
        int comparison;
    };
    // kProductsKey with its trailing backslash removed.
    const std::string productsKey = std::string(kProductsKey).substr(0, std::strlen(kProductsKey) - 1);
    const Case cases[] = {
        {"no target", "patch64-notarget.msp", productsKey, 1},
        {"two targets", "patch64-twotargets.msp", productsKey, 1},
        {"two targets, the first one registered", "patch64-twotargets.msp", kProductKey, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMachine machine;
        machine.AddReg(RegKey(c.key, "\"PackageCode\"=\"0B1A2C3D4E5F60718293A4B5C6D7E8F9\""));
        const CString strPatch = Fixture(c.patch).c_str();
        EXPECT_TRUE(IsPatchTargetInstalled(strPatch));
        EXPECT_EQ(c.comparison, ComparePatchTargetPackageCode(strPatch, kPackageCode));
    }
}

TEST(PatchTargetTest, UnreadablePatchIsNoTarget)
{
    TestMachine machine;
    // The product is registered, yet a patch whose summary cannot be read is not installed and
    // compares as 0, not -1.
    machine.AddReg(RegKey(kProductKey, "\"PackageCode\"=\"0B1A2C3D4E5F60718293A4B5C6D7E8F9\""));
    const CString strPatch = Fixture("patch-badsummary.msp").c_str();
    EXPECT_FALSE(IsPatchTargetInstalled(strPatch));
    EXPECT_EQ(0, ComparePatchTargetPackageCode(strPatch, kPackageCode));
}

// A per-machine key decides alone whenever it exists, even without a Version, giving 0, and even
// when it opens for reading only; the per-user key is read only when there is no per-machine key.
TEST(InstalledVersionTest, PerMachineRegistrationDecidesOverPerUser)
{
    struct Case {
        const char* name;
        const char* machineValues;  // null: no per-machine key
        const char* userValues;     // null: no per-user key
        DWORD version;
        bool readOnly = false;  // the per-machine key opens for reading only
    };
    // Only a REG_DWORD value counts: text gives 0, a two-byte value is still taken, and eight
    // bytes give 0.
    const Case cases[] = {
        {"per machine", "\"Version\"=dword:011e0901", nullptr, 0x011E0901},
        {"both", "\"Version\"=dword:011e0901", "\"Version\"=dword:02000000", 0x011E0901},
        {"per-machine key without version", "\"ProductName\"=\"Fixture\"", "\"Version\"=dword:02000000", 0},
        {"read-only per-machine key", "\"Version\"=dword:011e0901", "\"Version\"=dword:02000000", 0x011E0901, true},
        {"per user only", nullptr, "\"Version\"=dword:02000000", 0x02000000},
        {"neither", nullptr, nullptr, 0},
        {"version as text", "\"Version\"=\"16910593\"", nullptr, 0},
        {"two-byte version", "\"Version\"=hex(4):01,09", nullptr, 0x0901},
        {"eight-byte version", "\"Version\"=hex(4):01,09,1e,01,00,00,00,00", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMachine machine;
        if (c.machineValues)
            machine.AddReg(RegKey(kProductKey, c.machineValues));
        if (c.userValues)
            machine.AddReg(RegKey(kUserProductKey, c.userValues));
        if (c.readOnly)
            machine.AddAccessRule(kProductKey, KEY_READ);
        EXPECT_EQ(c.version, GetInstalledProductVersion(FIXTURE_PRODUCT64_CODE));
    }
}

TEST(InstalledVersionTest, MalformedProductCodeOpensNoKey)
{
    TestMachine machine;
    // A version right under Products would be found if the empty packed code were used.
    machine.AddReg(RegKey(kProductsKey, "\"Version\"=dword:7f000000"));
    machine.AddReg(RegKey(kProductKey, "\"Version\"=dword:011e0901"));
    // A product code too short to pack yields 0 without reading any key, as does an empty code.
    EXPECT_EQ(0u, GetInstalledProductVersion("{3C71A0E4-5B2F-4D86}"));
    EXPECT_EQ(0u, GetInstalledProductVersion(""));
}

// The 64-bit product, registered with the given patches applied.
std::string AppliedPatches(const std::vector<std::string>& packedPatches)
{
    return RegKey(kProductKey, "\"ProductName\"=\"Fixture\"") + AppliedPatchesReg(kProduct64Packed, packedPatches);
}

// Whole packed codes are compared with their letter case: a lowercase patch code, a missing one,
// or one that only shares a beginning with an applied code gives 0.
TEST(PatchAppliedTest, PatchCodeAmongTheAppliedOnes)
{
    const char kOtherPatchPacked[] = "00112233445566778899AABBCCDDEEFF";
    struct Case {
        const char* name;
        const char* patch;
        std::vector<std::string> applied;
        int result;
    };
    const Case cases[] = {
        {"applied", "patch64.msp", {kPatch64Packed}, 1},
        {"applied after another", "patch64.msp", {kOtherPatchPacked, kPatch64Packed}, 1},
        {"only another applied", "patch64.msp", {kOtherPatchPacked}, 0},
        {"none applied", "patch64.msp", {}, 0},
        {"code in other letter case", "patch64-lower.msp", {kPatch64Packed}, 0},
        {"patch without its own code", "patch64-nocode.msp", {kPatch64Packed}, 0},
        // Whole codes are compared, not their beginnings.
        {"applied code begins the patch's", "patch64-longcode.msp", {kPatch64Packed}, 0},
        {"patch's code begins the applied one", "patch64-shortcode.msp", {kPatch64Packed}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMachine machine;
        machine.AddReg(AppliedPatches(c.applied));
        CString strTargets("untouched");
        EXPECT_EQ(c.result, IsPatchApplied(Fixture(c.patch).c_str(), strTargets));
        // The targets string is replaced by the patch's target product code whether the patch is
        // applied or not.
        EXPECT_STREQ(FIXTURE_PRODUCT64_CODE, strTargets);
    }
}

TEST(PatchAppliedTest, UnreadablePatchGivesNoTargets)
{
    TestMachine machine;
    machine.AddReg(AppliedPatches({kPatch64Packed}));
    CString strTargets("untouched");
    // An unreadable patch gives 0 and empties the targets.
    EXPECT_EQ(0, IsPatchApplied(Fixture("patch-badsummary.msp").c_str(), strTargets));
    EXPECT_STREQ("", strTargets);
}

// Without a patch file, or with a folder in its place, the check answers TRUE and shows no
// message.
TEST(PatchAppliedTest, MissingPatchFileStopsSilently)
{
    struct Case {
        const char* name;
        bool folder;
    };
    const Case cases[] = {{"no patch.msp", false}, {"patch.msp is a folder", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMachine machine;
        machine.AddReg(AppliedPatches({}));
        // The media folder exists in both cases, so only the patch file itself is missing.
        if (c.folder)
            machine.MakeDir("C:\\media\\64\\patch.msp");
        else
            machine.MakeDir("C:\\media\\64");
        CUpdateExeApp app;
        app.m_strBaseDir = "C:\\media\\64\\";
        app.m_strTitle = "Title";
        EXPECT_TRUE(app.IsPatchAlreadyApplied());
        EXPECT_TRUE(machine.Transcript().empty());
    }
}

}  // namespace
