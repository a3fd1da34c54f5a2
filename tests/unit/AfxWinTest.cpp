// The framework's start-up, its message maps and its message box.
#include "Afx.h"
#include "TestMachine.h"
#include "UpdateExeApp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Records what the framework hands over before InitInstance.
class CRecordingApp : public CWinApp {
public:
    // pszName is passed on to CWinApp; with nullptr the framework picks the name, which the first
    // test shows is the program file's name.
    explicit CRecordingApp(BOOL bInitResult, LPCSTR pszName = nullptr) : CWinApp(pszName), m_bInitResult(bInitResult) {}

    BOOL InitInstance() override
    {
        // Recorded here because InitInstance is where the app first sees the command line and the
        // name that the framework set.
        m_strCmdLineSeen = m_lpCmdLine;
        m_strNameSeen = AfxGetAppName();
        return m_bInitResult;
    }
    int ExitInstance() override
    {
        ++m_nExitCalls;
        // m_nExitOffset lets a test tell whether the exit code comes from this override.
        return CWinApp::ExitInstance() + m_nExitOffset;
    }

    BOOL m_bInitResult;
    int m_nExitOffset = 0;
    int m_nExitCalls = 0;
    CString m_strCmdLineSeen;
    CString m_strNameSeen;
};

TEST(AfxWinMainTest, HandsOverTheCommandLineAndNamesTheAppAfterTheProgramFile)
{
    TestMachine machine;
    CRecordingApp app(FALSE);
    char szCmdLine[] = "/quiet \"a b\"";
    // InitInstance fails here, yet ExitInstance still runs once, and its result (0 from CWinApp
    // plus no offset) is the exit code.
    EXPECT_EQ(0, AfxWinMain(nullptr, nullptr, szCmdLine, SW_SHOWDEFAULT));
    EXPECT_EQ(szCmdLine, app.m_lpCmdLine);
    EXPECT_EQ("/quiet \"a b\"", app.m_strCmdLineSeen);
    EXPECT_EQ("unit_tests", app.m_strNameSeen);  // this test program's file name
    EXPECT_EQ(1, app.m_nExitCalls);
}

TEST(AfxWinMainTest, ExitCodeIsWhatExitInstanceReturns)
{
    TestMachine machine;
    // Both InitInstance results give 7, the offset added to CWinApp::ExitInstance's 0, so the exit
    // code does not depend on whether initialisation succeeded.
    for (BOOL bInit : {FALSE, TRUE}) {
        CRecordingApp app(bInit, "Named");
        app.m_nExitOffset = 7;
        char szCmdLine[] = "";
        EXPECT_EQ(7, AfxWinMain(nullptr, nullptr, szCmdLine, SW_SHOWDEFAULT)) << bInit;
        EXPECT_EQ(1, app.m_nExitCalls) << bInit;
        EXPECT_EQ("Named", app.m_strNameSeen);
    }
}

TEST(MessageMapTest, ApplicationMapsChainToTheFrameworkRootWithoutEntries)
{
    CUpdateExeApp app;
    // Reached as the framework routes: through CCmdTarget.
    const AFX_MSGMAP* pMap = static_cast<const CCmdTarget&>(app).GetMessageMap();
    CWinApp plain;
    const AFX_MSGMAP* pAppMap = static_cast<const CCmdTarget&>(plain).GetMessageMap();
    ASSERT_NE(pMap, pAppMap);
    ASSERT_NE(nullptr, pMap->pfnGetBaseMap);
    EXPECT_EQ(pAppMap, pMap->pfnGetBaseMap());
    ASSERT_NE(nullptr, pAppMap->pfnGetBaseMap);
    const AFX_MSGMAP* pRoot = pAppMap->pfnGetBaseMap();
    EXPECT_EQ(nullptr, pRoot->pfnGetBaseMap);
    for (const AFX_MSGMAP* p : {pMap, pAppMap, pRoot}) {
        // Each map's first entry is the zero terminator, so none of the three handles any message.
        EXPECT_EQ(0u, p->lpEntries[0].nSig);
        EXPECT_EQ(nullptr, p->lpEntries[0].pfn);
    }
}

TEST(AfxMessageBoxTest, CaptionIsTheAppNameAndAWarningIconIsAddedWhenNoneIsAsked)
{
    TestMachine machine;
    CWinApp app("Update");
    // A type with no icon bits gets MB_ICONWARNING added; a type with an icon keeps it, and other
    // bits such as MB_DEFBUTTON2 pass through unchanged.
    const struct {
        UINT nType;
        UINT nShown;
    } cases[] = {
        {MB_OK, MB_OK | MB_ICONWARNING},
        {MB_YESNO, MB_YESNO | MB_ICONWARNING},
        {MB_OK | MB_ICONINFORMATION, MB_OK | MB_ICONINFORMATION},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2},
    };
    // Only the type differs between calls; each call adds one record to the transcript, in call
    // order.
    for (const auto& c : cases)
        AfxMessageBox("インストールが中断されました。", c.nType);
    const std::vector<TranscriptRecord> boxes = machine.Transcript();
    ASSERT_EQ(std::size(cases), boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ("Update", boxes[i].caption);
        EXPECT_EQ("インストールが中断されました。", boxes[i].text);
        EXPECT_EQ(cases[i].nShown, boxes[i].style) << i;
    }
}

}  // namespace
