// The host's time conversions: localtime_r and gmtime_r over a 32-bit time.
#include <ctime>

#include "platform/clock.h"

static bool convert(const struct tm *tm, HostTime *out) {
    if (!tm) return false;
    out->seconds = tm->tm_sec;
    out->minutes = tm->tm_min;
    out->hours = tm->tm_hour;
    out->day = tm->tm_mday;
    out->month = tm->tm_mon;
    out->year = tm->tm_year;
    out->weekday = tm->tm_wday;
    out->yearday = tm->tm_yday;
    out->daylight = tm->tm_isdst > 0 ? 1 : tm->tm_isdst < 0 ? -1 : 0;
    return true;
}

bool host_local_time(i32 t, HostTime *out) {
    time_t when = t;
    struct tm tm;
    tzset();  // a TZ the script changed through %ENV takes effect
    return convert(localtime_r(&when, &tm), out);
}

bool host_universal_time(i32 t, HostTime *out) {
    time_t when = t;
    struct tm tm;
    return convert(gmtime_r(&when, &tm), out);
}
