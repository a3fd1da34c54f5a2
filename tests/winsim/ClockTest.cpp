// The run time's clock: current time, local time from the host's time zone, and its failures.
#include <gtest/gtest.h>

#include <winsim/win32.h>

#include <ctime>

#include "ScopedEnv.h"
#include "TestMachine.h"

namespace {

// Local times are checked in zones set here; the host's own zone comes back afterwards.
class ClockTest : public ::testing::Test {
protected:
    TestMachine m_machine;
    // TEST_F LocalTimeFollowsTheHostZone calls setenv("TZ") directly, so only this member going
    // out of scope puts the zone back after that test.
    ScopedEnv m_zone{"TZ", "UTC0"};
};

TEST_F(ClockTest, CurrentTimeAndItsFailure)
{
    time_t stored = 0;
    // The result is bracketed between two host readings, so without WINSIM_CLOCK the simulated
    // clock must follow the real one.
    const time_t before = std::time(nullptr);
    const time_t now = _time64(&stored);
    EXPECT_EQ(stored, now);
    EXPECT_GE(now, before);
    EXPECT_LE(now, std::time(nullptr));

    // Naming _time64 in WINSIM_FAIL makes it return -1 and also store -1 through a non-null
    // pointer.
    ScopedEnv fail("WINSIM_FAIL", "_time64");
    EXPECT_EQ(_time64(&stored), -1);
    EXPECT_EQ(stored, -1);
    EXPECT_EQ(_time64(nullptr), -1);
}

TEST_F(ClockTest, FixedClockStandsAtALocalTime)
{
    ScopedEnv zone("TZ", "JST-9");
    // The fixed clock is read as local time in TZ: 09:07:03 in JST-9 is 00:07:03 UTC, which is
    // 1709597223.
    ScopedEnv clock("WINSIM_CLOCK", "2024-03-05 09:07:03");
    time_t stored = 0;
    EXPECT_EQ(_time64(&stored), 1709597223);  // 2024-03-05 00:07:03 UTC
    EXPECT_EQ(stored, 1709597223);
    {
        ScopedEnv fail("WINSIM_FAIL", "_time64");
        EXPECT_EQ(_time64(nullptr), -1);
    }
    // Only the full "YYYY-MM-DD hh:mm:ss" form is accepted: a date alone, trailing text or a word
    // each give -1.
    for (const char* text : {"2024-03-05", "2024-03-05 09:07:03 x", "now"}) {
        ScopedEnv other("WINSIM_CLOCK", text);
        EXPECT_EQ(_time64(nullptr), -1) << text;
    }
}

TEST_F(ClockTest, LocalTimeFollowsTheHostZone)
{
    struct Case {
        const char* zone;
        time_t time;
        int year, month, day, hour, minute, second;
    } cases[] = {
        {"UTC0", 0, 70, 0, 1, 0, 0, 0},
        {"JST-9", 0, 70, 0, 1, 9, 0, 0},
        {"JST-9", 1709597223, 124, 2, 5, 9, 7, 3},  // 2024-03-05 00:07:03 UTC
        {"UTC0", 32535215999, 1100, 11, 31, 23, 59, 59},
    };
    for (const Case& c : cases) {
        setenv("TZ", c.zone, 1);
        const struct tm* local = _localtime64(&c.time);
        ASSERT_NE(local, nullptr) << c.time;
        EXPECT_EQ(local->tm_year, c.year);
        EXPECT_EQ(local->tm_mon, c.month);
        EXPECT_EQ(local->tm_mday, c.day);
        EXPECT_EQ(local->tm_hour, c.hour) << c.zone;
        EXPECT_EQ(local->tm_min, c.minute);
        EXPECT_EQ(local->tm_sec, c.second);
    }
}

TEST_F(ClockTest, LocalTimeRefusesWhatItCannotConvert)
{
    // beyond is one second past the last accepted time; negative times are refused as well.
    const time_t negative = -1, beyond = 32535216000, now = std::time(nullptr);
    EXPECT_EQ(_localtime64(&negative), nullptr);
    EXPECT_EQ(_localtime64(&beyond), nullptr);
    EXPECT_EQ(_localtime64(nullptr), nullptr);
    ScopedEnv fail("WINSIM_FAIL", "_localtime64");
    EXPECT_EQ(_localtime64(&now), nullptr);
}

}  // namespace
