// MessageBoxA: scripted and typed answers, default buttons and the transcript.
#include "TestMachine.h"

#include <winsim/testing.h>
#include <winsim/win32.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    // Every test starts quiet so that boxes are not drawn on stdout; DrawsTheBoxUnlessQuiet unsets
    // the variable itself.
    void SetUp() override { setenv("WINSIM_QUIET", "1", 1); }
    void TearDown() override { unsetenv("WINSIM_QUIET"); }
    TestMachine machine;
};

struct Box {
    UINT style;
    int answer;
};

TEST_F(MessageBoxTest, AnswersFromTheScriptThenTheDefaultButton)
{
    // Script entries are used one per box, in order, by button name in any case or by number (7 is
    // IDNO). An entry naming a button the box lacks is used up, and the default answers. Once the
    // script runs out, each box takes its default button, and MB_DEFBUTTON3 on a two-button box
    // falls back to the first.
    machine.SetAnswers("no,cancel,7,retry,OK");
    const Box boxes[] = {
        {MB_YESNO | MB_ICONQUESTION, IDNO},
        {MB_OKCANCEL, IDCANCEL},
        {MB_YESNO, IDNO},                  // by number
        {MB_YESNO | MB_DEFBUTTON2, IDNO},  // "retry" is no button here: the default answers
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_YESNO, IDYES},  // script exhausted: the default button
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON3, IDOK},  // no third button: the first
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
    };
    for (const Box& box : boxes)
        EXPECT_EQ(box.answer, MessageBoxA(nullptr, "text", "caption", box.style));
    // There is one record per box, in call order, holding the style and the answer given.
    std::vector<TranscriptRecord> transcript = machine.Transcript();
    ASSERT_EQ(std::size(boxes), transcript.size());
    for (size_t i = 0; i < transcript.size(); ++i) {
        EXPECT_EQ(boxes[i].style, transcript[i].style);
        EXPECT_EQ(boxes[i].answer, transcript[i].answer);
    }
}

TEST(TerminalAnswerTest, TakesAButtonsInitialNameOrNumberAndEnterForTheDefault)
{
    const struct {
        const char* line;
        UINT style;
        int answer;  // 0: refused, asked again
    } cases[] = {
        {"y", MB_YESNO, IDYES},
        {"N", MB_YESNO, IDNO},
        {"n", MB_YESNOCANCEL, IDNO},
        {"c", MB_YESNOCANCEL, IDCANCEL},
        {"o", MB_OKCANCEL, IDOK},
        {"C", MB_OKCANCEL, IDCANCEL},
        {"O", MB_OK, IDOK},
        {"a", MB_ABORTRETRYIGNORE, IDABORT},
        {"r", MB_ABORTRETRYIGNORE, IDRETRY},
        {"i", MB_ABORTRETRYIGNORE, IDIGNORE},
        {"r", MB_RETRYCANCEL, IDRETRY},
        {"yEs", MB_YESNO, IDYES},
        {"no", MB_YESNOCANCEL, IDNO},
        {"Ignore", MB_ABORTRETRYIGNORE, IDIGNORE},
        {"6", MB_YESNO, IDYES},
        {"7", MB_YESNO, IDNO},
        {"2", MB_OKCANCEL, IDCANCEL},
        {"", MB_YESNO, IDYES},
        {"", MB_YESNO | MB_DEFBUTTON2, IDNO},
        {"", MB_OKCANCEL | MB_DEFBUTTON3, IDOK},  // no third button: the first
        {"  ", MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {" n\t", MB_YESNO, IDNO},
        {"n", MB_OK, 0},  // a button the box does not have, by initial, name or number
        {"c", MB_YESNO, 0},
        {"retry", MB_YESNO, 0},
        {"1", MB_YESNO, 0},
        {"ye", MB_YESNO, 0},
        {"yn", MB_YESNO, 0},
        {"y es", MB_YESNO, 0},
        {"06", MB_YESNO, 0},
        {"99999999999999999999", MB_YESNO, 0},
        {"はい", MB_YESNO, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.answer, winsim::TerminalAnswer(c.line, c.style)) << '"' << c.line << "\" on style " << c.style;
}

// The path the demo takes: stdin is a terminal and no script is set.
TEST_F(MessageBoxTest, AsksOnTheTerminalListingTheAnswersUntilOneFits)
{
    // Without a script, the box has to read its answer from stdin.
    unsetenv("WINSIM_ANSWERS");
    winsim::ResetMachine();
    // The slave end of a pseudo-terminal becomes stdin, so stdin is a terminal while the test
    // writes the typed text into the master end.
    int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(0, grantpt(terminal));
    ASSERT_EQ(0, unlockpt(terminal));
    int typing = open(ptsname(terminal), O_RDWR | O_NOCTTY);
    ASSERT_GE(typing, 0);
    // stdin is saved and restored afterwards, so later tests read their original input.
    int savedStdin = dup(STDIN_FILENO);
    dup2(typing, STDIN_FILENO);
    // The closing end of input (^D) makes a box that kept asking take its default, not hang.
    const char typed[] = "maybe\nN\n\x04";
    // The whole input is written before the box asks. "maybe" is refused with a message and a
    // second prompt, and "N" then answers.
    ASSERT_EQ(static_cast<ssize_t>(sizeof typed - 1), write(terminal, typed, sizeof typed - 1));

    testing::internal::CaptureStdout();
    int answer = MessageBoxA(nullptr, "text", "caption", MB_YESNO | MB_ICONQUESTION);
    std::string shown = testing::internal::GetCapturedStdout();
    dup2(savedStdin, STDIN_FILENO);
    close(savedStdin);
    close(typing);
    close(terminal);

    EXPECT_EQ(IDNO, answer);
    // The prompt lists the box's initials, names and numbers, and which button Enter gives.
    const std::string prompt = "answer (y/n, Yes/No, 6/7, Enter = Yes): ";
    EXPECT_EQ(prompt + "not an answer here: maybe\n" + prompt, shown);
    std::vector<TranscriptRecord> transcript = machine.Transcript();
    ASSERT_EQ(1u, transcript.size());
    EXPECT_EQ(IDNO, transcript[0].answer);
}

TEST_F(MessageBoxTest, TranscriptHoldsTheTextsInUtf8WithJsonEscapes)
{
    const char text[] = "インストールしますか？\n\"C:\\Temp\"\tend";
    EXPECT_EQ(IDYES, MessageBoxA(nullptr, text, "更新", MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(IDOK, MessageBoxA(nullptr, nullptr, nullptr, MB_OK));
    // Each box adds one JSON line with its texts converted to UTF-8. Style 36 is MB_YESNO (4) with
    // MB_ICONQUESTION (32), and answer 6 is IDYES; a null caption is written as "Error" and null
    // text as "".
    std::ifstream in(machine.Root() + "/transcript.jsonl", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::string(
                  u8R"({"caption":"更新","text":"インストールしますか？\n\"C:\\Temp\"\tend","style":36,"answer":6})") +
                  "\n" + R"({"caption":"Error","text":"","style":0,"answer":1})" + "\n",
              raw);
    std::vector<TranscriptRecord> transcript = machine.Transcript();
    ASSERT_EQ(2u, transcript.size());
    // Transcript() returns the texts in the same ANSI form that was passed to MessageBoxA.
    EXPECT_EQ(text, transcript[0].text);
    EXPECT_EQ("更新", transcript[0].caption);
}

TEST_F(MessageBoxTest, DrawsTheBoxUnlessQuiet)
{
    unsetenv("WINSIM_QUIET");
    testing::internal::CaptureStdout();
    MessageBoxA(nullptr, "パッチを適用します。", "更新", MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2);
    std::string drawn = testing::internal::GetCapturedStdout();
    // The drawn box shows the caption and text in UTF-8 and the icon's name, and marks the default
    // button with "*", here Cancel through MB_DEFBUTTON2.
    for (const char* part : {u8"更新", u8"パッチを適用します。", "warning", "[ OK]", "[*Cancel]"})
        EXPECT_NE(std::string::npos, drawn.find(part)) << part;
    setenv("WINSIM_QUIET", "1", 1);
    testing::internal::CaptureStdout();
    MessageBoxA(nullptr, "quiet", "quiet", MB_OK);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

}  // namespace
