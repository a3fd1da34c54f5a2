// MessageBoxA: drawn on the terminal, answered from a script, the terminal or the default button,
// and transcribed into the machine.
#include "json.h"
#include "machine.h"
#include "machine_state.h"
#include "text.h"

#include <winsim/win32.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace winsim {
namespace {

struct Button {
    const char* label;
    int id;
};

std::vector<Button> ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{"OK", IDOK}, {"Cancel", IDCANCEL}};
    case MB_ABORTRETRYIGNORE: return {{"Abort", IDABORT}, {"Retry", IDRETRY}, {"Ignore", IDIGNORE}};
    case MB_YESNOCANCEL: return {{"Yes", IDYES}, {"No", IDNO}, {"Cancel", IDCANCEL}};
    case MB_YESNO: return {{"Yes", IDYES}, {"No", IDNO}};
    case MB_RETRYCANCEL: return {{"Retry", IDRETRY}, {"Cancel", IDCANCEL}};
    default: return {{"OK", IDOK}};
    }
}

const char* IconName(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return "error";
    case MB_ICONQUESTION: return "question";
    case MB_ICONEXCLAMATION: return "warning";
    case MB_ICONASTERISK: return "information";
    default: return nullptr;
    }
}

// The scripted answers of this machine load, consumed in order.
struct Script {
    unsigned generation = 0;
    bool set = false;
    std::vector<std::string> answers;
    size_t next = 0;
};

Script& CurrentScript() {
    static Script script;
    if (script.generation != MachineGeneration()) {
        script = Script();
        script.generation = MachineGeneration();
        const char* list = std::getenv("WINSIM_ANSWERS");
        script.set = list != nullptr;
        std::stringstream items(list ? list : "");
        std::string item;
        while (std::getline(items, item, ','))
            if (!item.empty()) script.answers.push_back(item);
    }
    return script;
}

// An answer by button name or number; 0 when it is neither.
int ParseAnswer(const std::string& word, const std::vector<Button>& buttons, bool& numeric) {
    numeric = !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
    if (numeric) return std::atoi(word.c_str());
    static const Button names[] = {{"OK", IDOK},         {"CANCEL", IDCANCEL}, {"ABORT", IDABORT}, {"RETRY", IDRETRY},
                                   {"IGNORE", IDIGNORE}, {"YES", IDYES},       {"NO", IDNO}};
    std::string folded = FoldCase(word);
    for (const Button& name : names)
        if (folded == name.label)
            for (const Button& button : buttons)
                if (button.id == name.id) return button.id;
    return 0;
}

void Draw(const std::string& caption, const std::string& text, UINT type, const std::vector<Button>& buttons,
          size_t defaultIndex) {
    std::ostringstream out;
    out << "+-- " << caption << " --\n";
    if (const char* icon = IconName(type)) out << "| (" << icon << ")\n";
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) out << "| " << line << "\n";
    out << "|";
    for (size_t i = 0; i < buttons.size(); ++i)
        out << (i == defaultIndex ? "  [*" : "  [ ") << buttons[i].label << "]";
    out << "\n+--\n";
    std::cout << out.str() << std::flush;
}

int AskTerminal(const std::vector<Button>& buttons, int fallback) {
    std::string line;
    for (;;) {
        std::cout << "answer: " << std::flush;
        if (!std::getline(std::cin, line)) return fallback;
        if (line.empty()) return fallback;
        bool numeric = false;
        int answer = ParseAnswer(line, buttons, numeric);
        if (answer != 0) return answer;
    }
}

}  // namespace
}  // namespace winsim

using namespace winsim;

extern "C" int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    (void)hWnd;
    std::string caption = AnsiToUtf8(lpCaption ? lpCaption : "Error");
    std::string text = AnsiToUtf8(lpText ? lpText : "");
    std::vector<Button> buttons = ButtonsOf(uType);
    size_t defaultIndex = (uType & MB_DEFMASK) >> 8;
    if (defaultIndex >= buttons.size()) defaultIndex = 0;
    int defaultAnswer = buttons[defaultIndex].id;

    if (!std::getenv("WINSIM_QUIET")) Draw(caption, text, uType, buttons, defaultIndex);
    Script& script = CurrentScript();
    int answer = defaultAnswer;
    if (script.next < script.answers.size()) {
        bool numeric = false;
        answer = ParseAnswer(script.answers[script.next++], buttons, numeric);
        // A named button the box does not have cannot be pressed: the default answers.
        if (!numeric && answer == 0) answer = defaultAnswer;
    } else if (!script.set && isatty(STDIN_FILENO)) {
        answer = AskTerminal(buttons, defaultAnswer);
    }

    AppendRecord(MachineFolder() + "/transcript.jsonl",
                 "{\"caption\":" + JsonString(caption) + ",\"text\":" + JsonString(text) +
                     ",\"style\":" + std::to_string(uType) + ",\"answer\":" + std::to_string(answer) + "}");
    return answer;
}
