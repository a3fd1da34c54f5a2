// Product registration read from the machine's registry, in the Installer's own per-machine
// layout (packed GUIDs as key and value names).
#include "msi_internal.h"

#include <cstring>
#include <string>
#include <vector>

using namespace winsim::msi;

namespace {

// The packed product code is appended to this key. The existence of that subkey is what counts as
// the product being registered.
const char kProductsKey[] = "SOFTWARE\\Classes\\Installer\\Products\\";
// Per-machine installer data kept under the LocalSystem SID; product, patch and property subkeys
// hang below it.
const char kUserDataProductsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products\\";

// The Installer service keeps its registration in the 64-bit view.
class CKey {
public:
    explicit CKey(const std::string& path) {
        // On failure m_key stays null, so every query on this key returns false instead of
        // reporting an error.
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &m_key) != ERROR_SUCCESS)
            m_key = nullptr;
    }
    ~CKey() {
        if (m_key) RegCloseKey(m_key);
    }
    CKey(const CKey&) = delete;
    CKey& operator=(const CKey&) = delete;

    bool IsOpen() const { return m_key != nullptr; }

    // The value's bytes and type; false when the key or the value is missing.
    bool Query(const char* name, DWORD& type, std::vector<char>& data) const {
        if (!m_key) return false;
        DWORD size = 0;
        // The first call asks only for the value's size and type.
        if (RegQueryValueExA(m_key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
        // The second call rewrites size with the byte count actually stored, and the vector is
        // trimmed to that count. If the value grew between the two calls, the read fails.
        data.assign(size + 2, '\0');
        if (RegQueryValueExA(m_key, name, nullptr, &type, reinterpret_cast<LPBYTE>(data.data()), &size) !=
            ERROR_SUCCESS)
            return false;
        data.resize(size);
        return true;
    }

    bool QueryString(const char* name, std::string& value) const {
        DWORD type = 0;
        std::vector<char> data;
        if (!Query(name, type, data) || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
        // strnlen is bounded by the data size, so a string stored without a final zero still ends
        // at the data's end, and an embedded zero cuts the string there.
        value.assign(data.data(), strnlen(data.data(), data.size()));
        return true;
    }

    bool QueryDword(const char* name, DWORD& value) const {
        DWORD type = 0;
        std::vector<char> data;
        // Only a REG_DWORD of exactly four bytes is accepted.
        if (!Query(name, type, data) || type != REG_DWORD || data.size() != sizeof value) return false;
        std::memcpy(&value, data.data(), sizeof value);
        return true;
    }

    bool QueryMultiString(const char* name, std::vector<std::string>& values) const {
        DWORD type = 0;
        std::vector<char> data;
        if (!Query(name, type, data) || type != REG_MULTI_SZ) return false;
        // A REG_MULTI_SZ holds zero-terminated strings and ends at the first empty one. For
        // example, "A\0B\0\0" gives {"A", "B"}. Items are appended to what values already holds.
        for (size_t i = 0; i < data.size();) {
            size_t length = strnlen(data.data() + i, data.size() - i);
            if (length == 0) break;
            values.emplace_back(data.data() + i, length);
            i += length + 1;
        }
        return true;
    }

private:
    HKEY m_key = nullptr;
};

bool IsProductRegistered(const std::string& packedProduct) {
    return CKey(kProductsKey + packedProduct).IsOpen();
}

}  // namespace

extern "C" UINT WINAPI MsiGetProductInfoA(LPCSTR szProduct, LPCSTR szAttribute, LPSTR lpValueBuf,
                                          LPDWORD pcchValueBuf) {
    // PackGuid returns an empty string for null or for any text that is not a braced GUID, so an
    // empty product means bad input.
    std::string product = PackGuid(szProduct);
    if (product.empty() || !szAttribute || (lpValueBuf && !pcchValueBuf)) return ERROR_INVALID_PARAMETER;
    if (!IsProductRegistered(product)) return ERROR_UNKNOWN_PRODUCT;
    // Only the cached package's path is kept in this machine's registration.
    std::string value;
    // LocalPackage is the only attribute supported. Any other attribute, or a missing LocalPackage
    // value, gives ERROR_UNKNOWN_PROPERTY.
    if (std::strcmp(szAttribute, INSTALLPROPERTY_LOCALPACKAGE) != 0 ||
        !CKey(kUserDataProductsKey + product + "\\InstallProperties").QueryString("LocalPackage", value))
        return ERROR_UNKNOWN_PROPERTY;
    return CopyOut(value, lpValueBuf, pcchValueBuf);
}

extern "C" UINT WINAPI MsiEnumPatchesA(LPCSTR szProduct, DWORD iPatchIndex, LPSTR lpPatchBuf, LPSTR lpTransformsBuf,
                                       LPDWORD pcchTransformsBuf) {
    std::string product = PackGuid(szProduct);
    // lpPatchBuf has no length parameter. On success it receives the 38-character braced GUID plus
    // a zero.
    if (product.empty() || !lpPatchBuf || !lpTransformsBuf || !pcchTransformsBuf) return ERROR_INVALID_PARAMETER;
    if (!IsProductRegistered(product)) return ERROR_UNKNOWN_PRODUCT;

    // In the product's Patches key, the multi-string "Patches" lists packed patch codes. Each code
    // is also the name of a value in the same key that holds that patch's transforms.
    CKey patches(kProductsKey + product + "\\Patches");
    std::vector<std::string> listed;
    // The result is ignored. A missing list leaves listed empty, and the call ends in
    // ERROR_NO_MORE_ITEMS.
    patches.QueryMultiString("Patches", listed);
    DWORD index = 0;
    for (const std::string& packed : listed) {
        // A listed patch counts when it has transforms and is applied to the product: applied (1), or
        // applied but superseded (2) or obsoleted (4). Registered but not applied (8) does not.
        std::string transforms;
        DWORD state = 0;
        std::string braced = UnpackGuid(packed);
        // Skipped entries do not advance the index.
        if (braced.empty() || !patches.QueryString(packed.c_str(), transforms) || transforms.empty()) continue;
        if (!CKey(kUserDataProductsKey + product + "\\Patches\\" + packed).QueryDword("State", state) ||
            (state != 1 && state != 2 && state != 4))
            continue;
        // Only qualifying patches are counted. With A in state 8, B in state 1 and C in state 2,
        // index 0 gives B, index 1 gives C and index 2 gives ERROR_NO_MORE_ITEMS.
        if (index++ != iPatchIndex) continue;
        // If the transforms buffer is too small, the patch buffer is left untouched and
        // ERROR_MORE_DATA is returned.
        UINT result = CopyOut(transforms, lpTransformsBuf, pcchTransformsBuf);
        if (result == ERROR_SUCCESS) {
            braced.copy(lpPatchBuf, braced.size());
            lpPatchBuf[braced.size()] = '\0';
        }
        return result;
    }
    return ERROR_NO_MORE_ITEMS;
}
