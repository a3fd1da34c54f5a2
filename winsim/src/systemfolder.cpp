#include "systemfolder.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace winsim {
namespace {

// The entry of folder whose name equals name ignoring ASCII case, else name itself.
std::string ExistingName(const std::string& folder, const std::string& name) {
    std::string found = name;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (strcasecmp(entry->d_name, name.c_str()) == 0) {
                found = entry->d_name;
                break;
            }
        }
        closedir(dir);
    }
    return found;
}

// machineFolder/drive_c/Windows/System32, matching folders that exist in any letter case; created.
std::string SystemFolderOnHost(const std::string& machineFolder) {
    std::string path = machineFolder;
    for (const char* name : {"drive_c", "Windows", "System32"}) {
        path += "/" + ExistingName(path, name);
        if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return std::string();
    }
    return path;
}

void LinkProgram(const std::string& folder, const char* name, const std::string& target) {
    const std::string link = folder + "/" + ExistingName(folder, name);
    struct stat st;
    if (lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) return;
        char current[4096];
        const ssize_t length = readlink(link.c_str(), current, sizeof current);
        if (length >= 0 && target.compare(0, std::string::npos, current, static_cast<size_t>(length)) == 0) return;
        unlink(link.c_str());
    }
    // A machine folder that cannot take the link simply has no msiexec.exe; the shell reports that.
    if (symlink(target.c_str(), link.c_str()) != 0) return;
}

}  // namespace

void LinkSystemPrograms(const std::string& machineFolder) {
    const std::string folder = SystemFolderOnHost(machineFolder);
    if (folder.empty()) return;
    LinkProgram(folder, "msiexec.exe", WINSIM_MSIEXEC_PATH);
}

}  // namespace winsim
