// The call-back from the value layer's magic into matching: the match variables ($&, $1,
// $+, $`, $') read the current successful match, and switching the debugger flag keeps the
// script's last-used pattern aside. matching defines these (match_vars.cpp).
#pragma once

#include "wick.h"

// Whether a successful match is the source of the match variables.
bool match_recorded();
// The last group closed by the current match ($+), 0 without one.
int match_last_group();
// The text of group n of the current match, or false when the group did not take part.
bool match_group_text(int n, const char **start, u32 *len);
// The text before ($`) or after ($') the current match; empty when none is recorded.
void match_side_text(bool before, const char **start, u32 *len);
// Called with the new value of $^P before it is stored.
void match_debugger_switch(bool on);
