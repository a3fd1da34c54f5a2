/*
 * Gives each test a fresh simulated machine: a new temporary host folder is made, WINSIM_MACHINE
 * is pointed at it, and on destruction the folder is removed and the previous value restored.
 * Setup methods write the machine's inputs into that folder (numbered .reg files, access.txt,
 * machine.ini, files under Windows paths) or into the environment. Each change of that kind is
 * followed by Reload, which resets winsim's machine so it reads them again. Results are read back
 * from the .jsonl files in the folder, one flat JSON object per line, and converted from UTF-8 to
 * the ANSI code page.
 */
#include "TestMachine.h"

#include <winsim/testing.h>
#include <winsim/win32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// One line of a .jsonl file: a flat object of strings and numbers, as name -> text (UTF-8).
std::map<std::string, std::string> ParseJsonLine(const std::string& line)
{
    // Only flat objects are handled: no nesting or arrays, and values that are not strings are
    // kept as their raw text.
    std::map<std::string, std::string> fields;
    size_t pos = 0;
    auto skipBlanks = [&] {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
    };
    // Called with pos on the opening quote; returns the unescaped text and leaves pos just past
    // the closing quote.
    auto readString = [&] {
        std::string out;
        for (++pos; pos < line.size() && line[pos] != '"'; ++pos) {
            if (line[pos] != '\\') {
                out += line[pos];
                continue;
            }
            char c = line[++pos];
            if (c == 'u') {
                // A UTF-16 code unit; a high surrogate takes the escape that follows it along.
                std::string units;
                auto readUnit = [&] {
                    unsigned long unit = std::strtoul(line.substr(pos + 1, 4).c_str(), nullptr, 16);
                    units += static_cast<char>(unit & 0xFF);
                    units += static_cast<char>(unit >> 8);
                    pos += 4;
                    return unit;
                };
                unsigned long unit = readUnit();
                if (unit >= 0xD800 && unit < 0xDC00 && line.compare(pos + 1, 2, "\\u") == 0) {
                    pos += 2;
                    readUnit();
                }
                out += winsim::Utf16ToUtf8(units);
            } else {
                out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c == 'b' ? '\b' : c == 'f' ? '\f' : c;
            }
        }
        // Steps over the closing quote.
        ++pos;
        return out;
    };
    // Fields start after the first brace; a line without one gives an empty map.
    pos = line.find('{');
    if (pos == std::string::npos)
        return fields;
    ++pos;
    for (;;) {
        skipBlanks();
        // A closing brace, an empty object or the end of the line ends the fields.
        if (pos >= line.size() || line[pos] != '"')
            break;
        std::string name = readString();
        skipBlanks();
        // The separator is skipped without being checked.
        ++pos;  // ':'
        skipBlanks();
        if (pos < line.size() && line[pos] == '"') {
            fields[name] = readString();
        } else {
            // A bare value runs up to the next comma or closing brace, so "style": 48} gives the
            // text "48".
            size_t end = line.find_first_of(",}", pos);
            fields[name] = line.substr(pos, end - pos);
            pos = end;
        }
        skipBlanks();
        // Anything but a comma after a value ends the object.
        if (pos >= line.size() || line[pos] != ',')
            break;
        ++pos;
    }
    return fields;
}

// A file that cannot be opened gives no records, and blank lines are skipped.
std::vector<std::map<std::string, std::string>> ReadJsonLines(const std::string& path)
{
    std::vector<std::map<std::string, std::string>> records;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            records.push_back(ParseJsonLine(line));
    return records;
}

}  // namespace

std::string ReadHostFile(const std::string& hostPath)
{
    std::ifstream in(hostPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TestMachine::TestMachine()
{
    // mkdtemp replaces the six X characters in place inside the string's buffer, so afterwards
    // pattern holds the created folder's path.
    std::string pattern = (fs::temp_directory_path() / "winsim-test-XXXXXX").string();
    if (!mkdtemp(&pattern[0]))
        throw std::runtime_error("cannot make a machine folder");
    m_root = pattern;
    fs::create_directories(fs::path(m_root) / "drive_c");
    fs::create_directories(fs::path(m_root) / "registry");
    // The previous value is kept so the destructor can put it back; a machine made while another
    // lives restores the outer one's folder.
    if (const char* previous = std::getenv("WINSIM_MACHINE")) {
        m_hadMachine = true;
        m_previousMachine = previous;
    }
    setenv("WINSIM_MACHINE", m_root.c_str(), 1);
    // Set but empty: boxes take their default button and never wait on a terminal.
    setenv("WINSIM_ANSWERS", "", 1);
    // Runs after the environment is set, so winsim is reset against the new folder before the temp
    // folder's path is resolved.
    Reload();
    // The default user's temp folder, as a Windows machine has one.
    fs::create_directories(HostPath(winsim::TempFolder()));
}

TestMachine::~TestMachine()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(m_root, ec);
    if (m_hadMachine)
        setenv("WINSIM_MACHINE", m_previousMachine.c_str(), 1);
    else
        unsetenv("WINSIM_MACHINE");
    // WINSIM_ANSWERS is removed rather than restored, whatever it held before the machine was
    // made.
    unsetenv("WINSIM_ANSWERS");
    // Reset last, so code that runs after the machine sees the restored environment.
    Reload();
}

void TestMachine::Reload() const
{
    winsim::ResetMachine();
}

std::string TestMachine::HostPath(const std::string& windowsPath) const
{
    return winsim::HostPath(windowsPath);
}

void TestMachine::AddReg(const std::string& utf8Text)
{
    // Either header anywhere in the text counts; otherwise the version 5 header and two CR LF
    // pairs are put in front, so "[HKEY_LOCAL_MACHINE\Software]" lands after "Windows Registry
    // Editor Version 5.00" and a blank line.
    bool hasHeader = utf8Text.find("Windows Registry Editor Version 5.00") != std::string::npos ||
                     utf8Text.find("REGEDIT4") != std::string::npos;
    AddRegBytes(hasHeader ? utf8Text : "Windows Registry Editor Version 5.00\r\n\r\n" + utf8Text);
}

void TestMachine::AddRegBytes(const std::string& bytes)
{
    char name[32];
    // Files are named 001.reg, 002.reg and so on in the order they are added; the zero padding
    // keeps name order equal to adding order up to 999.
    std::snprintf(name, sizeof name, "%03d.reg", ++m_regFiles);
    std::ofstream(m_root + "/registry/" + name, std::ios::binary) << bytes;
    Reload();
}

void TestMachine::AddAccessRule(const std::string& key, unsigned mask)
{
    char line[16];
    // Each rule is one line: the key, a tab and the mask in hex, so mask 0x20019 writes
    // "\t0x20019\n" after the key; the file is appended to, so earlier rules stay.
    std::snprintf(line, sizeof line, "\t0x%X\n", mask);
    std::ofstream(m_root + "/registry/access.txt", std::ios::binary | std::ios::app) << key << line;
    Reload();
}

void TestMachine::WriteFile(const std::string& windowsPath, const std::string& bytes)
{
    fs::path host = HostPath(windowsPath);
    // Parent folders are created first, so any depth of Windows path can be written.
    fs::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << bytes;
}

void TestMachine::MakeDir(const std::string& windowsPath)
{
    fs::create_directories(HostPath(windowsPath));
}

void TestMachine::SetConfig(const std::string& key, const std::string& value)
{
    // Keys keep the order in which they were first set; setting a key again replaces its value in
    // place.
    auto it = std::find_if(m_config.begin(), m_config.end(), [&](const auto& item) { return item.first == key; });
    if (it == m_config.end())
        m_config.emplace_back(key, value);
    else
        it->second = value;
    // The whole file is rewritten from m_config on each call.
    std::ofstream ini(m_root + "/machine.ini", std::ios::binary);
    ini << "[machine]\n";
    for (const auto& item : m_config)
        ini << item.first << "=" << item.second << "\n";
    // Closing flushes the file before Reload makes winsim read it again.
    ini.close();
    Reload();
}

void TestMachine::SetAnswers(const std::string& answers)
{
    setenv("WINSIM_ANSWERS", answers.c_str(), 1);
    Reload();
}

std::vector<TranscriptRecord> TestMachine::Transcript() const
{
    std::vector<TranscriptRecord> records;
    for (auto& fields : ReadJsonLines(m_root + "/transcript.jsonl")) {
        TranscriptRecord record;
        // A missing field reads as empty text, so a missing style or answer becomes 0.
        record.caption = winsim::Utf8ToAnsi(fields["caption"]);
        record.text = winsim::Utf8ToAnsi(fields["text"]);
        record.style = static_cast<unsigned>(std::strtoul(fields["style"].c_str(), nullptr, 10));
        record.answer = std::atoi(fields["answer"].c_str());
        records.push_back(record);
    }
    return records;
}

std::vector<std::string> TestMachine::MsiexecCalls() const
{
    std::vector<std::string> calls;
    for (auto& fields : ReadJsonLines(m_root + "/msiexec.jsonl"))
        calls.push_back(winsim::Utf8ToAnsi(fields["cmdline"]));
    return calls;
}

std::vector<std::string> TestMachine::TempFolderEntries() const
{
    std::vector<std::string> names;
    std::error_code ec;
    // With the error_code overload a missing temp folder gives an empty list instead of throwing;
    // folders inside it are listed as well as files.
    for (const auto& entry : fs::directory_iterator(HostPath(winsim::TempFolder()), ec))
        names.push_back(winsim::Utf8ToAnsi(entry.path().filename().string()));
    // Sorted so tests can compare against a fixed list whatever order the directory gives.
    std::sort(names.begin(), names.end());
    return names;
}

std::string LongFolderPath(size_t length)
{
    std::string path = "C:\\";
    while (path.size() < length) {
        // Each folder name is at most 100 characters, and one character of the remaining length is
        // kept for its backslash.
        size_t name = std::min<size_t>(100, length - path.size() - 1);
        // When exactly one character would be left after this name and its backslash, the name is
        // made one shorter so the next one gets a character. For length 105, the first name would
        // be 100 long and leave 1, so it becomes 99; the path is then 103 long, and the name "d"
        // with its backslash brings it to 105.
        if (length - path.size() - name - 1 == 1)
            --name;  // leave no room for an empty name
        path += std::string(name, 'd') + "\\";
    }
    return path;
}
