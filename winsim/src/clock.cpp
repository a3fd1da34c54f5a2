// The C run time's clock: the host's time, local time from the host's TZ.
#include <winsim/win32.h>

#include <cerrno>
#include <ctime>

#include "machine.h"

namespace {
// The largest time the 64-bit run-time functions convert: 3000-12-31 23:59:59 UTC.
constexpr time_t kLatestTime = 32535215999;
}  // namespace

extern "C" time_t _time64(time_t* destTime) {
    const time_t now = winsim::CallFails("_time64") ? static_cast<time_t>(-1) : std::time(nullptr);
    if (destTime) *destTime = now;
    return now;
}

extern "C" struct tm* _localtime64(const time_t* sourceTime) {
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
