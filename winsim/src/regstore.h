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

// What a .reg file leaves for later: the lines of its values, moved together once the file is
// read so that the rest of its text (key names, comments) need not be kept.
class RegText {
public:
    explicit RegText(const std::string& text);
    ~RegText();
    RegText(const RegText&) = delete;
    RegText& operator=(const RegText&) = delete;

    char* Data() { return m_data; }
    const char* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    // Gives back the memory past the first size bytes.
    void Shrink(size_t size);

private:
    char* m_data;
    size_t m_size;
};

// Value lines of one key as read from a .reg file, not yet parsed.
struct PendingValues {
    const RegText* text = nullptr;
    size_t offset = 0;
    size_t size = 0;
    bool unicodeFile = false;
};

struct RegNode {
    std::string name;  // UTF-8, as written
    std::map<std::string, std::unique_ptr<RegNode>> children;  // by folded name, in Windows' order
    std::vector<PendingValues> pending;  // applied in order by Values()
    // Made when first needed, as most keys of a large registry are only listed: the values by
    // folded name ("" is the default value; read through Values()), and the children by index
    // (null again after a change).
    std::unique_ptr<std::map<std::string, RegValue>> values;
    std::unique_ptr<std::vector<RegNode*>> ordered;
};

enum RegRoot { RootLocalMachine, RootCurrentUser, RootCount };

struct RegTree {
    RegNode roots[RootCount];
    std::vector<std::unique_ptr<RegText>> texts;  // what pending values point into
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
