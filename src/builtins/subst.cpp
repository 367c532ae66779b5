// Substitution (s///) and transliteration (tr///).
// Invariants: the in-place method only runs when no replacement is longer than its match
// and nothing reads the match afterwards; the general method reads a snapshot of the
// subject owned by the Regex whenever a replacement is evaluated or the match variables
// may be read, so the script can change the subject meanwhile without harm.
#include "builtins/subst.h"
#include "builtins/pattern.h"
#include "exec/exec.h"
#include "front/construct.h"
#include "regex/regex.h"

static bool shared_scalar(const Scalar *s) {
    return s == &scalar_undef || s == &scalar_yes || s == &scalar_no;
}

// The count of substitutions as the node's result, stored at base + 1.
static i32 count_result(OpNode *node, i64 count, i32 base) {
    scalar_set_number(node->target, double(count));
    stack_grow(base, 1);
    slot(base + 1) = node->target;
    return base + 1;
}

namespace {
// What the general method must put right however it ends: the result under construction,
// and the Regex it lent to the replacement expression.
struct GeneralState {
    Scalar *result = nullptr;
    Regex *rx = nullptr;  // busy while set
    ~GeneralState() {
        scalar_free(result);
        if (!rx) return;
        if (rx->busy & 2)
            regex_free(rx);  // recompiled meanwhile: nothing else holds it
        else
            rx->busy = 0;
    }
};
}  // namespace

// Evaluates the replacement expression for the current match. Matches made inside it may
// run this same Regex: its subject copy is lent out meanwhile (a copy made inside is freed)
// and the positions of this match are put back afterwards, also when the evaluation fails.
namespace {
struct LentRegex {
    Regex *rx;
    char *copy;
    u32 size;
    char *starts[REGEX_MAX_GROUPS + 1];
    char *ends[REGEX_MAX_GROUPS + 1];
    char *begin, *stop;
    u8 last;

    explicit LentRegex(Regex *r) : rx(r) {
        u32 n = u32(rx->group_count) + 1;
        memcpy(starts, rx->group_starts, n * sizeof(char *));
        memcpy(ends, rx->group_ends, n * sizeof(char *));
        begin = rx->subject_begin;
        stop = rx->subject_end;
        last = rx->last_group;
        copy = rx->subject_copy;
        size = rx->subject_copy_size;
        rx->subject_copy = nullptr;
        rx->subject_copy_size = 0;
    }
    ~LentRegex() {
        mem_free(rx->subject_copy);
        rx->subject_copy = copy;
        rx->subject_copy_size = size;
        u32 n = u32(rx->group_count) + 1;
        memcpy(rx->group_starts, starts, n * sizeof(char *));
        memcpy(rx->group_ends, ends, n * sizeof(char *));
        rx->subject_begin = begin;
        rx->subject_end = stop;
        rx->last_group = last;
    }
};
}  // namespace

static Scalar *evaluate_replacement(SearchPattern *pat, Regex *rx, i32 base) {
    LentRegex lent(rx);
    return slot(evaluate(pat->replacement, CONTEXT_SCALAR, base));
}

// The general method: the result is built piece by piece in a new Scalar whose buffer the
// subject then takes over. The first match has been found in [orig, end) from s.
static i64 subst_general(Scalar *subject, SearchPattern *pat, SearchPattern *search, Regex *rx,
                         char *orig, char *s, char *end, Scalar *constant, i64 maxiters,
                         i32 base) {
    bool once = !(pat->flags & PAT_GLOBAL);
    u32 len = u32(end - orig);
    bool evaluated = constant == nullptr;
    bool readable = rx->group_count || match_variables_used || current_pattern == search;
    if (evaluated || readable) {
        // Continue in a snapshot owned by the Regex, which the match variables read.
        char *copy = regex_keep_subject(rx, orig, len);
        for (u32 n = 0; n <= rx->group_count; n++) {
            if (!rx->group_starts[n] || !rx->group_ends[n]) continue;
            rx->group_starts[n] = copy + (rx->group_starts[n] - orig);
            rx->group_ends[n] = copy + (rx->group_ends[n] - orig);
        }
        s = copy + (s - orig);
        orig = copy;
        end = copy + len;
        rx->subject_begin = orig;
        rx->subject_end = end;
    }
    GeneralState state;
    state.result = scalar_new(len);
    Scalar *result = state.result;
    scalar_set_text(result, orig, u32(s - orig));
    last_used_pattern = search;
    if (readable) current_pattern = search;
    if (evaluated) {
        rx->busy = 1;
        state.rx = rx;
    }
    i64 iters = 0;
    for (;;) {
        if (++iters > maxiters) fatal_error("Substitution loop");
        char *m = rx->group_starts[0], *d = rx->group_ends[0];
        scalar_append_text(result, s, u32(m - s));
        s = d;
        if (!evaluated) {
            if (constant->length) scalar_append_text(result, constant->text, constant->length);
        } else {
            if (readable) current_pattern = search;
            scalar_append_scalar(result, evaluate_replacement(pat, rx, base));
        }
        if (once || !regex_exec(rx, s, end, orig, m == d ? 1 : 0, nullptr, 1)) break;
    }
    scalar_append_text(result, s, u32(end - s));
    state.result = nullptr;
    scalar_take(subject, result);
    scalar_set_magic(subject);
    return iters;
}

// The in-place method: no replacement is longer than its match, so the subject's buffer
// is edited where it is, moving whichever side of the match is shorter.
static i64 subst_in_place(Scalar *subject, SearchPattern *pat, Regex *rx, char *orig, char *end,
                          Scalar *c, i64 maxiters) {
    u32 clen = c->length;
    subject->flags = SCALAR_TEXT_VALID;
    i64 count;
    if (!(pat->flags & PAT_GLOBAL)) {
        char *m = rx->group_starts[0], *d = rx->group_ends[0];
        if (d - m < clen) fatal_error("panic: do_subst");
        if (m - orig > end - d) {
            memcpy(m, c->text, clen);
            memmove(m + clen, d, size_t(end - d));
            subject->length = u16(subject->length - ((d - m) - clen));
            subject->text[subject->length] = 0;
        } else {
            char *front = d - clen - (m - orig);
            memmove(front, orig, size_t(m - orig));
            if (clen) memcpy(d - clen, c->text, clen);
            if (front != orig) scalar_cut_front(subject, front);
        }
        count = 1;
    } else {
        char *r = rx->group_starts[0], *w = r;
        count = 0;
        for (;;) {
            if (++count > maxiters) fatal_error("Substitution loop");
            char *m = rx->group_starts[0], *d = rx->group_ends[0];
            if (d - m < clen) fatal_error("panic: do_subst");
            if (w != r) memmove(w, r, size_t(m - r));
            w += m - r;
            if (clen) memcpy(w, c->text, clen);
            w += clen;
            r = d;
            if (!regex_exec(rx, r, end, orig, m == d ? 1 : 0, nullptr, 1)) break;
        }
        if (r != w) {
            memmove(w, r, size_t(end - r) + 1);
            subject->length = u16(subject->length - (r - w));
        }
    }
    scalar_set_magic(subject);
    return count;
}

i32 do_subst(Scalar *subject, OpNode *node, i32 base) {
    SearchPattern *pat = node->arg[2].p.pat;
    if (!pat) fatal_error("panic: do_subst");
    const char *hint = match_hint;
    match_hint = nullptr;
    if (pat->runtime) {
        u32 length;
        const char *text = pattern_runtime_text(pat, base, &length);
        bool fresh = pattern_compile_runtime(pat, text, length);
        if (fresh && (pat->flags & PAT_COMPILE_ONCE)) pattern_compiled_once(pat, node);
        hint = nullptr;
    }
    if (!pat->regex) fatal_error("panic: do_subst");
    SearchPattern *search = pat;
    if (pat->regex->pattern_length == 0 && last_used_pattern && last_used_pattern->regex)
        search = last_used_pattern;
    Regex *rx = search->regex;
    if (!scalar_to_string(subject)) fatal_error("panic: do_subst");
    if (shared_scalar(subject)) return count_result(node, 0, base);

    char *orig = subject->text;
    char *end = orig + subject->length;
    char *s = orig;
    if (hint) {
        if (hint < orig || hint > end) fatal_error("panic: hint in do_match");
        s = const_cast<char *>(hint);
        s = rx->must_offset >= 0 ? (s - orig >= rx->must_offset ? s - rx->must_offset : orig)
                                 : orig;
    } else if (search->check) {
        bool whole;
        const char *at = pattern_check(search, rx, subject, s, orig, end, &whole);
        if (!at) {
            if (search->check) search->check->value.count++;
            return count_result(node, 0, base);
        }
        if (whole && --search->check->value.count < 0) {
            scalar_free(search->check);
            search->check = nullptr;
        }
        s = const_cast<char *>(at);
    }

    // A constant replacement is worked out once; evaluating it may change the subject.
    Scalar *constant = nullptr;
    if (pat->flags & PAT_CONSTANT_REPLACEMENT) {
        OpNode *r = pat->replacement;
        u32 offset = u32(s - orig);
        if (r && r->op == OP_ITEM && r->count >= 1 && operand_kind(r->arg[1]) == A_LITERAL) {
            constant = r->arg[1].p.str;
        } else {
            constant = slot(evaluate(r, CONTEXT_SCALAR, base));
            if (!scalar_to_string(subject) || !subject->text) fatal_error("panic: do_subst");
            orig = subject->text;
            end = orig + subject->length;
            s = orig + (offset < subject->length ? offset : subject->length);
        }
        scalar_to_string(constant);
    }

    i64 maxiters = i64(end - orig) + 10;
    Scalar *studied = (subject->flags & SCALAR_STUDIED) ? subject : nullptr;
    if (!regex_exec(rx, s, end, orig, 0, studied, 1)) return count_result(node, 0, base);
    i64 count;
    bool in_place = constant && constant->length <= u32(rx->minimum_length > 0 ? rx->minimum_length : 0) &&
                    rx->group_count == 0 && !match_variables_used && current_pattern != search;
    if (in_place) {
        last_used_pattern = search;
        count = subst_in_place(subject, pat, rx, orig, end, constant, maxiters);
    } else {
        count = subst_general(subject, pat, search, rx, orig, s, end, constant, maxiters, base);
    }
    subject->number_valid = 0;
    return count_result(node, count, base);
}

u16 do_trans(Scalar *subject, OpNode *node) {
    const u16 *table = node->count >= 2 ? node->arg[2].p.table : nullptr;
    char *text = table ? scalar_to_string(subject) : nullptr;
    if (!text) fatal_error("panic: do_trans");
    int modifiers = node->arg[2].length;
    bool writable = !shared_scalar(subject);
    u8 *s = (u8 *)text;
    u8 *end = s + subject->length;
    u32 n = 0;
    bool changed = false;
    if (modifiers == 0) {
        for (u8 *p = s; p < end; p++) {
            i16 e = (i16)table[*p];
            if (e < 0) continue;
            n++;
            if (*p != u8(e) && writable) {
                *p = u8(e);
                changed = true;
            }
        }
    } else {
        u8 *w = s;
        for (u8 *p = s; p < end; p++) {
            i16 e = (i16)table[*p];
            if (e >= 0) {
                bool squeezed = (modifiers & 1) && n && w > s && w[-1] == u8(e);
                n++;
                if (squeezed) {
                    n--;
                    continue;
                }
                if (writable) *w = u8(e);
                w++;
            } else if (e == -1) {
                if (writable) *w = *p;
                w++;
            }
        }
        n += u32(end - w);
        if (writable && (w != end || n)) {
            *w = 0;
            subject->length = u16(w - s);
            changed = true;
        }
    }
    if (changed) {
        // The text changed under any number or search tables it carried.
        subject->number_valid = 0;
        subject->flags = u8((subject->flags & ~(SCALAR_STUDIED | SCALAR_FAST_SEARCH)) |
                            SCALAR_TEXT_VALID);
    }
    if (subject->magic && writable) scalar_set_magic(subject);
    return u16(n);
}
