// Installer log names in the temp folder and the pruning of old logs.
#include "LogFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "CallTrace.h"
#include "ScopedEnv.h"
#include "TestMachine.h"

namespace {

const char kTemp[] = "C:\\Users\\user\\AppData\\Local\\Temp\\";
// What GetTimeStampString returns when the time or the local time cannot be had; at 16 characters
// it is as wide as a real stamp, and beginning with "0000" it sorts below every dated log, so
// pruning removes it first.
const char kFallbackStamp[] = "0000_0000_-1-1-1";

// The expected stamp from the host's own local time: four-digit year, then month and day, then
// hours, minutes and seconds, each zero-padded and split by underscores.
std::string HostStamp(time_t when)
{
    struct tm local;
    localtime_r(&when, &local);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y_%m%d_%H%M%S", &local);
    return stamp;
}

TEST(TimeStamp, IsTheLocalDateAndTime)
{
    TestMachine machine;
    // Local time, not UTC: a zone where the two differ.
    ScopedEnv zone("TZ", "JST-9");
    const time_t before = std::time(nullptr);
    const std::string stamp(GetTimeStampString());
    const time_t after = std::time(nullptr);
    // The stamp is taken between two clock reads, so it must match one of them.
    EXPECT_TRUE(stamp == HostStamp(before) || stamp == HostStamp(after)) << stamp;
    // "2024_0305_090703" is 4 + 1 + 4 + 1 + 6 = 16 characters.
    EXPECT_EQ(stamp.size(), 16u);
}

TEST(TimeStamp, EveryFieldAtItsFullWidth)
{
    TestMachine machine;
    ScopedEnv clock("WINSIM_CLOCK", "2024-03-05 09:07:03");
    // Every field keeps its leading zero: March 5 at 09:07:03 gives 0305 and 090703.
    EXPECT_STREQ(GetTimeStampString(), "2024_0305_090703");
}

TEST(TimeStamp, FallsBackWhenTheLocalTimeCannotBeHad)
{
    TestMachine machine;
    // Either failure gives the fallback stamp, and the log path is still built with it instead of
    // failing.
    for (const char* failing : {"_time64", "_localtime64"}) {
        ScopedEnv fail("WINSIM_FAIL", failing);
        EXPECT_STREQ(GetTimeStampString(), kFallbackStamp) << failing;
        EXPECT_EQ(std::string(GetLogFilePath()), std::string(kTemp) + "Install_TALVERO_" + kFallbackStamp + ".log");
    }
}

TEST(LogFilePath, NamesALogInTheTempFolder)
{
    TestMachine machine;
    // The two stamps bracket the one the path is named with.
    const std::string before(GetTimeStampString());
    const std::string path(GetLogFilePath());
    const std::string after(GetTimeStampString());
    const std::string prefix = std::string(kTemp) + "Install_TALVERO_";
    EXPECT_TRUE(path == prefix + before + ".log" || path == prefix + after + ".log") << path;
    // Naming creates nothing.
    EXPECT_TRUE(machine.TempFolderEntries().empty());
}

// A temp path too long for the buffer is answered with the size it needs, and the buffer holds none.
TEST(LogFilePath, FixedPathWithoutATempFolderThatFits)
{
    // A set clock makes the whole expected log name known.
    ScopedEnv clock("WINSIM_CLOCK", "2024-03-05 09:07:03");
    // A folder path of 259 characters, the longest that fits a MAX_PATH buffer with its
    // terminating null.
    const std::string fits = LongFolderPath(MAX_PATH - 1);
    struct Case {
        const char* name;
        const char* failing;
        std::string temp;  // the machine's temp folder; empty for the user's
        std::string path;
    } cases[] = {
        {"no temp folder", "GetTempPathA", "", "C:\\OrvaneInstallLog.log"},
        {"temp path of 260 characters", "", LongFolderPath(MAX_PATH), "C:\\OrvaneInstallLog.log"},
        {"temp path of 259 characters", "", fits, fits + "Install_TALVERO_2024_0305_090703.log"},
    };
    // With no temp folder or one of 260 characters the log goes to the constant path on C:; at 259
    // the log name is still appended, though the whole path, 259 + 36 = 295 characters, is longer
    // than MAX_PATH.
    for (const Case& c : cases) {
        TestMachine machine;
        // An empty temp keeps the user's temp folder; otherwise the machine is pointed at the long
        // folder, which is created.
        if (!c.temp.empty()) {
            machine.SetConfig("TempFolder", c.temp);
            machine.MakeDir(c.temp);
        }
        ScopedEnv fail("WINSIM_FAIL", c.failing);
        EXPECT_EQ(std::string(GetLogFilePath()), c.path) << c.name;
    }
}

std::string Log(const char* stamp)
{
    return std::string("Install_TALVERO_") + stamp + ".log";
}

// Names are compared as text, so "2025" outranks "2024" and any letter outranks any digit; the
// highest five matching files stay and the rest are deleted, while matching folders and other
// names are neither counted nor touched.
TEST(DeleteOldLogFiles, KeepsTheFiveThatSortHighest)
{
    const std::vector<std::string> dated = {Log("2023_1231_235959"), Log("2024_0101_000000"), Log("2024_0102_090000"),
                                            Log("2024_0305_090703"), Log("2024_0305_090704"), Log("2024_1001_120000"),
                                            Log("2025_0101_000000")};
    struct Case {
        const char* name;
        std::vector<std::string> logs;
        std::vector<std::string> folders;
        std::vector<std::string> kept;  // sorted
    } cases[] = {
        {"five", {dated.begin(), dated.begin() + 5}, {}, {dated.begin(), dated.begin() + 5}},
        {"six", {dated.begin(), dated.begin() + 6}, {}, {dated.begin() + 1, dated.begin() + 6}},
        {"eight, the fallback stamp first",
         {Log(kFallbackStamp), dated[0], dated[1], dated[2], dated[3], dated[4], dated[5], dated[6]},
         {},
         {dated.begin() + 2, dated.end()}},
        {"folders and other names are not counted",
         {dated[0], dated[1], dated[2], dated[3], dated[4], "Install_OTHER_2000_0101_000000.log",
          "Install_TALVERO_2000_0101_000000.txt", "Install_TALVERO.log"},
         {Log("1999_0101_000000"), Log("2030_0101_000000")},
         {Log("1999_0101_000000"), dated[0], dated[1], dated[2], dated[3], dated[4], Log("2030_0101_000000"),
          "Install_OTHER_2000_0101_000000.log", "Install_TALVERO.log", "Install_TALVERO_2000_0101_000000.txt"}},
        {"letters sort above every date",
         {dated[0], dated[1], dated[2], dated[3], dated[4], dated[5], Log("latest")},
         {},
         {dated[2], dated[3], dated[4], dated[5], Log("latest")}},
    };
    for (const Case& c : cases) {
        TestMachine machine;
        // A log at the constant path, outside the temp folder, must survive pruning.
        machine.WriteFile("C:\\OrvaneInstallLog.log", "fixed");
        for (const std::string& log : c.logs)
            machine.WriteFile(kTemp + log, "log");
        for (const std::string& folder : c.folders)
            machine.MakeDir(kTemp + folder);

        const CallTrace trace(machine);
        DeleteOldLogFiles(kLogProductWord);
        // A single search, in the temp folder, for the product's own log pattern.
        EXPECT_EQ(trace.CallsOf("FindFirstFileA"),
                  std::vector<std::string>{"FindFirstFileA " + std::string(kTemp) + "Install_TALVERO_*.log"});

        std::vector<std::string> kept = c.kept;
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(machine.TempFolderEntries(), kept) << c.name;
        EXPECT_TRUE(PathFileExistsA("C:\\OrvaneInstallLog.log")) << c.name;
    }
}

// Nothing is searched for, so no folder but the temp folder can lose a log.
TEST(DeleteOldLogFiles, NothingWithoutATempFolderThatFits)
{
    // Seven logs each time, two more than are kept, so any pruning would show.
    struct Case {
        const char* name;
        const char* failing;
        std::string temp;
    } cases[] = {
        {"no temp folder", "GetTempPathA", kTemp},
        {"temp path of 260 characters", "", LongFolderPath(MAX_PATH)},
    };
    for (const Case& c : cases) {
        TestMachine machine;
        machine.SetConfig("TempFolder", c.temp);
        std::vector<std::string> logs;
        for (const char* stamp : {"2024_0101_000001", "2024_0101_000002", "2024_0101_000003", "2024_0101_000004",
                                  "2024_0101_000005", "2024_0101_000006", "2024_0101_000007"}) {
            logs.push_back(Log(stamp));
            machine.WriteFile(c.temp + logs.back(), "log");
        }
        const CallTrace trace(machine);
        // The failure is set only after the logs are written, so it acts on DeleteOldLogFiles
        // alone.
        ScopedEnv fail("WINSIM_FAIL", c.failing);
        DeleteOldLogFiles(kLogProductWord);
        // All seven remain although more than five are present.
        EXPECT_EQ(machine.TempFolderEntries(), logs) << c.name;
        EXPECT_TRUE(trace.CallsOf("FindFirstFileA").empty()) << c.name;
    }
}

}  // namespace
