// FindFirstFileA / FindNextFileA / FindClose: a folder's entries that match a DOS wildcard.
#include "machine.h"
#include "text.h"

#include <winsim/win32.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <map>
#include <sys/stat.h>
#include <vector>

namespace winsim {
namespace {

struct Search {
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
};

std::map<ULONG_PTR, Search>& Searches() {
    static std::map<ULONG_PTR, Search> searches;
    return searches;
}

// '*' matches any run of characters, '?' any one; both sides already upper-cased.
bool Matches(const std::u32string& pattern, size_t p, const std::u32string& name, size_t n) {
    while (p < pattern.size()) {
        if (pattern[p] == U'*') {
            for (size_t k = n; k <= name.size(); ++k)
                if (Matches(pattern, p + 1, name, k)) return true;
            return false;
        }
        if (n == name.size() || (pattern[p] != U'?' && pattern[p] != name[n])) return false;
        ++p;
        ++n;
    }
    return n == name.size();
}

FILETIME ToFileTime(time_t seconds) {
    // 100-nanosecond steps since 1601-01-01.
    unsigned long long ticks = (static_cast<unsigned long long>(seconds) + 11644473600ull) * 10000000ull;
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

bool Describe(const std::string& host, const std::string& name, WIN32_FIND_DATAA& data) {
    struct stat info;
    std::string ansi = Utf8ToAnsi(name);
    if (stat(host.c_str(), &info) != 0 || ansi.size() >= MAX_PATH) return false;
    std::memset(&data, 0, sizeof data);
    data.dwFileAttributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (!(info.st_mode & S_IWUSR)) data.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    data.ftCreationTime = data.ftLastAccessTime = data.ftLastWriteTime = ToFileTime(info.st_mtime);
    unsigned long long size = S_ISDIR(info.st_mode) ? 0 : static_cast<unsigned long long>(info.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    std::memcpy(data.cFileName, ansi.c_str(), ansi.size() + 1);
    return true;
}

}  // namespace
}  // namespace winsim

using namespace winsim;

extern "C" {

HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
    if (!lpFileName || !lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Split in UTF-8, where no trail byte can pass for a backslash.
    std::string path = AnsiToUtf8(lpFileName);
    size_t slash = path.find_last_of("\\/");
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::u32string pattern = DecodeUtf8(FoldCase(path.substr(slash == std::string::npos ? 0 : slash + 1)));
    if (pattern == U"*.*") pattern.erase(1);
    std::string hostFolder = HostPath(Utf8ToAnsi(folder));
    struct stat info;
    if (hostFolder.empty() || stat(hostFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }

    // Entries in the order Windows lists a folder: by name without case; "." and ".." lead,
    // except at a drive's root which has neither.
    bool driveRoot = hostFolder == "/" || hostFolder == MachineFolder() + "/drive_c";
    std::vector<std::pair<std::string, std::string>> names;  // folded, actual
    if (DIR* dir = opendir(hostFolder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (driveRoot && (name == "." || name == "..")) continue;
            names.emplace_back(FoldCase(name), name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    Search search;
    for (const auto& name : names) {
        WIN32_FIND_DATAA data;
        std::string host = hostFolder;
        if (host.back() != '/') host += '/';
        host += name.second;
        if (Matches(pattern, 0, DecodeUtf8(name.first), 0) && Describe(host, name.second, data))
            search.entries.push_back(data);
    }
    if (search.entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *lpFindFileData = search.entries[0];
    search.next = 1;
    static ULONG_PTR nextHandle = 0x2000;
    nextHandle += 4;
    Searches()[nextHandle] = std::move(search);
    return reinterpret_cast<HANDLE>(nextHandle);
}

BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
    auto it = Searches().find(reinterpret_cast<ULONG_PTR>(hFindFile));
    if (it == Searches().end() || !lpFindFileData) {
        SetLastError(it == Searches().end() ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Search& search = it->second;
    if (search.next >= search.entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *lpFindFileData = search.entries[search.next++];
    return TRUE;
}

BOOL WINAPI FindClose(HANDLE hFindFile) {
    if (Searches().erase(reinterpret_cast<ULONG_PTR>(hFindFile)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

}  // extern "C"
