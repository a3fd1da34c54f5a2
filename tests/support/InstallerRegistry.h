// The build's installer fixtures, and the Windows Installer's registration of products and
// patches, and the uninstall entries of the editions, written as .reg data for a TestMachine.
#pragma once

#include "TestMachine.h"

#include <cstdio>
#include <string>
#include <vector>

namespace installer_test {

// A build-time fixture's host path.
inline std::string FixtureHostPath(const std::string& name)
{
    return std::string(FIXTURES_DIR) + "/" + name;
}

// A build-time fixture as a Windows path on the Z: drive.
inline std::string Fixture(const std::string& name)
{
    std::string path = "Z:" + FixtureHostPath(name);
    for (char& ch : path)
        if (ch == '/')
            ch = '\\';
    return path;
}

// Packed forms of the fixture codes, written out so the tests do not rely on the code they test.
const char kProduct64Packed[] = "4E0A17C3F2B568D4E9317A4C2F9BD650";
const char kStateProductPacked[] = "B6C7D8E994A573842A16F5E4D3C2B1A0";
const char kPatch64Packed[] = "4E3D2C1B6A5FC7B4D8E9F0A1B2C3D4E5";
const char kPatch32Packed[] = "5F4E3D2C7B6AD8C4E9F0A1B2C3D4E5F6";

// The editions' product codes, and the registry views Windows lists them in: the 64-bit one and the
// 32-bit one, each by its SOFTWARE key.
const char kEdition64Code[] = "{3C71A0E4-5B2F-4D86-9E13-A7C4F2B96D05}";
const char kEdition32Code[] = "{8F2D6B19-E40A-47C3-B5D8-1E9A3C70F624}";
const char kView64[] = "SOFTWARE";
const char kView32[] = "SOFTWARE\\WOW6432Node";

const char kProductsKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Installer\\Products\\";
const char kUserDataProductsKey[] =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products\\";

inline std::string RegString(const std::string& text)
{
    std::string quoted = "\"";
    for (char ch : text) {
        if (ch == '\\' || ch == '"')
            quoted += '\\';
        quoted += ch;
    }
    return quoted + "\"";
}

// REG_MULTI_SZ in regedit's hex(7) form (UTF-16LE; the codes are ASCII).
inline std::string RegMultiString(const std::vector<std::string>& items)
{
    std::string hex = "hex(7):";
    auto add = [&hex](unsigned value) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "%s%02x", hex.size() > 7 ? "," : "", value);
        hex += byte;
    };
    auto addChar = [&add](unsigned value) {
        add(value);
        add(0);
    };
    for (const std::string& item : items) {
        for (unsigned char ch : item)
            addChar(ch);
        addChar(0);
    }
    addChar(0);
    return hex;
}

// The key below HKEY_LOCAL_MACHINE in which Windows lists the installed programs of a view.
inline std::string UninstallKey(const std::string& view)
{
    return view + "\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
}

// A program's entry there, with its values; the launcher looks at the entry's name alone.
inline std::string UninstallEntry(const std::string& view, const std::string& name,
                                  const std::string& values = "\"DisplayName\"=\"x\"\n")
{
    return "[HKEY_LOCAL_MACHINE\\" + UninstallKey(view) + "\\" + name + "]\n" + values + "\n";
}

// The registration of a per-machine product; an empty localPackage leaves that value out.
inline std::string ProductReg(const std::string& packedProduct, const std::string& localPackage)
{
    std::string reg = "[" + std::string(kProductsKey) + packedProduct + "]\n\"ProductName\"=\"Fixture\"\n\n";
    reg += "[" + std::string(kUserDataProductsKey) + packedProduct + "\\InstallProperties]\n";
    if (!localPackage.empty())
        reg += "\"LocalPackage\"=" + RegString(localPackage) + "\n";
    return reg + "\n";
}

// The bytes of a build-time fixture.
inline std::string FixtureBytes(const std::string& fixture)
{
    return ReadHostFile(FixtureHostPath(fixture));
}

// Copies a fixture into the machine's C:\Windows\Installer; gives its Windows path.
inline std::string CachePackage(TestMachine& machine, const std::string& fixture, const std::string& name)
{
    std::string path = "C:\\Windows\\Installer\\" + name;
    machine.WriteFile(path, FixtureBytes(fixture));
    return path;
}

}  // namespace installer_test
