// MessageBoxA: scripted answers, default buttons and the transcript.
#include "TestMachine.h"

#include <winsim/win32.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("WINSIM_QUIET", "1", 1); }
    void TearDown() override { unsetenv("WINSIM_QUIET"); }
    TestMachine machine;
};

struct Box {
    UINT style;
    int answer;
};

TEST_F(MessageBoxTest, AnswersFromTheScriptThenTheDefaultButton) {
    machine.SetAnswers("no,cancel,7,retry,OK");
    const Box boxes[] = {
        {MB_YESNO | MB_ICONQUESTION, IDNO},
        {MB_OKCANCEL, IDCANCEL},
        {MB_YESNO, IDNO},                   // by number
        {MB_YESNO | MB_DEFBUTTON2, IDNO},   // "retry" is no button here: the default answers
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_YESNO, IDYES},                  // script exhausted: the default button
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON3, IDOK},  // no third button: the first
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
    };
    for (const Box& box : boxes) EXPECT_EQ(box.answer, MessageBoxA(nullptr, "text", "caption", box.style));
    std::vector<TranscriptRecord> transcript = machine.Transcript();
    ASSERT_EQ(std::size(boxes), transcript.size());
    for (size_t i = 0; i < transcript.size(); ++i) {
        EXPECT_EQ(boxes[i].style, transcript[i].style);
        EXPECT_EQ(boxes[i].answer, transcript[i].answer);
    }
}

TEST_F(MessageBoxTest, TranscriptHoldsTheTextsInUtf8WithJsonEscapes) {
    const char text[] = "インストールしますか？\n\"C:\\Temp\"\tend";
    EXPECT_EQ(IDYES, MessageBoxA(nullptr, text, "更新", MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(IDOK, MessageBoxA(nullptr, nullptr, nullptr, MB_OK));
    std::ifstream in(machine.Root() + "/transcript.jsonl", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::string(u8R"({"caption":"更新","text":"インストールしますか？\n\"C:\\Temp\"\tend","style":36,"answer":6})") +
                  "\n" + R"({"caption":"Error","text":"","style":0,"answer":1})" + "\n",
              raw);
    std::vector<TranscriptRecord> transcript = machine.Transcript();
    ASSERT_EQ(2u, transcript.size());
    EXPECT_EQ(text, transcript[0].text);
    EXPECT_EQ("更新", transcript[0].caption);
}

TEST_F(MessageBoxTest, DrawsTheBoxUnlessQuiet) {
    unsetenv("WINSIM_QUIET");
    testing::internal::CaptureStdout();
    MessageBoxA(nullptr, "パッチを適用します。", "更新", MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2);
    std::string drawn = testing::internal::GetCapturedStdout();
    for (const char* part : {u8"更新", u8"パッチを適用します。", "warning", "[ OK]", "[*Cancel]"})
        EXPECT_NE(std::string::npos, drawn.find(part)) << part;
    setenv("WINSIM_QUIET", "1", 1);
    testing::internal::CaptureStdout();
    MessageBoxA(nullptr, "quiet", "quiet", MB_OK);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

}  // namespace
