// The registry calls over the machine's .reg files, with views and access checks.
#include "machine.h"
#include "machine_state.h"
#include "regstore.h"
#include "text.h"

#include <winsim/win32.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sstream>

namespace winsim {
namespace {

constexpr LSTATUS kErrorKeyDeleted = 1018;
constexpr REGSAM kMaximumAllowed = 0x02000000u;
constexpr REGSAM kViewFlags = KEY_WOW64_32KEY | KEY_WOW64_64KEY;
constexpr REGSAM kAllAccess = 0xFFFFFFFFu;

struct Registry {
    unsigned generation = 0;
    RegTree tree;
    // A rule matches only its exact path and does not reach into subkeys; a path with no entry
    // allows every right.
    std::map<std::string, REGSAM> allowed;  // folded full key path -> largest mask
};

struct OpenKey {
    RegRoot root = RootLocalMachine;
    std::vector<std::string> logical;  // path as the program named it, below the root
    bool view32 = false;
    REGSAM access = 0;
    // Recomputed from logical at every open, so a handle opened from this one re-derives its view.
    std::vector<std::string> physical;  // folded path after the view is applied
};

// Opening at the end gives the size through tellg; a file that cannot be opened yields empty
// bytes, and a short read is cut to what gcount reports.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(in ? static_cast<size_t>(in.tellg()) : 0, '\0');
    in.seekg(0);
    in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in ? bytes.size() : in.gcount()));
    return bytes;
}

std::string RootName(RegRoot root) {
    return root == RootLocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

std::string JoinFolded(RegRoot root, const std::vector<std::string>& folded) {
    std::string path = RootName(root);
    for (const std::string& part : folded) path += "\\" + part;
    return path;
}

// Each line is a key path, blanks, then a hex mask after the last blank; "HKLM\SOFTWARE\X 20019"
// allows KEY_READ on HKEY_LOCAL_MACHINE\SOFTWARE\X. A later line for the same path replaces an
// earlier one.
void LoadAccessRules(Registry& registry, const std::string& folder) {
    std::ifstream in(folder + "/access.txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t split = line.find_last_of("\t ");
        if (split == std::string::npos) continue;
        // Searching back from the split drops the blanks before the mask; an all-blank path gives
        // no parts and the line is skipped.
        std::vector<std::string> parts = SplitKeyPath(line.substr(0, line.find_last_not_of("\t ", split) + 1));
        RegRoot root;
        std::vector<std::string> prefix;
        if (parts.empty() || !ParseRootName(parts[0], root, prefix)) continue;
        std::vector<std::string> folded;
        for (const std::string& part : prefix) folded.push_back(FoldCase(part));
        for (size_t i = 1; i < parts.size(); ++i) folded.push_back(FoldCase(parts[i]));
        // Without a stop check, a mask that is not hex reads as 0 and denies every right.
        registry.allowed[JoinFolded(root, folded)] =
            static_cast<REGSAM>(std::strtoul(line.c_str() + split + 1, nullptr, 16));
    }
}

// The registry of the current machine, parsed once per machine load.
Registry& Current() {
    // Kept to the end of the process: taking a large tree apart at exit would only cost time.
    static Registry& registry = *new Registry;
    // Assigning a fresh Registry drops the old tree and texts; open handles keep their paths and
    // are walked again in the new tree.
    if (registry.generation != MachineGeneration()) {
        registry = Registry();
        registry.generation = MachineGeneration();
        std::string folder = MachineFolder() + "/registry";
        std::vector<std::string> files;
        if (DIR* dir = opendir(folder.c_str())) {
            while (dirent* entry = readdir(dir)) {
                std::string name = entry->d_name;
                // Files are applied in sorted name order onto one tree, so a later file's keys and
                // values are applied over an earlier one's.
                if (name.size() > 4 && FoldCase(name.substr(name.size() - 4)) == ".REG") files.push_back(name);
            }
            closedir(dir);
        }
        std::sort(files.begin(), files.end());
        for (const std::string& name : files) ApplyRegFile(ReadAll(folder + "/" + name), registry.tree);
        LoadAccessRules(registry, folder);
    }
    return registry;
}

std::map<ULONG_PTR, OpenKey>& Handles() {
    static std::map<ULONG_PTR, OpenKey> handles;
    return handles;
}

// The 32-bit view keeps its own HKLM\SOFTWARE subtree, except the keys Windows shares.
std::vector<std::string> ApplyView(RegRoot root, const std::vector<std::string>& logical, bool view32) {
    std::vector<std::string> folded;
    for (const std::string& part : logical) folded.push_back(FoldCase(part));
    // In the 32-bit view, Software\Microsoft becomes SOFTWARE\WOW6432NODE\MICROSOFT. SOFTWARE
    // alone, SOFTWARE\Classes and paths already under WOW6432NODE are left as they are.
    if (view32 && root == RootLocalMachine && folded.size() >= 2 && folded[0] == "SOFTWARE" &&
        folded[1] != "CLASSES" && folded[1] != "WOW6432NODE")
        folded.insert(folded.begin() + 1, "WOW6432NODE");
    return folded;
}

// The handle's key description; predefined roots are open with every right.
bool Lookup(HKEY hKey, OpenKey& key) {
    ULONG_PTR value = reinterpret_cast<ULONG_PTR>(hKey);
    // Resetting first leaves no fields from an earlier key; predefined roots were never checked at
    // open, so they carry every right.
    key = OpenKey();
    key.access = kAllAccess;
    if (hKey == HKEY_LOCAL_MACHINE) return true;
    if (hKey == HKEY_CURRENT_USER) {
        key.root = RootCurrentUser;
        return true;
    }
    if (hKey == HKEY_CLASSES_ROOT) {
        // Matches ParseRootName's HKLM\SOFTWARE\Classes; physical is given already folded because
        // Node uses it without ApplyView.
        key.logical = {"SOFTWARE", "Classes"};
        key.physical = {"SOFTWARE", "CLASSES"};
        return true;
    }
    auto it = Handles().find(value);
    if (it == Handles().end()) return false;
    key = it->second;
    return true;
}

// Only looks up and never creates; children are keyed by folded name, so every part of physical
// must already be folded.
RegNode* Node(const OpenKey& key) {
    RegNode* node = &Current().tree.roots[key.root];
    for (const std::string& part : key.physical) {
        auto it = node->children.find(part);
        if (it == node->children.end()) return nullptr;
        node = it->second.get();
    }
    return node;
}

REGSAM MapGenericRights(REGSAM sam) {
    // Each of the four generic bits becomes the key rights it stands for; 0x80000000 becomes
    // KEY_READ.
    REGSAM mapped = sam & 0x0FFFFFFFu;
    if (sam & 0x80000000u) mapped |= KEY_READ;
    if (sam & 0x40000000u) mapped |= KEY_WRITE;
    if (sam & 0x20000000u) mapped |= KEY_EXECUTE;
    if (sam & 0x10000000u) mapped |= KEY_ALL_ACCESS;
    return mapped;
}

}  // namespace
}  // namespace winsim

using namespace winsim;

extern "C" {

LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
    (void)ulOptions;
    TraceCall("RegOpenKeyExA", std::string(lpSubKey ? lpSubKey : "") + " " + std::to_string(samDesired));
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    OpenKey key;
    if (!Lookup(hKey, key)) return ERROR_INVALID_HANDLE;
    std::string subKey = lpSubKey ? AnsiToUtf8(lpSubKey) : "";
    // A leading backslash is refused, while doubled backslashes elsewhere only yield empty parts
    // that SplitKeyPath drops.
    if (!subKey.empty() && subKey[0] == '\\') return ERROR_BAD_PATHNAME;
    for (const std::string& part : SplitKeyPath(subKey)) key.logical.push_back(part);
    // A view flag in this call wins; without one the key keeps the view copied from its parent
    // handle.
    if (samDesired & KEY_WOW64_32KEY)
        key.view32 = true;
    else if (samDesired & KEY_WOW64_64KEY)
        key.view32 = false;
    key.physical = ApplyView(key.root, key.logical, key.view32);
    if (!Node(key)) return ERROR_FILE_NOT_FOUND;

    auto rule = Current().allowed.find(JoinFolded(key.root, key.physical));
    REGSAM allowed = rule == Current().allowed.end() ? kAllAccess : rule->second;
    REGSAM requested = MapGenericRights(samDesired & ~kViewFlags);
    // MAXIMUM_ALLOWED is replaced by every key right the rule allows; with no rule that is
    // KEY_ALL_ACCESS.
    if (requested & kMaximumAllowed)
        requested = (requested & ~kMaximumAllowed) | (allowed & KEY_ALL_ACCESS);
    // One requested bit outside the rule denies the whole open.
    if (requested & ~allowed) return ERROR_ACCESS_DENIED;
    key.access = requested;

    // Numbers start at 0x1004, step by 4 and only grow, so a closed handle's number is never
    // handed out again.
    static ULONG_PTR next = 0x1000;
    next += 4;
    Handles()[next] = key;
    *phkResult = reinterpret_cast<HKEY>(next);
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                             LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
    OpenKey key;
    if (!Lookup(hKey, key)) return ERROR_INVALID_HANDLE;
    if (!lpName || !lpcchName || lpReserved) return ERROR_INVALID_PARAMETER;
    if (!(key.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    RegNode* node = Node(key);
    if (!node) return kErrorKeyDeleted;
    // The index list is built once, in the children map's folded-name order, and stays until a
    // change resets it; it is shared by every handle on the key.
    if (!node->ordered) {
        node->ordered = std::make_unique<std::vector<RegNode*>>();
        node->ordered->reserve(node->children.size());
        for (auto& child : node->children) node->ordered->push_back(child.second.get());
    }
    if (dwIndex >= node->ordered->size()) return ERROR_NO_MORE_ITEMS;
    std::string name = Utf8ToAnsi((*node->ordered)[dwIndex]->name);
    // Too small a buffer leaves the name, the length and the class untouched.
    if (name.size() >= *lpcchName) return ERROR_MORE_DATA;
    // The class is always empty but still needs room for its terminator.
    if (lpClass && lpcchClass && *lpcchClass < 1) return ERROR_MORE_DATA;
    std::memcpy(lpName, name.c_str(), name.size() + 1);
    *lpcchName = static_cast<DWORD>(name.size());
    if (lpClass && lpcchClass) {
        lpClass[0] = '\0';
        *lpcchClass = 0;
    }
    // No write times are kept, so a zero FILETIME is reported.
    if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                LPDWORD lpcbData) {
    OpenKey key;
    if (!Lookup(hKey, key)) return ERROR_INVALID_HANDLE;
    if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    if (!(key.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    RegNode* node = Node(key);
    if (!node) return kErrorKeyDeleted;
    const auto& values = Values(*node);
    // A null name and "" both select the default value.
    auto it = values.find(FoldCase(lpValueName ? AnsiToUtf8(lpValueName) : ""));
    if (it == values.end()) return ERROR_FILE_NOT_FOUND;
    const RegValue& value = it->second;
    bool text = value.type == REG_SZ || value.type == REG_EXPAND_SZ || value.type == REG_MULTI_SZ;
    // An odd trailing byte of stored text is no character and is dropped with the conversion.
    std::string data = text ? Utf16ToAnsi(value.data.substr(0, value.data.size() & ~static_cast<size_t>(1)))
                            : value.data;
    if (lpType) *lpType = value.type;
    DWORD size = static_cast<DWORD>(data.size());
    // Without lpData only the size is reported; a buffer that is too small gets the needed size
    // and no data.
    if (lpData && *lpcbData < size) {
        *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    if (lpData) std::memcpy(lpData, data.data(), size);
    if (lpcbData) *lpcbData = size;
    return ERROR_SUCCESS;
}

// Nothing is ever written, so flushing only checks the handle.
LSTATUS WINAPI RegFlushKey(HKEY hKey) {
    OpenKey key;
    return Lookup(hKey, key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS WINAPI RegCloseKey(HKEY hKey) {
    // Closing a predefined root always succeeds; any other handle is removed, so closing it a
    // second time fails.
    if (hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CURRENT_USER || hKey == HKEY_CLASSES_ROOT) return ERROR_SUCCESS;
    return Handles().erase(reinterpret_cast<ULONG_PTR>(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // extern "C"
