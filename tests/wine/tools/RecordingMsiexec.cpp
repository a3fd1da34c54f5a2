// msiexec.exe for the Wine stage: records its raw command line instead of installing anything.
// Appends {"cmdline": ...} (the text after the program name, UTF-8) to the file named by MSIEXEC_RECORD,
// writes a short log where the /l option asks for one, and exits with MSIEXEC_EXIT (default 0).
#include "Utf8.h"

#include <cwctype>
#include <string>
#include <vector>

namespace {

// Splits a command line the way msiexec reads it: blanks separate, double quotes group.
std::vector<std::wstring> SplitArguments(const std::wstring& text)
{
    std::vector<std::wstring> args;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && iswspace(text[i]))
            ++i;
        if (i >= text.size())
            break;
        std::wstring arg;
        bool bQuoted = false;
        for (; i < text.size() && (bQuoted || !iswspace(text[i])); ++i) {
            if (text[i] == L'"')
                bQuoted = !bQuoted;
            else
                arg += text[i];
        }
        args.push_back(arg);
    }
    return args;
}

// The command line after the program name, as a program's WinMain would see it.
std::wstring ArgumentsText()
{
    std::wstring line = GetCommandLineW();
    size_t i = 0;
    if (!line.empty() && line[0] == L'"') {
        size_t close = line.find(L'"', 1);
        i = (close == std::wstring::npos) ? line.size() : close + 1;
    }
    while (i < line.size() && !iswspace(line[i]))
        ++i;
    while (i < line.size() && iswspace(line[i]))
        ++i;
    return line.substr(i);
}

std::wstring LogPath(const std::vector<std::wstring>& args)
{
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        const std::wstring& a = args[i];
        if (a.size() >= 2 && (a[0] == L'/' || a[0] == L'-') && towlower(a[1]) == L'l')
            return args[i + 1];
    }
    return std::wstring();
}

}  // namespace

int main()
{
    std::wstring arguments = ArgumentsText();

    std::wstring record = EnvironmentValue(L"MSIEXEC_RECORD");
    if (record.empty())
        record = L"C:\\msiexec.jsonl";
    WriteFileBytes(record, "{\"cmdline\":" + JsonString(ToUtf8(arguments)) + "}\n", TRUE);

    std::wstring log = LogPath(SplitArguments(arguments));
    if (!log.empty())
        WriteFileBytes(log, "Recording installer: nothing installed.\r\nCommand line: " + ToUtf8(arguments) + "\r\n",
                       FALSE);

    std::wstring exitCode = EnvironmentValue(L"MSIEXEC_EXIT");
    return exitCode.empty() ? 0 : _wtoi(exitCode.c_str());
}
