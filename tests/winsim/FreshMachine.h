// A fresh empty machine folder for each test, and reading what the machine recorded.
#pragma once

#include <gtest/gtest.h>

#include <winsim/testing.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

class FreshMachine : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/winsim-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        setenv("WINSIM_MACHINE", m_folder.c_str(), 1);
        unsetenv("WINSIM_FAIL");
        winsim::ResetMachine();
    }
    void TearDown() override {
        unsetenv("WINSIM_FAIL");
        std::filesystem::remove_all(m_folder);
    }

    std::string ReadFile(const std::string& relative) const {
        std::ifstream in(m_folder + "/" + relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The recorded msiexec calls; bPoll waits up to two seconds for a child nobody could wait for.
    std::string RecordedCalls(bool bPoll = false) const {
        for (int i = 0; bPoll && i < 200 && ReadFile("msiexec.jsonl").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ReadFile("msiexec.jsonl");
    }

    std::string m_folder;
};
