// The application: one update run, performed by InitInstance.
#pragma once

#include "Afx.h"

#include <vector>

// The patch the run applies, in the edition's folder.
const char kPatchFileName[] = "patch.msp";

class CUpdateExeApp : public CWinApp {
public:
    CUpdateExeApp();
    ~CUpdateExeApp() override;

    BOOL InitInstance() override;

    // Settings (the temporary copy of Install.dat).
    void CopySettingsFile();
    bool GetSetting(LPCSTR pszKey, CString& strValue);
    DWORD GetBuildVersion();
    bool IsIfcInstallRequested();
    bool GetPackageCodes(std::vector<CString>& codes);
    void DeleteSettingsFile();

    // Patch checks.
    BOOL CheckPatchTarget();
    bool IsPatchAlreadyApplied();

    // Installer runs.
    void InstallIfcServer();
    BOOL ApplyPatch();
    CString GetPatchCommandLine();
    CString GetIfcInstallCommandLine();
    CString GetReinstallOptions(const CString& strPackagePath);

    CString m_strBaseDir;       // the edition's folder, ending in a backslash
    CString m_strSettingsPath;  // the temporary copy of Install.dat; empty when none was made
    BOOL m_b64Bit;
    CString m_strTitle;

    DECLARE_MESSAGE_MAP()
};
