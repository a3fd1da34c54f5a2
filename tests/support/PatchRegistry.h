// Registry text for the patch checks' machines: product registrations and applied patches.
#pragma once

#include "InstallerRegistry.h"

#include <string>
#include <vector>

namespace installer_test {

const char kUserProductsKey[] = "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Installer\\Products\\";

// One key with its value lines.
inline std::string RegKey(const std::string& path, const std::string& values)
{
    return "[" + path + "]\n" + values + "\n";
}

// The Installer's record of patches applied to a per-machine product, in list order, each in the
// applied state.
inline std::string AppliedPatchesReg(const std::string& packedProduct, const std::vector<std::string>& packedPatches)
{
    std::string values = "\"Patches\"=" + RegMultiString(packedPatches) + "\n";
    std::string states;
    for (const std::string& packed : packedPatches) {
        values += "\"" + packed + "\"=\":Patch\"\n";
        states +=
            RegKey(std::string(kUserDataProductsKey) + packedProduct + "\\Patches\\" + packed, "\"State\"=dword:1");
    }
    return RegKey(std::string(kProductsKey) + packedProduct + "\\Patches", values) + states;
}

}  // namespace installer_test
