// Windows paths on the simulated machine: C: is drive_c/, Z: the host's root.
#include "machine.h"
#include "text.h"

#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace winsim {
namespace {

bool ValidComponent(const std::string& name) {
    for (unsigned char c : name)
        if (c < 0x20 || std::string("<>:\"|?*").find(static_cast<char>(c)) != std::string::npos) return false;
    return true;
}

bool IsAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// The entry of folder whose name equals name without case, or name itself when none does.
std::string MatchEntry(const std::string& folder, const std::string& name) {
    // An entry of exactly that name wins; finding it needs no listing of a large folder.
    struct stat info;
    if (lstat((folder == "/" ? folder + name : folder + "/" + name).c_str(), &info) == 0) return name;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return name;
    std::string wanted = FoldCase(name);
    std::string found = name;
    while (dirent* entry = readdir(dir)) {
        std::string candidate = entry->d_name;
        if (candidate == name) {
            found = candidate;
            break;
        }
        // Without case, names of other lengths can only match through letters beyond ASCII.
        if ((candidate.size() == name.size() || !IsAscii(candidate) || !IsAscii(name)) && FoldCase(candidate) == wanted)
            found = candidate;
    }
    closedir(dir);
    return found;
}

}  // namespace

std::string HostPath(const std::string& windowsPath) {
    // Split in UTF-8: a code page 932 trail byte may be a backslash.
    std::string path = AnsiToUtf8(windowsPath);
    if (path.size() < 2 || path[1] != ':') return "";
    if (path.size() > 2 && path[2] != '\\' && path[2] != '/') return "";
    char drive = path[0];
    std::string host;
    if (drive == 'c' || drive == 'C') {
        host = MachineFolder() + "/drive_c";
    } else if (drive != 'z' && drive != 'Z') {
        return "";
    }
    std::vector<std::string> parts;
    for (const std::string& part : SplitText(path.substr(2), "\\/")) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        if (!ValidComponent(part)) return "";
        parts.push_back(part);
    }
    for (const std::string& part : parts) host += "/" + MatchEntry(host.empty() ? "/" : host, part);
    return host.empty() ? "/" : host;
}

std::string WindowsPath(const std::string& hostPath) {
    std::string drive = MachineFolder() + "/drive_c";
    std::string rest;
    std::string windows;
    if (hostPath.compare(0, drive.size(), drive) == 0 &&
        (hostPath.size() == drive.size() || hostPath[drive.size()] == '/')) {
        windows = "C:";
        rest = hostPath.substr(drive.size());
    } else {
        windows = "Z:";
        rest = hostPath;
    }
    for (char& c : rest)
        if (c == '/') c = '\\';
    if (rest.empty()) rest = "\\";
    return Utf8ToAnsi(windows + rest);
}

}  // namespace winsim
