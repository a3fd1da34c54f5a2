// winsim internals: the registry as loaded from the machine's .reg files.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace winsim {

struct RegValue {
    unsigned type = 0;
    std::string data;  // as Windows stores it: string types in UTF-16LE
};

struct RegNode {
    std::string name;  // UTF-8, as written
    std::map<std::string, std::unique_ptr<RegNode>> children;  // by folded name, in Windows' order
    std::map<std::string, RegValue> values;                     // by folded name; "" is the default value
    std::vector<RegNode*> ordered;                              // children by index, built on first use
    bool orderedValid = false;
};

enum RegRoot { RootLocalMachine, RootCurrentUser, RootCount };

struct RegTree {
    RegNode roots[RootCount];
};

// The root that a .reg or access.txt name stands for, with the path below it that the name
// implies (HKEY_CLASSES_ROOT is HKLM\SOFTWARE\Classes). False for roots the machine lacks.
bool ParseRootName(const std::string& name, RegRoot& root, std::vector<std::string>& prefix);
// Components of a key path, split at backslashes, empty ones dropped.
std::vector<std::string> SplitKeyPath(const std::string& path);

// Applies one .reg file (raw bytes) to the tree; files without a regedit header are ignored.
void ApplyRegFile(const std::string& bytes, RegTree& tree);

}  // namespace winsim
