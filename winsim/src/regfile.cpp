// The .reg file format as regedit writes it: version 5 (UTF-16LE or UTF-8) and REGEDIT4.
#include "machine.h"
#include "regstore.h"
#include "text.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace winsim {
namespace {

bool IsValidUtf8(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > bytes.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

std::string DecodeFile(std::string bytes) {
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) return Utf16ToUtf8(bytes.substr(2));
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.erase(0, 3);
    if (IsValidUtf8(bytes)) return bytes;
    return AnsiToUtf8(bytes);
}

// The text's lines one at a time, each without its line break; read as they are needed, so a
// large file costs no list of its lines.
class LineReader {
public:
    explicit LineReader(std::string_view text) : m_rest(text) {}

    bool Next(std::string_view& line) {
        if (m_done) return false;
        size_t end = m_rest.find('\n');
        line = m_rest.substr(0, end);
        if (end == std::string_view::npos)
            m_done = true;
        else
            m_rest.remove_prefix(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++m_number;
        return true;
    }
    // The number of the line last read, from 1.
    size_t Number() const { return m_number; }

private:
    std::string_view m_rest;
    bool m_done = false;
    size_t m_number = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string TrimLeft(const std::string& s) { return std::string(TrimLeft(std::string_view(s))); }
std::string TrimRight(const std::string& s) { return std::string(TrimRight(std::string_view(s))); }

// The child of node with that name, created when create is set; null when absent.
RegNode* Child(RegNode* node, const std::string& part, bool create, std::string* leaf) {
    std::string folded = FoldCase(part);
    auto it = node->children.lower_bound(folded);
    if (it == node->children.end() || it->first != folded) {
        if (!create) return nullptr;
        auto child = std::make_unique<RegNode>();
        child->name = part;
        it = node->children.emplace_hint(it, folded, std::move(child));
        node->ordered.reset();
    }
    if (leaf) *leaf = std::move(folded);
    return it->second.get();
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
        if (parent) *parent = node;
        if (leaf) *leaf = FoldCase(part);
        node = Child(node, part, create, nullptr);
        if (!node) return nullptr;
    }
    return node;
}

// A quoted name or string starting at text[pos] == '"'; pos ends after the closing quote.
// Without out, only its end is found.
bool ParseQuoted(std::string_view text, size_t& pos, std::string* out) {
    if (out) out->clear();
    for (++pos; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\' && pos + 1 < text.size() && (text[pos + 1] == '\\' || text[pos + 1] == '"')) c = text[++pos];
        if (out) *out += c;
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
        if (!ParseQuoted(data, pos, &text)) return false;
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

namespace {

// The value entry on line ("name"=data or @=data; binary data goes on over following lines after
// a trailing backslash); line ends as its last line. False for a line that is no value entry.
bool ReadEntry(LineReader& lines, std::string_view& line, std::string* name, std::string* data) {
    std::string_view text = TrimLeft(line);
    size_t pos = 0;
    if (text.empty() || text[0] == ';' || text[0] == '[') return false;
    if (text[0] == '@') {
        pos = 1;
        if (name) name->clear();
    } else if (text[0] != '"' || !ParseQuoted(text, pos, name)) {
        return false;
    }
    std::string_view rest = TrimLeft(text.substr(pos));
    if (rest.empty() || rest[0] != '=') return false;
    std::string_view first = TrimRight(TrimLeft(rest.substr(1)));
    if (first.empty() || first[0] == '"' || first.back() != '\\') {
        if (data) *data = first;
        return true;
    }
    std::string joined(first);
    while (!joined.empty() && joined.back() == '\\' && lines.Next(line))
        joined = joined.substr(0, joined.size() - 1) + std::string(TrimRight(TrimLeft(line)));
    if (data) *data = std::move(joined);
    return true;
}

}  // namespace

RegText::RegText(const std::string& text)
    : m_data(static_cast<char*>(std::malloc(text.size() + 1))), m_size(m_data ? text.size() : 0) {
    if (m_data) std::memcpy(m_data, text.data(), text.size());
}

RegText::~RegText() { std::free(m_data); }

void RegText::Shrink(size_t size) {
    if (size >= m_size) return;
    // Shrinking keeps what is kept; should the block move, offsets still hold.
    if (void* shrunk = std::realloc(m_data, size + 1)) m_data = static_cast<char*>(shrunk);
    m_size = size;
}

std::map<std::string, RegValue>& Values(RegNode& node) {
    if (!node.values) node.values = std::make_unique<std::map<std::string, RegValue>>();
    for (const PendingValues& pending : node.pending) {
        LineReader lines(std::string_view(pending.text->Data() + pending.offset, pending.size));
        std::string_view line;
        while (lines.Next(line)) {
            std::string name, data;
            if (!ReadEntry(lines, line, &name, &data)) continue;
            std::string key = FoldCase(name);
            RegValue value;
            if (data == "-")
                node.values->erase(key);
            else if (ParseData(data, pending.unicodeFile, value))
                (*node.values)[key] = value;
        }
    }
    node.pending.clear();
    return *node.values;
}

void ApplyRegFile(std::string bytes, RegTree& tree) {
    auto text = std::make_unique<RegText>(DecodeFile(std::move(bytes)));
    if (!text->Data()) return;
    LineReader lines(std::string_view(text->Data(), text->Size()));
    std::string_view header;
    do
        if (!lines.Next(header)) return;
    while (TrimRight(TrimLeft(header)).empty());
    header = TrimRight(TrimLeft(header));
    bool unicodeFile = header == "Windows Registry Editor Version 5.00";
    if (!unicodeFile && header != "REGEDIT4") return;

    RegNode* current = nullptr;
    size_t currentEnd = 0;  // last line of current's latest entry
    // Keys of one parent usually follow each other: their parent is looked up once.
    std::string parentPath;
    RegNode* parentNode = nullptr;
    // Value lines are moved to the front as they are read (never past what is still to be read);
    // the rest of the text is given back at the end.
    size_t kept = 0;
    const char* currentEndPtr = nullptr;  // where current's latest entry ended
    auto keep = [&](const char* from, const char* to) {
        size_t n = static_cast<size_t>(to - from);
        std::memmove(text->Data() + kept, from, n);
        kept += n;
    };
    std::string_view raw;
    while (lines.Next(raw)) {
        std::string_view line = TrimLeft(raw);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            size_t close = line.rfind(']');
            std::string path(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            current = nullptr;
            // A key name cannot hold a zero byte: such a line names no key.
            if (path.find('\0') != std::string::npos) continue;
            if (!path.empty() && path[0] == '-') {
                RegNode* parent = nullptr;
                std::string leaf;
                if (Walk(tree, path.substr(1), false, &parent, &leaf) && parent) {
                    parent->children.erase(leaf);
                    parent->ordered.reset();
                }
                parentNode = nullptr;
                continue;
            }
            size_t cut = path.rfind('\\');
            bool leafNamed = cut != std::string::npos && cut + 1 < path.size();
            if (leafNamed && parentNode && path.compare(0, cut, parentPath) == 0 && parentPath.size() == cut) {
                current = Child(parentNode, path.substr(cut + 1), true, nullptr);
            } else {
                RegNode* parent = nullptr;
                current = Walk(tree, path, true, &parent, nullptr);
                parentNode = current && leafNamed ? parent : nullptr;
                if (parentNode) parentPath = path.substr(0, cut);
            }
            continue;
        }
        const char* start = raw.data();
        size_t first = lines.Number();
        if (!ReadEntry(lines, raw, nullptr, nullptr) || !current) continue;
        // Values are parsed when the key's values are first read: most keys of a large registry
        // are only listed. Entries on consecutive lines share one span.
        const char* end = raw.data() + raw.size();
        PendingValues* last = current->pending.empty() ? nullptr : &current->pending.back();
        if (last && last->text == text.get() && currentEnd + 1 == first) {
            keep(currentEndPtr, end);
            last->size = kept - last->offset;
        } else {
            size_t offset = kept;
            keep(start, end);
            current->pending.push_back(PendingValues{text.get(), offset, kept - offset, unicodeFile});
        }
        currentEnd = lines.Number();
        currentEndPtr = end;
    }
    if (kept == 0) return;
    text->Shrink(kept);
    tree.texts.push_back(std::move(text));
}

}  // namespace winsim
