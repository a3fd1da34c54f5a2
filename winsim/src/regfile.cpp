// The .reg file format as regedit writes it: version 5 (UTF-16LE or UTF-8) and REGEDIT4.
#include "machine.h"
#include "regstore.h"
#include "text.h"

#include <cstdlib>

namespace winsim {
namespace {

bool IsValidUtf8(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > bytes.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

std::string DecodeFile(const std::string& bytes) {
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) return Utf16ToUtf8(bytes.substr(2));
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
    return IsValidUtf8(bytes) ? bytes : AnsiToUtf8(bytes);
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines = SplitText(text, "\n");
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r') line.pop_back();
    return lines;
}

std::string TrimLeft(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    return b == std::string::npos ? "" : s.substr(b);
}

std::string TrimRight(const std::string& s) {
    size_t e = s.find_last_not_of(" \t");
    return e == std::string::npos ? "" : s.substr(0, e + 1);
}

// The node at root + path, created when create is set; null when absent.
RegNode* Walk(RegTree& tree, const std::string& keyPath, bool create, RegNode** parent, std::string* leaf) {
    std::vector<std::string> parts = SplitKeyPath(keyPath);
    RegRoot root;
    std::vector<std::string> prefix;
    if (parts.empty() || !ParseRootName(parts[0], root, prefix)) return nullptr;
    parts.erase(parts.begin());
    parts.insert(parts.begin(), prefix.begin(), prefix.end());
    RegNode* node = &tree.roots[root];
    for (const std::string& part : parts) {
        std::string folded = FoldCase(part);
        if (parent) *parent = node;
        if (leaf) *leaf = folded;
        auto it = node->children.find(folded);
        if (it == node->children.end()) {
            if (!create) return nullptr;
            auto child = std::make_unique<RegNode>();
            child->name = part;
            it = node->children.emplace(folded, std::move(child)).first;
            node->orderedValid = false;
        }
        node = it->second.get();
    }
    return node;
}

// A quoted name or string starting at text[pos] == '"'; pos ends after the closing quote.
bool ParseQuoted(const std::string& text, size_t& pos, std::string& out) {
    out.clear();
    for (++pos; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\' && pos + 1 < text.size() && (text[pos + 1] == '\\' || text[pos + 1] == '"')) c = text[++pos];
        out += c;
    }
    return false;
}

bool ParseHexBytes(const std::string& list, std::string& out) {
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        std::string item = TrimRight(TrimLeft(list.substr(start, end - start)));
        start = end + 1;
        if (item.empty()) continue;
        char* stop = nullptr;
        unsigned long byte = std::strtoul(item.c_str(), &stop, 16);
        if (*stop != '\0' || item.size() > 2 || byte > 0xFF) return false;
        out += static_cast<char>(byte);
    }
    return true;
}

bool IsStringType(unsigned type) { return type == 1 || type == 2 || type == 7; }

bool ParseData(const std::string& data, bool unicodeFile, RegValue& value) {
    if (data.empty()) return false;
    if (data[0] == '"') {
        size_t pos = 0;
        std::string text;
        if (!ParseQuoted(data, pos, text)) return false;
        value.type = 1;
        value.data = Utf8ToUtf16(text) + std::string(2, '\0');
        return true;
    }
    std::string lower;
    for (char c : data) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower.compare(0, 6, "dword:") == 0) {
        std::string digits = TrimRight(data.substr(6));
        char* stop = nullptr;
        unsigned long number = std::strtoul(digits.c_str(), &stop, 16);
        if (digits.empty() || *stop != '\0' || digits.size() > 8) return false;
        value.type = 4;
        value.data.clear();
        for (int i = 0; i < 4; ++i) value.data += static_cast<char>((number >> (8 * i)) & 0xFF);
        return true;
    }
    size_t colon = lower.find(':');
    if (lower.compare(0, 3, "hex") != 0 || colon == std::string::npos) return false;
    std::string kind = lower.substr(3, colon - 3);
    unsigned type = 3;
    if (!kind.empty()) {
        if (kind.size() < 3 || kind.front() != '(' || kind.back() != ')') return false;
        char* stop = nullptr;
        std::string number = kind.substr(1, kind.size() - 2);
        type = static_cast<unsigned>(std::strtoul(number.c_str(), &stop, 16));
        if (number.empty() || *stop != '\0') return false;
    }
    std::string bytes;
    if (!ParseHexBytes(data.substr(colon + 1), bytes)) return false;
    value.type = type;
    // REGEDIT4 holds string data in the ANSI code page; the registry keeps it in UTF-16.
    value.data = !unicodeFile && IsStringType(type) ? AnsiToUtf16(bytes) : bytes;
    return true;
}

}  // namespace

bool ParseRootName(const std::string& name, RegRoot& root, std::vector<std::string>& prefix) {
    std::string folded = FoldCase(name);
    prefix.clear();
    if (folded == "HKEY_LOCAL_MACHINE" || folded == "HKLM") {
        root = RootLocalMachine;
    } else if (folded == "HKEY_CURRENT_USER" || folded == "HKCU") {
        root = RootCurrentUser;
    } else if (folded == "HKEY_CLASSES_ROOT" || folded == "HKCR") {
        root = RootLocalMachine;
        prefix = {"SOFTWARE", "Classes"};
    } else {
        return false;
    }
    return true;
}

std::vector<std::string> SplitKeyPath(const std::string& path) {
    std::vector<std::string> parts;
    for (const std::string& part : SplitText(path, "\\"))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

void ApplyRegFile(const std::string& bytes, RegTree& tree) {
    std::vector<std::string> lines = SplitLines(DecodeFile(bytes));
    size_t i = 0;
    while (i < lines.size() && TrimRight(TrimLeft(lines[i])).empty()) ++i;
    if (i == lines.size()) return;
    std::string header = TrimRight(TrimLeft(lines[i]));
    bool unicodeFile = header == "Windows Registry Editor Version 5.00";
    if (!unicodeFile && header != "REGEDIT4") return;

    RegNode* current = nullptr;
    for (++i; i < lines.size(); ++i) {
        std::string line = TrimLeft(lines[i]);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            size_t close = line.rfind(']');
            std::string path = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            current = nullptr;
            // A key name cannot hold a zero byte: such a line names no key.
            if (path.find('\0') != std::string::npos) continue;
            if (!path.empty() && path[0] == '-') {
                RegNode* parent = nullptr;
                std::string leaf;
                if (Walk(tree, path.substr(1), false, &parent, &leaf) && parent) {
                    parent->children.erase(leaf);
                    parent->orderedValid = false;
                }
            } else {
                current = Walk(tree, path, true, nullptr, nullptr);
            }
            continue;
        }
        std::string name;
        size_t pos = 0;
        if (line[0] == '@') {
            pos = 1;
        } else if (line[0] != '"' || !ParseQuoted(line, pos, name)) {
            continue;
        }
        std::string rest = TrimLeft(line.substr(pos));
        if (rest.empty() || rest[0] != '=') continue;
        std::string data = TrimRight(TrimLeft(rest.substr(1)));
        // Binary data wraps onto following lines that continue after a trailing backslash.
        if (data[0] != '"')
            while (!data.empty() && data.back() == '\\' && i + 1 < lines.size())
                data = data.substr(0, data.size() - 1) + TrimRight(TrimLeft(lines[++i]));
        if (!current) continue;
        std::string key = FoldCase(name);
        if (data == "-") {
            current->values.erase(key);
            continue;
        }
        RegValue value;
        if (ParseData(data, unicodeFile, value)) current->values[key] = value;
    }
}

}  // namespace winsim
