// winsim internals: the registry as loaded from the machine's .reg files.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace winsim {

struct RegValue {
    unsigned type = 0;
    std::string data;  // as Windows stores it: string types in UTF-16LE
};

// Value lines of one key as read from a .reg file, not yet parsed.
struct PendingValues {
    std::string_view text;  // within RegTree::texts
    bool unicodeFile = false;
};

struct RegNode {
    std::string name;  // UTF-8, as written
    std::map<std::string, std::unique_ptr<RegNode>> children;  // by folded name, in Windows' order
    std::map<std::string, RegValue> values;  // by folded name; "" is the default value; read through Values()
    std::vector<PendingValues> pending;      // applied in order by Values()
    std::vector<RegNode*> ordered;                              // children by index, built on first use
    bool orderedValid = false;
};

enum RegRoot { RootLocalMachine, RootCurrentUser, RootCount };

struct RegTree {
    RegNode roots[RootCount];
    std::vector<std::unique_ptr<std::string>> texts;  // the decoded .reg files that pending values point into
};

// The root that a .reg or access.txt name stands for, with the path below it that the name
// implies (HKEY_CLASSES_ROOT is HKLM\SOFTWARE\Classes). False for roots the machine lacks.
bool ParseRootName(const std::string& name, RegRoot& root, std::vector<std::string>& prefix);
// Components of a key path, split at backslashes, empty ones dropped.
std::vector<std::string> SplitKeyPath(const std::string& path);

// Applies one .reg file (raw bytes) to the tree; files without a regedit header are ignored.
void ApplyRegFile(std::string bytes, RegTree& tree);
// The key's values, with the lines read for it parsed first.
std::map<std::string, RegValue>& Values(RegNode& node);

}  // namespace winsim
