#include "AfxWin.h"

namespace {

CWinApp* g_pCurrentApp = nullptr;

// The program file's name without folder and extension.
CString GetProgramFileTitle()
{
    char szPath[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, szPath, MAX_PATH);
    const unsigned char* pPath = reinterpret_cast<const unsigned char*>(szPath);
    const unsigned char* pSlash = _mbsrchr(pPath, '\\');
    CString strName(reinterpret_cast<LPCSTR>(pSlash ? pSlash + 1 : pPath));
    const int nDot = strName.ReverseFind('.');
    return nDot >= 0 ? strName.Left(nDot) : strName;
}

const AFX_MSGMAP_ENTRY NO_ENTRIES[] = {{0, 0, 0, 0, 0, nullptr}};

}  // namespace

CObject::CObject() {}
CObject::~CObject() {}

CCmdTarget::CCmdTarget() {}
CCmdTarget::~CCmdTarget() {}

// The root of every chain of message maps: no base and no entries.
const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP messageMap = {nullptr, &NO_ENTRIES[0]};
    return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

CWinThread::CWinThread() {}
CWinThread::~CWinThread() {}

// A bare thread has nothing to initialise, so it does not go on to Run.
BOOL CWinThread::InitInstance()
{
    return FALSE;
}

// The framework creates no windows, so there is no message queue to pump: the thread ends at once.
int CWinThread::Run()
{
    return ExitInstance();
}

// The exit code is the parameter of the last message taken from the queue; none ever is.
int CWinThread::ExitInstance()
{
    return 0;
}

CWinApp::CWinApp(LPCSTR lpszAppName) : m_lpCmdLine(nullptr), m_strAppName(lpszAppName)
{
    g_pCurrentApp = this;
}

CWinApp::~CWinApp()
{
    if (g_pCurrentApp == this)
        g_pCurrentApp = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::Run()
{
    return CWinThread::Run();
}

int CWinApp::ExitInstance()
{
    return CWinThread::ExitInstance();
}

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

CWinApp* AFXAPI AfxGetApp()
{
    return g_pCurrentApp;
}

LPCSTR AFXAPI AfxGetAppName()
{
    return g_pCurrentApp ? g_pCurrentApp->m_strAppName.GetString() : nullptr;
}

// The program opens no window, so the instance and the show command are not kept.
int AFXAPI AfxWinMain(HINSTANCE, HINSTANCE, LPSTR lpCmdLine, int)
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return -1;
    pApp->m_lpCmdLine = lpCmdLine;
    if (pApp->m_strAppName.IsEmpty())
        pApp->m_strAppName = GetProgramFileTitle();
    if (!pApp->InitInstance())
        return pApp->ExitInstance();
    return pApp->Run();
}
