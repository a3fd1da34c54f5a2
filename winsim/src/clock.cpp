// The C run time's clock: the host's time, local time from the host's TZ.
#include <winsim/win32.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "machine.h"

namespace {
// The largest time the 64-bit run-time functions convert: 3000-12-31 23:59:59 UTC.
constexpr time_t kLatestTime = 32535215999;

// Test-only: WINSIM_CLOCK "YYYY-MM-DD hh:mm:ss", a local time that the clock stands still at; -1 when
// the text is no such time.
time_t FixedTime(const char* text) {
    struct tm local = {};
    char rest = 0;
    if (std::sscanf(text, "%d-%d-%d %d:%d:%d%c", &local.tm_year, &local.tm_mon, &local.tm_mday, &local.tm_hour,
                    &local.tm_min, &local.tm_sec, &rest) != 6)
        return static_cast<time_t>(-1);
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

}  // namespace

extern "C" time_t _time64(time_t* destTime) {
    winsim::TraceCall("_time64", "");
    time_t now = static_cast<time_t>(-1);
    if (!winsim::CallFails("_time64")) {
        const char* fixed = std::getenv("WINSIM_CLOCK");
        now = fixed && *fixed ? FixedTime(fixed) : std::time(nullptr);
    }
    if (destTime) *destTime = now;
    return now;
}

extern "C" struct tm* _localtime64(const time_t* sourceTime) {
    winsim::TraceCall("_localtime64", "");
    static thread_local struct tm local;
    if (!sourceTime || *sourceTime < 0 || *sourceTime > kLatestTime || winsim::CallFails("_localtime64")) {
        errno = EINVAL;
        return nullptr;
    }
    tzset();  // follow a TZ changed since the last call
    if (!localtime_r(sourceTime, &local)) {
        errno = EINVAL;
        return nullptr;
    }
    return &local;
}
