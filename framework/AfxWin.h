// The application framework: CObject .. CWinApp, message maps and framework message boxes.
#pragma once

#include "AfxString.h"

// The SDK makes PASCAL __stdcall on 32-bit Windows; message-map functions use it throughout.
#ifndef PASCAL
#define PASCAL
#endif
#ifndef AFXAPI
#define AFXAPI
#endif

// Declared ahead because each entry's handler is a pointer to a CCmdTarget member.
class CCmdTarget;

// One message-map entry. END_MESSAGE_MAP closes every table with an all-zero entry whose pfn is
// null.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    UINT_PTR nSig;
    void (CCmdTarget::*pfn)();
};

struct AFX_MSGMAP {
    // This returns the base class's map, so maps chain from a class up to CCmdTarget, whose map
    // has null here.
    const AFX_MSGMAP*(PASCAL* pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// GetMessageMap is marked override, so the macro compiles only in classes below CCmdTarget. It
// leaves access at protected, so members written after it are protected unless a label follows.
#define DECLARE_MESSAGE_MAP()                            \
protected:                                               \
    static const AFX_MSGMAP* PASCAL GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

// Opens both function bodies and the entries array. The entries written between the two macros
// fill _messageEntries, and TheBaseClass names the base for END_MESSAGE_MAP.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)             \
    const AFX_MSGMAP* theClass::GetMessageMap() const      \
    {                                                      \
        return GetThisMessageMap();                        \
    }                                                      \
    const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() \
    {                                                      \
        typedef baseClass TheBaseClass;                    \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
// Adds the terminating entry, closes the array, and links to the base map through TheBaseClass.
#define END_MESSAGE_MAP()                                                                         \
    {                                                                                             \
        0, 0, 0, 0, 0, nullptr                                                                    \
    }                                                                                             \
    }                                                                                             \
    ;                                                                                             \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                           \
    }

class CObject {
public:
    virtual ~CObject();

protected:
    CObject();

private:
    // Copying is deleted here, so no framework object can be copied or assigned.
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

class CCmdTarget : public CObject {
public:
    CCmdTarget();
    ~CCmdTarget() override;
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

class CWinThread : public CCmdTarget {
public:
    CWinThread();
    ~CWinThread() override;
    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();
};

class CWinApp : public CWinThread {
public:
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    BOOL InitInstance() override;
    int Run() override;
    int ExitInstance() override;

    LPSTR m_lpCmdLine;  // the command line after the program name

    DECLARE_MESSAGE_MAP()

private:
    CString m_strAppName;  // the program file's name without extension unless given
    // AfxWinMain fills the name in when it is empty, and AfxGetAppName reads it.
    friend LPCSTR AFXAPI AfxGetAppName();
    friend int AFXAPI AfxWinMain(HINSTANCE, HINSTANCE, LPSTR, int);
};

// The object registered by the last CWinApp constructor. It is null when none was made, or after
// that object's destructor has run.
CWinApp* AFXAPI AfxGetApp();
// This is null when there is no application object.
LPCSTR AFXAPI AfxGetAppName();
// Shows lpszText with the application name as caption; with no icon asked for, adds MB_ICONWARNING.
int AFXAPI AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// Initialises the framework and runs the current application object.
int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
