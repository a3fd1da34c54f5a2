// The two installer runs: the IFCsvrR300 prerequisite package and the patch.
#include "UpdateExeApp.h"

#include "FileChecks.h"
#include "InstallState.h"
#include "LogFiles.h"
#include "Messages.h"
#include "ProcessRunner.h"

namespace {

const char kIfcPackageName[] = "IFC\\ifcsvrr300_setup_1008_jp.msi";
const char kInstallerName[] = "msiexec.exe";
// For a package whose product came from another build: reinstall everything from this one.
const char kReinstallOptions[] = " REINSTALL=ALL REINSTALLMODE=vemus ";
const char kPatchOptions[] = " REINSTALL=ALL REINSTALLMODE=vomus /qb+";
const ULONG kInstallerMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NO_CONSOLE;

CString Quoted(const CString& strText)
{
    return "\"" + strText + "\"";
}

// The switch, the quoted package, its reinstall options and the quoted log: how both command lines begin.
CString PackageAndLog(CUpdateExeApp& app, LPCSTR pszSwitch, const CString& strPackagePath)
{
    const CString strLine = pszSwitch + Quoted(strPackagePath);
    // The log is named before the package state is asked for.
    const CString strLogPath = GetLogFilePath();
    const CString strOptions = app.GetReinstallOptions(strPackagePath);
    return strLine + strOptions + " /l*v " + Quoted(strLogPath);
}

// The pieces that end both command lines: the settings copy and the launcher's own command line.
void AppendSettingsAndCommandLine(CString& strLine, const CString& strSettingsPath, const CString& strCmdLine)
{
    if (!strSettingsPath.IsEmpty())
        strLine += " DATPATH=" + Quoted(strSettingsPath);
    if (!strCmdLine.IsEmpty())
        strLine += " " + strCmdLine;
}

// Starts msiexec.exe from the system folder and waits for it; false when it was not started.
bool RunInstaller(const CString& strCommandLine)
{
    const CString strSystemFolder = GetSystemFilePath("");
    if (strSystemFolder.IsEmpty())
        return false;
    return ExecuteAndWait(strSystemFolder + kInstallerName, kInstallerMask, strCommandLine, SW_SHOWNORMAL);
}

}  // namespace

CString CUpdateExeApp::GetReinstallOptions(const CString& strPackagePath)
{
    if (GetPackageInstallState(strPackagePath) == kPackageInstalledOther)
        return kReinstallOptions;
    return CString();
}

CString CUpdateExeApp::GetPatchCommandLine()
{
    CString strLine = PackageAndLog(*this, "/p ", m_strBaseDir + kPatchFileName);
    strLine += kPatchOptions;
    AppendSettingsAndCommandLine(strLine, m_strSettingsPath, m_lpCmdLine);
    return strLine;
}

CString CUpdateExeApp::GetIfcInstallCommandLine()
{
    CString strLine = PackageAndLog(*this, "/i ", m_strBaseDir + kIfcPackageName);
    AppendSettingsAndCommandLine(strLine, m_strSettingsPath, m_lpCmdLine);
    return strLine;
}

void CUpdateExeApp::InstallIfcServer()
{
    const CString strPackagePath = m_strBaseDir + kIfcPackageName;
    if (!IsExistingFile(strPackagePath))
        return;
    if (GetPackageInstallState(strPackagePath) == kPackageInstalledSame)
        return;

    MessageBoxA(nullptr,
                "IFCsvrR300 のセットアップを行います。\n\n"
                "セットアップ画面の内容に従いセットアップを\n"
                "必ず実行してください。",
                "IFCsvrR300 インストール", MB_OK | MB_ICONINFORMATION);
    // Whether the prerequisite went in is the Installer's to show; the patch run follows regardless.
    RunInstaller(GetIfcInstallCommandLine());
}

BOOL CUpdateExeApp::ApplyPatch()
{
    if (!IsExistingFile(m_strBaseDir + kPatchFileName))
        return FALSE;

    const CString strCaption = GetMessageCaption(m_strTitle);
    const CString strText = m_strTitle + " のセットアップを開始します。\nよろしいですか？\n\n";
    if (MessageBoxA(nullptr, strText, strCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return FALSE;

    return RunInstaller(GetPatchCommandLine()) ? TRUE : FALSE;
}
