#include "ProcessRunner.h"

#include "FileChecks.h"

namespace {

// Owns a process handle and closes it on every path out.
class CProcessHandle {
public:
    explicit CProcessHandle(HANDLE hProcess) : m_hProcess(hProcess) {}
    ~CProcessHandle() {
        if (m_hProcess) CloseHandle(m_hProcess);
    }
    CProcessHandle(const CProcessHandle&) = delete;
    CProcessHandle& operator=(const CProcessHandle&) = delete;

    HANDLE Get() const { return m_hProcess; }

private:
    HANDLE m_hProcess;
};

// What the shell returns in hInstApp at most when it could not start the program.
const INT_PTR kLastShellError = 32;

}  // namespace

CString GetSystemFilePath(const CString& strName) {
    char szFolder[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, CSIDL_SYSTEM, nullptr, SHGFP_TYPE_CURRENT, szFolder) != S_OK) return CString();
    CString strPath;
    strPath.Format("%s\\%s", szFolder, static_cast<LPCSTR>(strName));
    return strPath;
}

bool ExecuteAndWait(CString strFile, ULONG fMask, const CString& strParameters, int nShow) {
    // The shell gets the path in exactly one pair of quotes, whatever quotes the caller put in.
    strFile.Remove('"');
    if (!IsExistingFile(strFile)) return false;

    const CString strQuotedFile = "\"" + strFile + "\"";
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof(info);
    info.fMask = fMask;
    info.lpFile = strQuotedFile;
    info.lpParameters = strParameters.IsEmpty() ? nullptr : static_cast<LPCSTR>(strParameters);
    info.nShow = nShow;

    const BOOL bStarted = ShellExecuteExA(&info);
    const CProcessHandle process(info.hProcess);
    if (!bStarted || reinterpret_cast<INT_PTR>(info.hInstApp) <= kLastShellError || !process.Get()) return false;

    WaitForSingleObject(process.Get(), INFINITE);
    return true;
}
