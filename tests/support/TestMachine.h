// A fresh simulated machine for one test: a new host folder as WINSIM_MACHINE, removed afterwards. Like a
// Windows machine, it has the default user's temp folder.
// Windows paths and texts read back are in the machine's ANSI code page, like the program's literals.
#pragma once

#include <string>
#include <vector>

struct TranscriptRecord {
    std::string caption;  // ANSI
    std::string text;     // ANSI
    unsigned style = 0;
    int answer = 0;
};

class TestMachine {
public:
    TestMachine();
    ~TestMachine();
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;

    const std::string& Root() const { return m_root; }
    // The host path that a Windows path (ANSI) stands for on this machine.
    std::string HostPath(const std::string& windowsPath) const;

    // Adds a .reg file (UTF-8 text; the version 5 header is added when missing).
    void AddReg(const std::string& utf8Text);
    // Adds a raw .reg file, written byte for byte (UTF-16, REGEDIT4 in the ANSI code page ...).
    void AddRegBytes(const std::string& bytes);
    // Limits the access that opening key (full path) may ask for.
    void AddAccessRule(const std::string& key, unsigned mask);
    // Writes a file (creating its folders) and makes a folder, both by Windows path (ANSI).
    void WriteFile(const std::string& windowsPath, const std::string& bytes);
    void MakeDir(const std::string& windowsPath);
    // A machine.ini [machine] setting (UTF-8).
    void SetConfig(const std::string& key, const std::string& value);
    // Scripted message-box answers (WINSIM_ANSWERS) for what follows.
    void SetAnswers(const std::string& answers);

    std::vector<TranscriptRecord> Transcript() const;
    // The recorded command lines of the stand-in msiexec (ANSI).
    std::vector<std::string> MsiexecCalls() const;
    // Names (ANSI) in the temp folder (machine.ini TempFolder, else the user's), sorted.
    std::vector<std::string> TempFolderEntries() const;

private:
    void Reload() const;

    std::string m_root;
    std::string m_previousMachine;
    bool m_hadMachine = false;
    int m_regFiles = 0;
    std::vector<std::pair<std::string, std::string>> m_config;
};

// The whole content of a host file; empty when it cannot be read.
std::string ReadHostFile(const std::string& hostPath);

// A folder path on C: of exactly length characters (at least 5), its closing backslash included.
std::string LongFolderPath(size_t length);
