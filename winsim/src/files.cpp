// File calls on the machine's drives: the program file, the temp folder, copies and deletions.
#include "machine.h"
#include "machine_state.h"
#include "text.h"

#include <winsim/win32.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace winsim {
namespace {

// Windows error numbers used here that the header does not name.
constexpr DWORD kErrorModNotFound = 126;
constexpr DWORD kErrorBufferOverflow = 111;

// An empty host path means the Windows path maps to no host file, so it counts as missing.
bool Stat(const std::string& host, struct stat& info) { return !host.empty() && stat(host.c_str(), &info) == 0; }

bool IsReadOnly(const struct stat& info) { return (info.st_mode & S_IWUSR) == 0; }

// The error for a path that does not exist: its folder missing or only the file.
DWORD MissingError(const std::string& host) {
    struct stat info;
    std::string parent = fs::path(host).parent_path().string();
    return Stat(parent, info) && S_ISDIR(info.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// Copies text into a buffer of size characters: the length on success, else the size needed
// with the terminating zero, leaving the buffer untouched.
DWORD ReturnPath(const std::string& text, LPSTR buffer, DWORD size) {
    DWORD length = static_cast<DWORD>(text.size());
    if (!buffer || size <= length) return length + 1;
    std::memmove(buffer, text.c_str(), length + 1);
    return length;
}

}  // namespace
}  // namespace winsim

using namespace winsim;

extern "C" {

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    // A null handle or the program's own instance means the program file; any other module is
    // unknown.
    if (hModule && hModule != ProgramInstance()) return Fail(kErrorModNotFound);
    std::error_code ec;
    std::string path = WindowsPath(fs::read_symlink("/proc/self/exe", ec).string());
    if (path.size() < nSize) {
        std::memcpy(lpFilename, path.c_str(), path.size() + 1);
        return static_cast<DWORD>(path.size());
    }
    // Cut to the buffer, still terminated.
    if (nSize > 0) {
        // The truncated name fills the buffer and nSize is returned along with the
        // insufficient-buffer error.
        std::memcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
}

DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
    TraceCall("GetTempPathA", "");
    if (CallFails("GetTempPathA")) return Fail(ERROR_PATH_NOT_FOUND);
    // Only the path is reported: a missing folder stays missing, as on Windows.
    return ReturnPath(TempFolder(), lpBuffer, nBufferLength);
}

DWORD WINAPI GetLongPathNameA(LPCSTR lpszShortPath, LPSTR lpszLongPath, DWORD cchBuffer) {
    if (!lpszShortPath) return Fail(ERROR_INVALID_PARAMETER);
    std::string host = HostPath(lpszShortPath);
    struct stat info;
    // The file or folder must exist; the missing-file and missing-folder cases give different
    // errors.
    if (!Stat(host, info)) return Fail(host.empty() ? ERROR_PATH_NOT_FOUND : MissingError(host));
    // The machine has no short names: the long form is the path as given.
    return ReturnPath(lpszShortPath, lpszLongPath, cchBuffer);
}

UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName) {
    TraceCall("GetTempFileNameA", lpPathName ? lpPathName : "");
    if (!lpPathName || !lpTempFileName) return Fail(ERROR_INVALID_PARAMETER);
    struct stat info;
    // The target folder must exist and be a folder, else the call fails with ERROR_DIRECTORY.
    if (!Stat(HostPath(lpPathName), info) || !S_ISDIR(info.st_mode)) return Fail(ERROR_DIRECTORY);
    std::string base = AnsiToUtf8(lpPathName);
    if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
    std::u32string prefix = DecodeUtf8(AnsiToUtf8(lpPrefixString ? lpPrefixString : ""));
    // At most three characters of the prefix are used, counted as characters and not bytes.
    base += EncodeUtf8(prefix.substr(0, 3));

    auto nameFor = [&](unsigned number) {
        char hex[8];
        // The number is written in upper-case hex without padding, so 0x1A gives prefix1A.tmp.
        std::snprintf(hex, sizeof hex, "%X", number);
        return Utf8ToAnsi(base + hex + ".tmp");
    };
    if (uUnique != 0) {
        // With a caller's number only its low 16 bits name the file and no file is created; the
        // number is returned as passed.
        std::string name = nameFor(uUnique & 0xFFFFu);
        if (name.size() >= MAX_PATH) return Fail(kErrorBufferOverflow);
        std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
        return uUnique;
    }
    unsigned start = (static_cast<unsigned>(std::time(nullptr)) ^ static_cast<unsigned>(getpid() << 4)) & 0xFFFFu;
    for (unsigned step = 0; step < 0xFFFFu; ++step) {
        // Numbers run 1 to 0xFFFF and never 0: for start 0xFFFE, step 0 gives 0xFFFF and step 1
        // wraps to 1.
        unsigned number = (start + step) % 0xFFFFu + 1;
        std::string name = nameFor(number);
        if (name.size() >= MAX_PATH) return Fail(kErrorBufferOverflow);
        // O_EXCL creates the file only if it is absent, which reserves the name; an existing file
        // moves on to the next number.
        int fd = open(HostPath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) {
            close(fd);
            std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
            return number;
        }
        // Any failure other than an existing name stops the search at once.
        if (errno != EEXIST) return Fail(ERROR_ACCESS_DENIED);
    }
    // Every one of the 0xFFFF numbers was already taken.
    return Fail(ERROR_FILE_EXISTS);
}

BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
    TraceCall("CopyFileA", lpExistingFileName ? lpExistingFileName : "");
    if (!lpExistingFileName || !lpNewFileName) return Fail(ERROR_INVALID_PARAMETER);
    std::string source = HostPath(lpExistingFileName);
    std::string target = HostPath(lpNewFileName);
    struct stat info;
    if (!Stat(source, info)) return Fail(source.empty() ? ERROR_PATH_NOT_FOUND : MissingError(source));
    if (S_ISDIR(info.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (target.empty()) return Fail(ERROR_PATH_NOT_FOUND);
    struct stat existing;
    if (Stat(target, existing)) {
        // Failing on an existing target is checked before its type or read-only state.
        if (bFailIfExists) return Fail(ERROR_FILE_EXISTS);
        if (S_ISDIR(existing.st_mode) || IsReadOnly(existing)) return Fail(ERROR_ACCESS_DENIED);
    } else if (MissingError(target) == ERROR_PATH_NOT_FOUND) {
        return Fail(ERROR_PATH_NOT_FOUND);
    }
    std::error_code ec;
    // Overwriting is always allowed here because bFailIfExists was already handled above.
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec) return Fail(ERROR_ACCESS_DENIED);
    // The copy keeps the source's attributes, read-only among them.
    fs::permissions(target, static_cast<fs::perms>(info.st_mode & 07777), ec);
    return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
    if (!lpFileName) return Fail(ERROR_INVALID_PARAMETER);
    std::string host = HostPath(lpFileName);
    struct stat info;
    if (!Stat(host, info)) return Fail(host.empty() ? ERROR_PATH_NOT_FOUND : MissingError(host));
    // A folder or a read-only file is refused with access denied.
    if (S_ISDIR(info.st_mode) || IsReadOnly(info)) return Fail(ERROR_ACCESS_DENIED);
    if (unlink(host.c_str()) != 0) return Fail(ERROR_ACCESS_DENIED);
    return TRUE;
}

BOOL WINAPI PathFileExistsA(LPCSTR pszPath) {
    TraceCall("PathFileExistsA", pszPath ? pszPath : "");
    struct stat info;
    return pszPath && Stat(HostPath(pszPath), info) ? TRUE : FALSE;
}

BOOL WINAPI PathIsDirectoryA(LPCSTR pszPath) {
    struct stat info;
    if (!pszPath || !Stat(HostPath(pszPath), info) || !S_ISDIR(info.st_mode)) return FALSE;
    // Returns the directory attribute value rather than TRUE, which is still nonzero.
    return FILE_ATTRIBUTE_DIRECTORY;
}

}  // extern "C"
