// localtime and gmtime: a broken-down time as the nine-number list.
#pragma once

#include "platform/clock.h"
#include "values/values.h"

// In list context with a time: seconds, minutes, hours, day of the month, month (0-11),
// years since 1900, day of the week (Sunday 0), day of the year, daylight-saving flag
// above m0; otherwise the subject becomes undefined at m0 + 1. Returns the new top.
i32 time_fields(Scalar *subject, const HostTime *time, int context, i32 m0);
