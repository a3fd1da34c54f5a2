// Watches for message boxes shown by other processes and describes each, for the Wine stage's scripts.
//   MessageBoxProbe.exe FOLDER
// For every visible dialog of another process, in the order they appear, writes FOLDER\box-N.json (N from
// 1): one JSON object with hwnd, caption, text, icon, window rectangle and buttons (control id, text, centre
// in screen coordinates, default or not); then waits until that box is gone and writes FOLDER\box-N.json.gone.
// Ends when FOLDER\stop exists.
#include "Utf8.h"

#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Button {
    int nId;
    std::wstring text;
    POINT centre;
    bool bDefault;
};

struct Box {
    HWND hWnd = nullptr;
    std::wstring caption;
    std::wstring text;
    bool bIcon = false;
    RECT rect = {};
    std::vector<Button> buttons;
};

std::wstring ClassOf(HWND hWnd)
{
    wchar_t name[64] = L"";
    GetClassNameW(hWnd, name, 64);
    return name;
}

std::wstring TextOf(HWND hWnd)
{
    int n = GetWindowTextLengthW(hWnd);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    n = GetWindowTextW(hWnd, &text[0], n + 1);
    text.resize(static_cast<size_t>(n));
    return text;
}

BOOL CALLBACK ReadChild(HWND hChild, LPARAM lParam)
{
    Box& box = *reinterpret_cast<Box*>(lParam);
    if (!IsWindowVisible(hChild))
        return TRUE;
    std::wstring cls = ClassOf(hChild);
    LONG style = GetWindowLongW(hChild, GWL_STYLE);
    if (_wcsicmp(cls.c_str(), L"Static") == 0) {
        if ((style & SS_TYPEMASK) == SS_ICON)
            box.bIcon = true;
        else if (box.text.empty())
            box.text = TextOf(hChild);
    } else if (_wcsicmp(cls.c_str(), L"Button") == 0) {
        RECT r;
        GetWindowRect(hChild, &r);
        box.buttons.push_back({GetDlgCtrlID(hChild),
                               TextOf(hChild),
                               {(r.left + r.right) / 2, (r.top + r.bottom) / 2},
                               (style & 0x0F) == BS_DEFPUSHBUTTON});
    }
    return TRUE;
}

BOOL CALLBACK FindDialog(HWND hWnd, LPARAM lParam)
{
    Box& box = *reinterpret_cast<Box*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hWnd, &pid);
    if (pid == GetCurrentProcessId() || !IsWindowVisible(hWnd) || ClassOf(hWnd) != L"#32770")
        return TRUE;
    box.hWnd = hWnd;
    return FALSE;
}

std::string Describe(const Box& box)
{
    char head[128];
    wsprintfA(head, "{\"hwnd\":\"%lx\",\"rect\":[%ld,%ld,%ld,%ld],\"icon\":%s",
              static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(box.hWnd)), box.rect.left, box.rect.top,
              box.rect.right, box.rect.bottom, box.bIcon ? "true" : "false");
    std::string json = head;
    json += ",\"caption\":" + JsonString(ToUtf8(box.caption));
    json += ",\"text\":" + JsonString(ToUtf8(box.text));
    json += ",\"buttons\":[";
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        const Button& b = box.buttons[i];
        char item[128];
        wsprintfA(item, "%s{\"id\":%d,\"x\":%ld,\"y\":%ld,\"default\":%s,\"text\":", i ? "," : "", b.nId, b.centre.x,
                  b.centre.y, b.bDefault ? "true" : "false");
        json += item + JsonString(ToUtf8(b.text)) + "}";
    }
    return json + "]}\n";
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 2;
    std::wstring folder = argv[1];
    std::wstring stop = folder + L"\\stop";
    for (int n = 1; GetFileAttributesW(stop.c_str()) == INVALID_FILE_ATTRIBUTES;) {
        Box box;
        EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&box));
        if (!box.hWnd) {
            Sleep(100);
            continue;
        }
        // The box is visible once its controls are made; give it a moment to lay them out.
        Sleep(150);
        box.caption = TextOf(box.hWnd);
        GetWindowRect(box.hWnd, &box.rect);
        EnumChildWindows(box.hWnd, ReadChild, reinterpret_cast<LPARAM>(&box));

        // Written under another name first, so a reader never sees half a file.
        std::wstring name = folder + L"\\box-" + std::to_wstring(n++) + L".json";
        if (!WriteFileBytes(name + L".part", Describe(box), FALSE) ||
            !MoveFileExW((name + L".part").c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING))
            return 3;
        while (IsWindow(box.hWnd) && IsWindowVisible(box.hWnd) &&
               GetFileAttributesW(stop.c_str()) == INVALID_FILE_ATTRIBUTES)
            Sleep(50);
        WriteFileBytes(name + L".gone", std::string(), FALSE);
    }
    return 0;
}
