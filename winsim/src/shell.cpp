// The shell: the system folder's path and starting a program.
#include <winsim/win32.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "cmdsplit.h"
#include "json.h"
#include "machine.h"
#include "process.h"
#include "systemfolder.h"

extern char** environ;

namespace {

constexpr int kCsidlMask = 0xFF;  // the folder id without CSIDL_FLAG_* bits
constexpr DWORD kErrorNoAssociation = 1155;
// What the shell returns in hInstApp for a successful start: any value above 32.
const HINSTANCE kStarted = reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));

BOOL Refuse(SHELLEXECUTEINFOA* pExecInfo, int seError, DWORD dwError) {
    pExecInfo->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(seError));
    pExecInfo->hProcess = nullptr;
    SetLastError(dwError);
    return FALSE;
}

// Every request is recorded in the machine, as the shell was given it: tests check the quoting of
// lpFile and whether parameters were passed at all (NULL is not the empty text).
void RecordRequest(const SHELLEXECUTEINFOA& info) {
    auto text = [](const char* ansi) { return ansi ? winsim::JsonString(winsim::AnsiToUtf8(ansi)) : std::string("null"); };
    winsim::AppendRecord(winsim::MachineFolder() + "/shell.jsonl",
                         "{\"file\":" + text(info.lpFile) + ",\"parameters\":" + text(info.lpParameters) +
                             ",\"mask\":" + std::to_string(info.fMask) + ",\"show\":" + std::to_string(info.nShow) + "}");
}

// lpFile without the one pair of double quotes that may enclose it.
std::string Unquoted(const char* file) {
    std::string path = file;
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    return path;
}

// The child's environment: ours, with its raw command line and our machine.
std::vector<std::string> ChildEnvironment(const std::string& commandLine) {
    std::vector<std::string> env;
    const std::string cmdPrefix = std::string(winsim::kCommandLineVariable) + "=";
    const std::string machinePrefix = "WINSIM_MACHINE=";
    for (char** p = environ; *p; ++p) {
        if (std::strncmp(*p, cmdPrefix.c_str(), cmdPrefix.size()) == 0) continue;
        if (std::strncmp(*p, machinePrefix.c_str(), machinePrefix.size()) == 0) continue;
        env.push_back(*p);
    }
    env.push_back(cmdPrefix + commandLine);
    env.push_back(machinePrefix + winsim::MachineFolder());
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(&text[0]);
    pointers.push_back(nullptr);
    return pointers;
}

// In a forked child: only async-signal-safe calls from here on. The child starts in our current
// folder (lpDirectory is not simulated).
[[noreturn]] void ExecChild(const char* program, char* const* argv, char* const* envp) {
    execve(program, argv, envp);
    _exit(127);
}

}  // namespace

extern "C" HRESULT WINAPI SHGetFolderPathA(HWND, int csidl, HANDLE, DWORD, LPSTR pszPath) {
    if (winsim::CallFails("SHGetFolderPathA")) return E_FAIL;
    if (!pszPath || (csidl & kCsidlMask) != CSIDL_SYSTEM) return E_INVALIDARG;
    std::strcpy(pszPath, winsim::kSystemFolder);
    return S_OK;
}

extern "C" BOOL WINAPI ShellExecuteExA(SHELLEXECUTEINFOA* pExecInfo) {
    if (!pExecInfo || pExecInfo->cbSize != sizeof(SHELLEXECUTEINFOA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RecordRequest(*pExecInfo);
    if (!pExecInfo->lpFile || !*pExecInfo->lpFile) return Refuse(pExecInfo, SE_ERR_FNF, ERROR_FILE_NOT_FOUND);

    const std::string program = winsim::HostPath(Unquoted(pExecInfo->lpFile));
    struct stat st;
    if (program.empty() || stat(program.c_str(), &st) != 0) return Refuse(pExecInfo, SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
    // Only host programs run here: nothing is associated with folders or other files.
    if (!S_ISREG(st.st_mode) || access(program.c_str(), X_OK) != 0)
        return Refuse(pExecInfo, SE_ERR_NOASSOC, kErrorNoAssociation);

    const std::string commandLine = pExecInfo->lpParameters ? pExecInfo->lpParameters : "";
    std::vector<std::string> args = winsim::SplitCommandLine(commandLine);
    args.insert(args.begin(), program);
    std::vector<std::string> env = ChildEnvironment(commandLine);
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(env);

    const bool bKeepHandle = (pExecInfo->fMask & SEE_MASK_NOCLOSEPROCESS) && !winsim::CallFails("ShellExecuteExA.noprocess");
    const pid_t pid = fork();
    if (pid < 0) return Refuse(pExecInfo, SE_ERR_OOM, ERROR_NOT_ENOUGH_MEMORY);
    if (pid == 0) {
        if (bKeepHandle) ExecChild(program.c_str(), argv.data(), envp.data());
        // Nobody will wait for this child: let it run on its own, as a grandchild nobody here owns.
        if (fork() == 0) ExecChild(program.c_str(), argv.data(), envp.data());
        _exit(0);
    }
    if (bKeepHandle) {
        pExecInfo->hProcess = winsim::NewProcessHandle(pid);
    } else {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pExecInfo->hProcess = nullptr;
    }
    pExecInfo->hInstApp = kStarted;
    return TRUE;
}
