// The source of the match variables: the groups, the text before and after, and the last
// closed group of the current successful match; and the last-used pattern the debugger
// keeps aside. Positions point into the Regex's own copy of the subject (or the subject).
#include "builtins/match_vars.h"
#include "regex/regex.h"
#include "tree/tree.h"

static Regex *match_regex() { return current_pattern ? current_pattern->regex : nullptr; }

// The text of group n of the current match, or false when the group did not take part.
bool match_group_text(int n, const char **start, u32 *len) {
    Regex *r = match_regex();
    if (!r || n > r->group_count) return false;
    char *s = r->group_starts[n], *e = r->group_ends[n];
    if (!s || !e || e < s) return false;
    *start = s;
    *len = u32(e - s);
    return true;
}

// The text before ($`) or after ($') the current match; empty when none is recorded.
void match_side_text(bool before, const char **start, u32 *len) {
    Regex *r = match_regex();
    *start = "";
    *len = 0;
    if (!r || !r->subject_begin) return;
    if (before) {
        if (r->group_starts[0] && r->group_starts[0] >= r->subject_begin) {
            *start = r->subject_begin;
            *len = u32(r->group_starts[0] - r->subject_begin);
        }
    } else if (r->group_ends[0] && r->subject_end >= r->group_ends[0]) {
        *start = r->group_ends[0];
        *len = u32(r->subject_end - r->group_ends[0]);
    }
}

bool match_recorded() { return current_pattern != nullptr; }

int match_last_group() {
    Regex *r = match_regex();
    return r ? r->last_group : 0;
}

// Matches made while the debugger is switched off are its own; the script's last-used
// pattern is kept aside meanwhile.
static SearchPattern *pattern_kept_from_debugger;

void match_debugger_switch(bool on) {
    if (debugger_enabled && !on)
        pattern_kept_from_debugger = last_used_pattern;
    else if (!debugger_enabled && on)
        last_used_pattern = pattern_kept_from_debugger;
}
