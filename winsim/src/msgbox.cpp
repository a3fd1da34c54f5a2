// MessageBoxA: drawn on the terminal, answered from a script, the terminal or the default button,
// and transcribed into the machine.
#include "json.h"
#include "machine.h"
#include "machine_state.h"
#include "text.h"

#include <winsim/testing.h>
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

// A default button the box does not have is its first.
size_t DefaultIndex(UINT type, const std::vector<Button>& buttons) {
    size_t index = (type & MB_DEFMASK) >> 8;
    return index < buttons.size() ? index : 0;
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

// The box's button of that name, any case; 0 when it has none.
int ButtonNamed(const std::string& word, const std::vector<Button>& buttons) {
    for (const Button& button : buttons)
        if (EqualNoCase(word, button.label)) return button.id;
    return 0;
}

// A scripted answer: a number as it stands, else a button's name. A button the box does not have
// cannot be pressed: the default answers.
int ScriptedAnswer(const std::string& word, const std::vector<Button>& buttons, int defaultAnswer) {
    if (word.find_first_not_of("0123456789") == std::string::npos) return std::atoi(word.c_str());
    int answer = ButtonNamed(word, buttons);
    return answer != 0 ? answer : defaultAnswer;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A button's initial, lower case, where no other button of the box starts with it; 0 otherwise.
char InitialOf(const Button& button, const std::vector<Button>& buttons) {
    char initial = LowerAscii(button.label[0]);
    for (const Button& other : buttons)
        if (&other != &button && LowerAscii(other.label[0]) == initial) return 0;
    return initial;
}

// A line typed at the terminal: a button's initial, name or number (any case), or an empty line for
// the default button; 0 when it presses none of the box's buttons.
int TypedAnswer(const std::string& line, const std::vector<Button>& buttons, size_t defaultIndex) {
    size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return buttons[defaultIndex].id;
    std::string word = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
    for (const Button& button : buttons) {
        if (word == std::to_string(button.id)) return button.id;
        if (word.size() == 1 && LowerAscii(word[0]) == InitialOf(button, buttons)) return button.id;
    }
    return ButtonNamed(word, buttons);
}

// The answers the box accepts, as the prompt lists them: "(y/n, Yes/No, 6/7, Enter = Yes)".
std::string AcceptedAnswers(const std::vector<Button>& buttons, size_t defaultIndex) {
    std::string initials, names, numbers;
    auto add = [](std::string& list, const std::string& item) { list += (list.empty() ? "" : "/") + item; };
    for (const Button& button : buttons) {
        if (char initial = InitialOf(button, buttons)) add(initials, std::string(1, initial));
        add(names, button.label);
        add(numbers, std::to_string(button.id));
    }
    return "(" + (initials.empty() ? "" : initials + ", ") + names + ", " + numbers +
           ", Enter = " + buttons[defaultIndex].label + ")";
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

int AskTerminal(const std::vector<Button>& buttons, size_t defaultIndex) {
    std::string prompt = "answer " + AcceptedAnswers(buttons, defaultIndex) + ": ";
    std::string line;
    for (;;) {
        std::cout << prompt << std::flush;
        if (!std::getline(std::cin, line)) return buttons[defaultIndex].id;
        if (int answer = TypedAnswer(line, buttons, defaultIndex)) return answer;
        std::cout << "not an answer here: " << line << "\n";
    }
}

}  // namespace

int TerminalAnswer(const std::string& line, unsigned int type) {
    std::vector<Button> buttons = ButtonsOf(type);
    return TypedAnswer(line, buttons, DefaultIndex(type, buttons));
}

}  // namespace winsim

using namespace winsim;

extern "C" int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    (void)hWnd;
    std::string caption = AnsiToUtf8(lpCaption ? lpCaption : "Error");
    std::string text = AnsiToUtf8(lpText ? lpText : "");
    std::vector<Button> buttons = ButtonsOf(uType);
    size_t defaultIndex = DefaultIndex(uType, buttons);
    int defaultAnswer = buttons[defaultIndex].id;

    if (!std::getenv("WINSIM_QUIET")) Draw(caption, text, uType, buttons, defaultIndex);
    Script& script = CurrentScript();
    int answer = defaultAnswer;
    if (script.next < script.answers.size()) {
        answer = ScriptedAnswer(script.answers[script.next++], buttons, defaultAnswer);
    } else if (!script.set && isatty(STDIN_FILENO)) {
        answer = AskTerminal(buttons, defaultIndex);
    }

    AppendRecord(MachineFolder() + "/transcript.jsonl",
                 "{\"caption\":" + JsonString(caption) + ",\"text\":" + JsonString(text) +
                     ",\"style\":" + std::to_string(uType) + ",\"answer\":" + std::to_string(answer) + "}");
    return answer;
}
