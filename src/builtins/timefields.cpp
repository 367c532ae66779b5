// localtime and gmtime: the fields of a broken-down time as temporaries on the stack.
#include "builtins/timefields.h"
#include "exec/operations.h"

i32 time_fields(Scalar *subject, const HostTime *time, int context, i32 m0) {
    if (context != CONTEXT_LIST || !time) {
        scalar_copy(subject, &scalar_undef);
        scalar_set_magic(subject);
        stack_grow(m0, 1)[m0 + 1] = subject;
        return m0 + 1;
    }
    const int fields[9] = {time->seconds, time->minutes, time->hours,
                           time->day,     time->month,   time->year,
                           time->weekday, time->yearday, time->daylight};
    Scalar **st = stack_grow(m0, 9);
    for (int i = 0; i < 9; i++) st[m0 + 1 + i] = scalar_mark_temp(scalar_make_number(fields[i]));
    return m0 + 9;
}
