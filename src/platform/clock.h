// Broken-down times of the host: a 32-bit count of seconds since the epoch converted to
// local time (in the time zone the host is configured with, TZ included) or to
// universal time.
#pragma once

#include "wick.h"

struct HostTime {
    int seconds, minutes, hours;
    int day;       // of the month, 1 to 31
    int month;     // 0 to 11
    int year;      // years since 1900
    int weekday;   // 0 to 6, Sunday 0
    int yearday;   // 0 to 365
    int daylight;  // 1 while daylight-saving time is in effect, else 0 (-1: unknown)
};

// false when the host cannot convert the time.
bool host_local_time(i32 t, HostTime *out);
bool host_universal_time(i32 t, HostTime *out);
