#include "UpdateExeApp.h"

#include "EditionLookup.h"
#include "LogFiles.h"
#include "Messages.h"

namespace {

const char kProductCode64[] = "{3C71A0E4-5B2F-4D86-9E13-A7C4F2B96D05}";
const char kProductCode32[] = "{8F2D6B19-E40A-47C3-B5D8-1E9A3C70F624}";

// The folder of the program file itself, with its closing backslash; empty for a path without one.
// The search steps over double-byte characters, whose second byte may be 0x5C.
CString GetProgramFolder()
{
    char szPath[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, szPath, MAX_PATH);
    const unsigned char* pPath = reinterpret_cast<const unsigned char*>(szPath);
    const unsigned char* pSlash = _mbsrchr(pPath, '\\');
    return pSlash ? CString(szPath, static_cast<int>(pSlash - pPath) + 1) : CString();
}

}  // namespace

CUpdateExeApp::CUpdateExeApp() : CWinApp(nullptr), m_b64Bit(FALSE) {}

CUpdateExeApp::~CUpdateExeApp() {}

BEGIN_MESSAGE_MAP(CUpdateExeApp, CWinApp)
END_MESSAGE_MAP()

// The whole update run. It always returns FALSE, so the framework ends without a message loop.
BOOL CUpdateExeApp::InitInstance()
{
    setlocale(LC_ALL, "Japanese");
    CWinApp::InitInstance();

    // The product's installer is running: stay out of its way, silently.
    if (GlobalFindAtomA(UPDATE_INSTALLER_ATOM) != 0)
        return FALSE;

    if (IsProductInUninstallList(kProductCode64, TRUE)) {
        m_b64Bit = TRUE;
    } else if (IsProductInUninstallList(kProductCode32, FALSE)) {
        m_b64Bit = FALSE;
    } else {
        ShowNoProductWarning(kDefaultTitle);
        return FALSE;
    }
    m_strBaseDir = GetProgramFolder() + (m_b64Bit ? "64\\" : "32\\");

    CopySettingsFile();
    if (!GetSetting("Title", m_strTitle))
        m_strTitle = kDefaultTitle;

    // The patch does not fit, or is already in place: end here, leaving no temporary copy behind.
    if (!CheckPatchTarget() || IsPatchAlreadyApplied()) {
        DeleteSettingsFile();
        return FALSE;
    }

    if (IsIfcInstallRequested())
        InstallIfcServer();
    if (!ApplyPatch())
        AfxMessageBox(kInterruptedText, MB_OK, 0);
    DeleteOldLogFiles(kLogProductWord);

    DeleteSettingsFile();
    return FALSE;
}
