// FindFirstFileA / FindNextFileA / FindClose: a folder's entries that match a DOS wildcard.
#include "machine.h"
#include "text.h"

#include <winsim/win32.h>

#include <cstring>
#include <dirent.h>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace winsim {
namespace {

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

// An open search reads its folder as the caller advances, so a large folder costs one entry at a
// time. Entries come in the host's order, "." and ".." first.
struct Search {
    std::string folder;  // host path with its closing slash
    std::u32string pattern;
    DIR* dir = nullptr;
    int dots = 0;  // how many of "." and ".." were offered

    ~Search() {
        if (dir) closedir(dir);
    }

    bool Advance(WIN32_FIND_DATAA& data) {
        while (dots < 2) {
            std::string name = dots++ == 0 ? "." : "..";
            if (Offer(name, data)) return true;
        }
        while (dirent* entry = dir ? readdir(dir) : nullptr) {
            std::string name = entry->d_name;
            if (name != "." && name != ".." && Offer(name, data)) return true;
        }
        return false;
    }

    bool Offer(const std::string& name, WIN32_FIND_DATAA& data) const {
        return Matches(pattern, 0, DecodeUtf8(FoldCase(name)), 0) && Describe(folder + name, name, data);
    }
};

std::map<ULONG_PTR, std::unique_ptr<Search>>& Searches() {
    static std::map<ULONG_PTR, std::unique_ptr<Search>> searches;
    return searches;
}

}  // namespace
}  // namespace winsim

using namespace winsim;

extern "C" {

HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
    TraceCall("FindFirstFileA", lpFileName ? lpFileName : "");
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

    auto search = std::make_unique<Search>();
    search->folder = hostFolder;
    if (search->folder.back() != '/') search->folder += '/';
    search->pattern = std::move(pattern);
    // A drive's root has no "." and "..".
    search->dots = hostFolder == "/" || hostFolder == MachineFolder() + "/drive_c" ? 2 : 0;
    search->dir = opendir(hostFolder.c_str());
    if (!search->dir) search->dots = 2;  // an unreadable folder lists nothing
    if (!search->Advance(*lpFindFileData)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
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
    // The caller's data stays as it was when nothing follows.
    WIN32_FIND_DATAA data;
    if (!it->second->Advance(data)) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *lpFindFileData = data;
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
