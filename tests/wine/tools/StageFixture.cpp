// A known program for checking the Wine stage itself: the same pattern of calls as the launcher
// (a warning, an installer run, a question), with Japanese code page 932 texts, one longer than a
// relay trace shows and one with a double-byte character whose second byte is a backslash (表).
#include <windows.h>

#include <shellapi.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    MessageBoxA(nullptr, "検査用の警告です。\n\n表示を確認してください。\n", "ステージ検査 インストール",
                MB_OK | MB_ICONWARNING);

    char szProgram[MAX_PATH];
    UINT n = GetSystemDirectoryA(szProgram, MAX_PATH - 13);
    if (n == 0 || n >= MAX_PATH - 13)
        return 2;
    lstrcatA(szProgram, "\\msiexec.exe");
    char szTemp[MAX_PATH];
    GetTempPathA(MAX_PATH - 20, szTemp);
    char szParameters[2 * MAX_PATH];
    wsprintfA(szParameters, "/i \"Z:\\検査\\表.msi\" /l*v \"%sStageFixture.log\" /qb+", szTemp);

    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NO_CONSOLE;
    info.lpFile = szProgram;
    info.lpParameters = szParameters;
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExA(&info) || !info.hProcess)
        return 3;
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);

    int answer =
        MessageBoxA(nullptr,
                    "ステージ検査 のセットアップを開始します。\nこの文は中継の記録で切られるほど長くしてあります。"
                    "最後まで読めれば成功です。\nよろしいですか？\n\n",
                    "ステージ検査 インストール", MB_YESNO | MB_ICONQUESTION);
    return answer;
}
