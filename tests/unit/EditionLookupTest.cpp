// IsProductInUninstallList: exact subkey names of the uninstall key in one registry view.
#include "EditionLookup.h"
#include "TestMachine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char kCode[] = "{3C71A0E4-5B2F-4D86-9E13-A7C4F2B96D05}";
const std::string kUninstall64 = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const std::string kUninstall32 =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

std::string Keys(const std::string& root, std::initializer_list<std::string> names)
{
    std::string reg;
    for (const std::string& name : names)
        reg += "[" + root + name + "]\n\"DisplayName\"=\"x\"\n\n";
    return reg;
}

TEST(EditionLookupTest, FindsOnlyTheExactUpperCaseCodeInTheChosenView)
{
    const std::string lower = "{3c71a0e4-5b2f-4d86-9e13-a7c4f2b96d05}";
    const std::string mixed = "{3C71a0E4-5B2F-4D86-9E13-A7C4F2B96D05}";
    const std::string bare = "3C71A0E4-5B2F-4D86-9E13-A7C4F2B96D05";
    const struct {
        std::string reg;
        const char* code;
        BOOL b64BitView;
        BOOL bExpected;
    } cases[] = {
        {Keys(kUninstall64, {kCode}), kCode, TRUE, TRUE},
        {Keys(kUninstall64, {kCode}), "{3c71A0e4-5b2f-4d86-9e13-a7c4f2b96d05}", TRUE, TRUE},
        {Keys(kUninstall64, {lower}), kCode, TRUE, FALSE},
        {Keys(kUninstall64, {mixed}), lower.c_str(), TRUE, FALSE},
        {Keys(kUninstall64, {bare, std::string(kCode) + "x", "x" + std::string(kCode)}), kCode, TRUE, FALSE},
        {Keys(kUninstall64, {kCode}), kCode, FALSE, FALSE},
        {Keys(kUninstall32, {kCode}), kCode, FALSE, TRUE},
        {Keys(kUninstall32, {kCode}), kCode, TRUE, FALSE},
        {"[" + kUninstall64.substr(0, kUninstall64.size() - 1) + "]\n", kCode, TRUE, FALSE},  // no subkeys
        {"", kCode, TRUE, FALSE},                                                           // no uninstall key
    };
    int nCase = 0;
    for (const auto& c : cases) {
        TestMachine machine;
        if (!c.reg.empty())
            machine.AddReg(c.reg);
        EXPECT_EQ(c.bExpected, IsProductInUninstallList(c.code, c.b64BitView)) << "case " << nCase;
        ++nCase;
    }
}

TEST(EditionLookupTest, PassesOverANameTooLongForItsBufferAndGoesOn)
{
    TestMachine machine;
    machine.AddReg(Keys(kUninstall64, {std::string(256, '0'), std::string(255, '1'), kCode}));
    EXPECT_TRUE(IsProductInUninstallList(kCode, TRUE));
}

TEST(EditionLookupTest, LeavesTheCallersCodeAsItWas)
{
    TestMachine machine;
    machine.AddReg(Keys(kUninstall64, {kCode}));
    const CString strCode("{3c71a0e4-5b2f-4d86-9e13-a7c4f2b96d05}");
    EXPECT_TRUE(IsProductInUninstallList(strCode, TRUE));
    EXPECT_EQ("{3c71a0e4-5b2f-4d86-9e13-a7c4f2b96d05}", strCode);
}

}  // namespace
