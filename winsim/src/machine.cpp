// The simulated machine: its folder, machine.ini settings and the test-only failure switch.
#include "machine.h"
#include "machine_state.h"
#include "systemfolder.h"
#include "text.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace winsim {
namespace {

// Built once per load by Current and dropped by ResetMachine.
struct Machine {
    std::string folder;
    std::map<std::string, std::string> settings;  // folded key -> value
};

std::unique_ptr<Machine>& Loaded() {
    static std::unique_ptr<Machine> machine;
    return machine;
}

// Starts at 1 so that a cache holding generation 0 always counts as stale at first use.
unsigned& Generation() {
    static unsigned generation = 1;
    return generation;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// E.g. XDG_STATE_HOME unset and HOME=/home/u gives /home/u/.local/state/winsim/default; with HOME
// also unset, /tmp stands in.
std::string DefaultFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state) return std::string(state) + "/winsim/default";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/state/winsim/default";
}

// A missing machine.ini leaves the settings empty, so every MachineSetting returns its fallback.
void ReadSettings(Machine& machine) {
    std::ifstream in(machine.folder + "/machine.ini", std::ios::binary);
    std::string line;
    bool inMachine = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            // Without a closing bracket the section name runs to the line's end; only keys under
            // [machine] are kept.
            inMachine = EqualNoCase(Trim(line.substr(1, line.find(']') - 1)), "machine");
            continue;
        }
        size_t eq = line.find('=');
        if (!inMachine || eq == std::string::npos) continue;
        // Keys are folded to match MachineSetting's folded lookup; emplace keeps the first value
        // of a key given twice.
        machine.settings.emplace(FoldCase(Trim(line.substr(0, eq))), Trim(line.substr(eq + 1)));
    }
}

// Loads lazily on first use: errors from creating drive_c or making the path absolute are ignored,
// and the folder as given is used when canonicalising yields nothing.
Machine& Current() {
    auto& machine = Loaded();
    if (!machine) {
        machine = std::make_unique<Machine>();
        const char* chosen = std::getenv("WINSIM_MACHINE");
        fs::path folder = chosen && *chosen ? fs::path(chosen) : fs::path(DefaultFolder());
        std::error_code ec;
        fs::create_directories(folder / "drive_c", ec);
        fs::path absolute = fs::weakly_canonical(fs::absolute(folder, ec), ec);
        machine->folder = absolute.empty() ? folder.string() : absolute.string();
        while (machine->folder.size() > 1 && machine->folder.back() == '/') machine->folder.pop_back();
        ReadSettings(*machine);
        LinkSystemPrograms(machine->folder);
    }
    return *machine;
}

}  // namespace

const std::string& MachineFolder() { return Current().folder; }

std::string MachineSetting(const std::string& key, const std::string& fallback) {
    const auto& settings = Current().settings;
    auto it = settings.find(FoldCase(key));
    return it == settings.end() ? fallback : it->second;
}

unsigned AnsiCodePage() {
    // Asked for every byte of multibyte text: read once per machine load.
    static unsigned generation = 0;
    // generation starts at 0, below Generation's 1, so the first call always reads; e.g.
    // CodePage=1252 gives 1252, while a missing or non-numeric value parses as 0 and falls back to
    // 932.
    static unsigned codePage = 0;
    if (generation != Generation()) {
        std::string value = MachineSetting("CodePage", "");
        unsigned long number = std::strtoul(value.c_str(), nullptr, 10);
        codePage = number ? static_cast<unsigned>(number) : 932u;
        generation = Generation();
    }
    return codePage;
}

// WINSIM_FAIL="CreateFileA, ReadFile" fails ReadFile because items are trimmed; a name must match
// an item whole.
bool CallFails(const char* name) {
    const char* list = std::getenv("WINSIM_FAIL");
    if (!list || !name) return false;
    std::stringstream names(list);
    std::string item;
    while (std::getline(names, item, ','))
        if (Trim(item) == name) return true;
    return false;
}

std::string TempFolder() {
    std::string folder = MachineSetting("TempFolder", "");
    if (folder.empty()) folder = "C:\\Users\\" + MachineSetting("UserName", "user") + "\\AppData\\Local\\Temp\\";
    if (folder.back() != '\\') folder += '\\';
    return Utf8ToAnsi(folder);
}

unsigned MachineGeneration() { return Generation(); }

// The next machine call reloads folder and settings; the bumped generation tells caches such as
// AnsiCodePage's to reread.
void ResetMachine() {
    Loaded().reset();
    ++Generation();
}

}  // namespace winsim
