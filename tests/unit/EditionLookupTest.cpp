// IsProductInUninstallList: exact subkey names of the uninstall key in one registry view.
#include "EditionLookup.h"
#include "InstallerRegistry.h"
#include "TestMachine.h"

#include <gtest/gtest.h>

#include <string>

using namespace installer_test;

namespace {

// Builds .reg text with one uninstall entry for each name, all in the given view.
std::string Keys(const char* view, std::initializer_list<std::string> names)
{
    std::string reg;
    for (const std::string& name : names)
        reg += UninstallEntry(view, name);
    return reg;
}

TEST(EditionLookupTest, FindsOnlyTheExactUpperCaseCodeInTheChosenView)
{
    // Given codes in any letter case match an upper-case key name, but a key name in lower or
    // mixed case never matches, and neither does a name that only contains the code or lacks its
    // braces.
    const std::string lower = "{3c71a0e4-5b2f-4d86-9e13-a7c4f2b96d05}";
    const std::string mixed = "{3C71a0E4-5B2F-4D86-9E13-A7C4F2B96D05}";
    const std::string bare = "3C71A0E4-5B2F-4D86-9E13-A7C4F2B96D05";
    const struct {
        std::string reg;
        const char* code;
        BOOL b64BitView;
        BOOL bExpected;
    } cases[] = {
        {Keys(kView64, {kEdition64Code}), kEdition64Code, TRUE, TRUE},
        {Keys(kView64, {kEdition64Code}), "{3c71A0e4-5b2f-4d86-9e13-a7c4f2b96d05}", TRUE, TRUE},
        {Keys(kView64, {lower}), kEdition64Code, TRUE, FALSE},
        {Keys(kView64, {mixed}), lower.c_str(), TRUE, FALSE},
        {Keys(kView64, {bare, std::string(kEdition64Code) + "x", "x" + std::string(kEdition64Code)}), kEdition64Code,
         TRUE, FALSE},
        {Keys(kView64, {kEdition64Code}), kEdition64Code, FALSE, FALSE},
        {Keys(kView32, {kEdition64Code}), kEdition64Code, FALSE, TRUE},
        {Keys(kView32, {kEdition64Code}), kEdition64Code, TRUE, FALSE},
        {"[HKEY_LOCAL_MACHINE\\" + UninstallKey(kView64) + "]\n", kEdition64Code, TRUE, FALSE},  // no subkeys
        {"", kEdition64Code, TRUE, FALSE},                                                       // no uninstall key
    };
    // Counts the cases so a failure names its row.
    int nCase = 0;
    for (const auto& c : cases) {
        // A fresh machine for each case, so no registry entries carry over from the previous row.
        TestMachine machine;
        // An empty row adds no .reg file at all, so the uninstall key itself is missing.
        if (!c.reg.empty())
            machine.AddReg(c.reg);
        EXPECT_EQ(c.bExpected, IsProductInUninstallList(c.code, c.b64BitView)) << "case " << nCase;
        ++nCase;
    }
}

TEST(EditionLookupTest, PassesOverANameTooLongForItsBufferAndGoesOn)
{
    TestMachine machine;
    // The 256-character name is passed over, and enumeration still reaches the product code.
    machine.AddReg(Keys(kView64, {std::string(256, '0'), std::string(255, '1'), kEdition64Code}));
    EXPECT_TRUE(IsProductInUninstallList(kEdition64Code, TRUE));
}

TEST(EditionLookupTest, LeavesTheCallersCodeAsItWas)
{
    TestMachine machine;
    machine.AddReg(Keys(kView64, {kEdition64Code}));
    // The code is given in lower case; it still matches, and the caller's CString keeps its
    // lower-case text.
    const CString strCode("{3c71a0e4-5b2f-4d86-9e13-a7c4f2b96d05}");
    EXPECT_TRUE(IsProductInUninstallList(strCode, TRUE));
    EXPECT_EQ("{3c71a0e4-5b2f-4d86-9e13-a7c4f2b96d05}", strCode);
}

}  // namespace
