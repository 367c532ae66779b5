// Pattern matching (m//, ?...?) and split, with the pattern state the match variables read:
// the current pattern (source of $&, $1, ...) and the last successful one.
// Invariants: whenever a pattern becomes current, the text its Regex's group positions
// point at is owned by the Regex (its subject copy), so $1 never reads a subject that has
// since changed; a global search resumes from an offset, never from a stale pointer.
#include "builtins/match.h"

#include <array>
#include <bit>

#include "builtins/pattern.h"
#include "exec/exec.h"
#include "front/construct.h"
#include "front/lexer.h"
#include "regex/regex.h"


// ---------------------------------------------------------------------------------------
// Shared with substitution (pattern.h)

namespace {
// Puts the no-interpolation set back however the evaluation of a pattern ends.
struct PatternModeGuard {
    const char *saved = pattern_mode;
    ~PatternModeGuard() { pattern_mode = saved; }
};
// Frees a compile buffer if the compiler stops with an error.
struct BufferGuard {
    char *p = nullptr;
    ~BufferGuard() { mem_free(p); }
};
}  // namespace

const char *pattern_runtime_text(SearchPattern *pat, i32 top, u32 *length) {
    PatternModeGuard guard;
    pattern_mode = "|)";
    i32 at = evaluate(pat->runtime, CONTEXT_SCALAR, top);
    Scalar *v = slot(at);
    const char *text = scalar_to_string(v);
    *length = text ? v->length : 0;
    return text ? text : "";
}

bool pattern_compile_runtime(SearchPattern *pat, const char *text, u32 length) {
    int fold = (pat->flags & PAT_IGNORE_CASE) != 0;
    Regex *old = pat->regex;
    // The same text compiles to the same program: a pattern interpolated from unchanged
    // variables keeps its Regex (and with it where a global search resumes).
    if (old && old->pattern_length == length && old->fold == fold &&
        memcmp(old->pattern_text, text, length) == 0)
        return false;
    // The compiler rewrites counts in the text it is given: never the script's variable.
    BufferGuard buffer;
    buffer.p = copy_string_n(text, length);
    Regex *rx = regex_compile(buffer.p, buffer.p + length, fold);
    if (old) {
        rx->resume_position = old->resume_position;
        if (old->busy)
            old->busy |= 2;
        else
            regex_free(old);
    }
    pat->regex = rx;
    return true;
}

void pattern_compiled_once(SearchPattern *pat, OpNode *node) {
    Regex *rx = pat->regex;
    if (!(pat->flags & PAT_IGNORE_CASE)) {
        pattern_constant_prefix(pat, rx->pattern_text, rx->pattern_length);
        if (pat->check) fast_search_compile(pat->check, false);
    }
    free_expression(pat->runtime);
    pat->runtime = nullptr;
    pattern_choose_check(pat);
    // The statement this match decides may now take a fast path.
    Command *c = current_command;
    if (c && c->condition == node && (c->flags & CF_FAST_KIND) == fast_evaluate) {
        c->flags &= (u16)~CF_FAST_KIND;
        optimize_condition(c, 1, c->kind == expr_cmd);
    }
}

const char *pattern_check(SearchPattern *pat, Regex *rx, Scalar *subject, const char *s,
                          const char *t, const char *end, bool *whole) {
    Scalar *check = pat->check;
    *whole = false;
    if (pat->flags & PAT_FLOATING_CONSTANT) {
        const char *found;
        if ((subject->flags & SCALAR_STUDIED) && subject == studied_scalar &&
            s == subject->text && (check->flags & SCALAR_FAST_SEARCH)) {
            found = study_first[(u8)check->magic_kind] < 0 ? nullptr
                                                           : studied_search(subject, check);
        } else {
            found = fast_search(s, end, check);
        }
        if (!found) return nullptr;
        if (pat->flags & PAT_CONSTANT_IS_ALL) {
            *whole = true;
            return found;
        }
        if (rx->must_offset >= 0) {
            check->value.count++;
            s = found - t >= rx->must_offset ? found - rx->must_offset : t;
        } else {
            s = t;
        }
    } else if (!multiline_matching) {
        u32 n = pat->check_length;
        if (size_t(end - s) < n || (n && (*s != check->text[0] || memcmp(s, check->text, n))))
            return nullptr;
    }
    if (--check->value.count < 0) {
        scalar_free(check);
        pat->check = nullptr;
    }
    return s;
}

void pattern_make_current(SearchPattern *pat, Regex *rx, char *truebase, char *end) {
    char *from = match_variables_used ? truebase : rx->group_starts[0];
    char *to = match_variables_used ? end : rx->group_ends[0];
    char *kept = regex_keep_subject(rx, from, u32(to - from));
    for (u32 n = 0; n <= rx->group_count; n++) {
        if (!rx->group_ends[n] || !rx->group_starts[n]) continue;
        rx->group_starts[n] = kept + (rx->group_starts[n] - from);
        rx->group_ends[n] = kept + (rx->group_ends[n] - from);
    }
    rx->subject_begin = kept;
    rx->subject_end = kept + (to - from);
    current_pattern = pat;
}

void pattern_found_constant(SearchPattern *pat, const char *text, u32 length, const char *at,
                            u32 n) {
    Regex *rx = pat->regex;
    if (!rx) return;
    char *base = const_cast<char *>(text);
    rx->group_starts[0] = const_cast<char *>(at);
    rx->group_ends[0] = const_cast<char *>(at) + n;
    for (u32 g = 1; g <= rx->group_count; g++) rx->group_starts[g] = rx->group_ends[g] = nullptr;
    rx->last_group = 0;
    pattern_make_current(pat, rx, base, base + length);
}

// ---------------------------------------------------------------------------------------
// Matching

// Where a global search of rx resumes in the subject [truebase, end): false when the last
// match left nothing to search (the search then starts over next time).
static bool resume_point(Regex *rx, char *truebase, char *end, char **s) {
    if (!rx->resume_position) return true;
    u32 at = rx->resume_position - 1;
    if (at > u32(end - truebase)) {
        rx->resume_position = 0;
        rx->group_starts[0] = nullptr;
        return false;
    }
    *s = truebase + at;
    return true;
}

static void note_resume(Regex *rx, char *truebase) {
    char *b = rx->group_starts[0], *e = rx->group_ends[0];
    rx->resume_position = u32(e - truebase) + (b == e ? 1 : 0) + 1;
}

static i32 scalar_result(Scalar *target, bool yes, i32 sp) {
    scalar_set_truth(target, yes);
    scalar_set_magic(target);
    stack_grow(sp, 1);
    slot(sp + 1) = target;
    return sp + 1;
}

// Pushes the group texts of rx's match (groups 1..n; the whole match when there are none)
// above top as temporaries; a group that took no part or matched empty gives "".
static i32 push_groups(Regex *rx, i32 top) {
    u32 n = rx->group_count;
    u32 first = n ? 1 : 0;
    stack_grow(top, i32(n - first + 1));
    for (u32 i = first; i <= n; i++) {
        Scalar *v = scalar_temp_copy(&scalar_no);
        char *b = rx->group_starts[i], *e = rx->group_ends[i];
        if (b && e && e > b) scalar_set_text(v, b, u32(e - b));
        slot(++top) = v;
    }
    return top;
}

i32 do_match(Scalar *target, OpNode *node, int context, i32 *marks) {
    i32 sp = marks[0] + 1;
    Scalar *subject = slot(sp);
    const char *hint = match_hint;
    match_hint = nullptr;
    SearchPattern *pat = node->arg[2].p.pat;
    if (!pat) {
        if (context == CONTEXT_LIST) return marks[0];
        return scalar_result(target, true, marks[0]);
    }
    if (pat->flags & PAT_SPENT) {
        if (context == CONTEXT_LIST) return marks[0];
        return scalar_result(target, false, marks[0]);
    }
    sp--;
    bool global = (pat->flags & PAT_GLOBAL) != 0;
    bool runtime = pat->runtime != nullptr;
    if (runtime) {
        u32 length;
        const char *text = pattern_runtime_text(pat, sp, &length);
        bool fresh = pattern_compile_runtime(pat, text, length);
        if (fresh && (pat->flags & PAT_COMPILE_ONCE)) pattern_compiled_once(pat, node);
        hint = nullptr;
    }
    if (!pat->regex) fatal_error("panic: do_match");
    if (pat->regex->pattern_length == 0 && last_used_pattern && last_used_pattern->regex)
        pat = last_used_pattern;
    Regex *rx = pat->regex;
    char *truebase = scalar_to_string(subject);
    if (!truebase) fatal_error("panic: do_match");
    char *end = truebase + subject->length;
    if (!global && rx->group_count == 0) context = CONTEXT_SCALAR;
    Scalar *studied = (subject->flags & SCALAR_STUDIED) ? subject : nullptr;
    i32 top = sp;
    bool first = true;

    for (;;) {
        char *s = truebase;
        if (global && !resume_point(rx, truebase, end, &s)) break;
        char *t = s;
        char *begin = truebase;
        bool whole = false;
        if (first && runtime) {
            // A freshly interpolated pattern starts its subject at the resume point.
            begin = s;
        } else if (hint) {
            if (hint < s || hint > end) fatal_error("panic: hint in do_match");
            s = const_cast<char *>(hint);
            s = rx->must_offset >= 0 ? (s - t >= rx->must_offset ? s - rx->must_offset : t) : t;
        } else if (pat->check) {
            const char *at = pattern_check(pat, rx, subject, s, t, end, &whole);
            if (!at) goto failed;
            s = const_cast<char *>(at);
        }
        first = false;
        hint = nullptr;
        if (whole) {
            // The check string is the whole pattern: finding it is the match.
            pat->check->value.count++;
            rx->group_starts[0] = s;
            rx->group_ends[0] = s + pat->check->length;
            rx->last_group = 0;
            rx->subject_begin = truebase;
            rx->subject_end = end;
        } else if (!regex_exec(rx, s, end, begin, 0, studied, 1)) {
            goto failed;
        }
        last_used_pattern = pat;
        if (pat->flags & PAT_ONCE_ONLY) pat->flags |= PAT_SPENT;
        if (global) note_resume(rx, truebase);
        if (context == CONTEXT_LIST) top = push_groups(rx, top);
        // Every success becomes the source of the match variables, whatever the subject:
        // after a match without group 1, $1 is undefined.
        pattern_make_current(pat, rx, truebase, end);
        if (context != CONTEXT_LIST) return scalar_result(target, true, sp);
        if (!global) return top;
        continue;

    failed:
        rx->group_starts[0] = nullptr;
        rx->resume_position = 0;
        if (pat->check) pat->check->value.count++;
        break;
    }
    if (context == CONTEXT_LIST) return top;
    return scalar_result(target, false, sp);
}

// ---------------------------------------------------------------------------------------
// split

namespace {
// Where the fields go: straight into an Array, or onto the evaluation stack.
struct FieldSink {
    Array *array;  // null: the stack
    i32 index;     // the array's last field, or the stack's top
};
}  // namespace

// A field's bytes into a buffer that has room: a short one as two overlapping pieces,
// without a library call.
static inline void copy_field(char *d, const char *b, u32 n) {
    if (n >= 8 && n <= 16) {
        u64 x, y;
        memcpy(&x, b, 8);
        memcpy(&y, b + n - 8, 8);
        memcpy(d, &x, 8);
        memcpy(d + n - 8, &y, 8);
    } else if (n >= 4 && n < 8) {
        u32 x, y;
        memcpy(&x, b, 4);
        memcpy(&y, b + n - 4, 4);
        memcpy(d, &x, 4);
        memcpy(d + n - 4, &y, 4);
    } else if (n < 4) {
        for (u32 i = 0; i < n; i++) d[i] = b[i];
    } else {
        memcpy(d, b, n);
    }
}

// Whether the element v, left by an earlier split, is a plain record with room for n
// bytes, which put_in_place may fill (the field never lies inside its own buffer).
static inline bool fits_in_place(const Scalar *v, u32 n) {
    return v->state == STATE_NORMAL && !(v->flags & SCALAR_FAST_SEARCH) && v->text &&
           v->size > n && v != &scalar_undef;
}

// What scalar_set_text does for such a record.
static inline void put_in_place(Scalar *v, const char *b, u32 n) {
    copy_field(v->text, b, n);
    v->text[n] = '\0';
    v->length = u16(n);
    v->flags = SCALAR_TEXT_VALID;
    v->number_valid = 0;
}

static void take_field(FieldSink &f, const char *b, const char *e) {
    u32 n = u32(e - b);
    if (!f.array) {
        Scalar *v = scalar_new(n);
        scalar_set_text(v, b, n);
        stack_grow(f.index, 1);
        slot(++f.index) = scalar_mark_temp(v);
        return;
    }
    Array *a = f.array;
    i32 i = ++f.index;
    // A Scalar left above the fill by an earlier split is used again.
    Scalar *v = i <= a->max ? a->elements[i] : nullptr;
    if (v) {
        a->fill = i;
        if (fits_in_place(v, n)) {
            put_in_place(v, b, n);
            return;
        }
    } else {
        v = scalar_new(n);
        array_store(a, i, v);
    }
    scalar_set_text(v, b, n);
}

// The common case of take_field, inlined into the white-space loop: the next Scalar of
// the Array is a plain record with room, and the field's text goes in place.
static inline void take_field_in_place(FieldSink &f, const char *b, const char *e) {
    if (Array *a = f.array) {
        u32 n = u32(e - b);
        i32 i = f.index + 1;
        Scalar *v = i <= a->max ? a->elements[i] : nullptr;
        if (v && fits_in_place(v, n)) {
            f.index = i;
            a->fill = i;
            put_in_place(v, b, n);
            return;
        }
    }
    take_field(f, b, e);
}

static u32 field_length(FieldSink &f, i32 first) {
    if (f.array) return f.array->elements[f.index] ? f.array->elements[f.index]->length : 0;
    (void)first;
    return slot(f.index)->length;
}

// The white-space bytes (below 128 only), one table lookup per byte of the subject.
static constexpr std::array<bool, 256> space_bytes = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 128; c++) t[c] = c == ' ' || (c >= '\t' && c <= '\r');
    return t;
}();

static inline bool space_byte(u8 c) { return space_bytes[c]; }

// The separators' loops; each takes fields into sink while the limit allows and returns
// where the rest of the subject starts.
// The first white-space byte at or after m, or end. Eight bytes at a time while eight
// remain: a byte below 0x21 sets its top bit in the mask (the lowest marked byte is always
// a true one), and only such a byte can be white space.
static inline const char *next_space(const char *m, const char *end) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr u64 ones = 0x0101010101010101ull, tops = 0x8080808080808080ull;
        while (end - m >= 8) {
            u64 w;
            memcpy(&w, m, 8);
            u64 low = (w - ones * 0x21) & ~w & tops;
            if (!low) {
                m += 8;
                continue;
            }
            m += __builtin_ctzll(low) / 8;
            if (space_byte((u8)*m)) return m;
            m++;
        }
    }
    while (m < end && !space_byte((u8)*m)) m++;
    return m;
}

// A field of at most this many bytes is copied into an Array element as one piece of this
// size: the subject's copy (split_buffer) has as many bytes of room after its end.
constexpr u32 FIELD_PIECE = 16;

// Into an Array whose next Scalars are plain records with room (a split into the same
// Array line after line): the array's vector and size stay in registers, and the loop
// hands over to the general one at the first field that does not fit.
static const char *split_space_in_place(FieldSink &sink, const char *s, const char *end,
                                        i32 &limit) {
    Array *a = sink.array;
    Scalar **elements = a->elements;
    i32 i = sink.index, max = a->max;
    while (limit != 1 && i < max) {
        const char *m = next_space(s, end);
        if (m >= end) break;
        u32 n = u32(m - s);
        Scalar *v = elements[i + 1];
        if (!v || v->state != STATE_NORMAL || (v->flags & SCALAR_FAST_SEARCH) || !v->text ||
            v->size <= n || v == &scalar_undef)
            break;
        if (n <= FIELD_PIECE) {
            // One piece of fixed size, whatever the field's length: the subject's copy has
            // room after its end, and the element is given room for the piece once.
            if (v->size <= FIELD_PIECE) scalar_grow(v, FIELD_PIECE + 1);
            memcpy(v->text, s, FIELD_PIECE);
        } else {
            copy_field(v->text, s, n);
        }
        v->text[n] = '\0';
        v->length = u16(n);
        v->flags = SCALAR_TEXT_VALID;
        v->number_valid = 0;
        i++;
        limit--;
        s = m + 1;
        while (s < end && space_byte((u8)*s)) s++;
    }
    if (i > sink.index) a->fill = i;
    sink.index = i;
    return s;
}

static const char *split_space(FieldSink &sink, const char *s, const char *end, i32 &limit) {
    if (sink.array) s = split_space_in_place(sink, s, end, limit);
    while (limit != 1) {
        const char *m = next_space(s, end);
        if (m >= end) break;
        take_field_in_place(sink, s, m);
        limit--;
        s = m;
        while (s < end && space_byte((u8)*s)) s++;
    }
    return s;
}

static const char *split_lines(FieldSink &sink, const char *s, const char *end, i32 &limit) {
    while (s < end && limit != 1) {
        const char *nl = (const char *)memchr(s, '\n', size_t(end - s));
        if (!nl || nl + 1 >= end) break;
        take_field(sink, s, nl + 1);
        limit--;
        s = nl + 1;
    }
    return s;
}

static const char *split_char(FieldSink &sink, const char *s, const char *end, i32 &limit,
                              u8 c, bool fold) {
    u8 upper = fold && c >= 'a' && c <= 'z' ? u8(c - 32) : c;
    while (s < end && limit != 1) {
        const char *m;
        if (upper == c) {
            m = (const char *)memchr(s, c, size_t(end - s));
        } else {
            m = s;
            while (m < end && (u8)*m != c && (u8)*m != upper) m++;
            if (m >= end) m = nullptr;
        }
        if (!m) break;
        take_field(sink, s, m);
        limit--;
        s = m + 1;
    }
    return s;
}

static const char *split_string(FieldSink &sink, const char *s, const char *end, i32 &limit,
                                Scalar *check) {
    while (s < end && limit != 1) {
        const char *m = fast_search(s, end, check);
        if (!m) break;
        take_field(sink, s, m);
        limit--;
        s = m + check->length;
    }
    return s;
}

static const char *split_regex(FieldSink &sink, char *s, char *end, char *base, i32 &limit,
                               Regex *rx) {
    while (s < end && limit != 1 && regex_exec(rx, s, end, base, 1, nullptr, 1)) {
        take_field(sink, s, rx->group_starts[0]);
        for (u32 n = 1; n <= rx->group_count; n++) {
            char *b = rx->group_starts[n], *e = rx->group_ends[n];
            if (!b || !e || e < b) b = e = s;
            take_field(sink, b, e);
        }
        limit--;
        s = rx->group_ends[0];
    }
    return s;
}

// A pattern that stays constant from now on: a literal separator gets its check string,
// so that it takes the single-character or fast-search loop.
static void literal_separator(SearchPattern *pat) {
    Regex *rx = pat->regex;
    if (pat->check || (pat->flags & PAT_SKIP_SPACE)) return;
    pattern_constant_prefix(pat, rx->pattern_text, rx->pattern_length);
    u16 both = PAT_FLOATING_CONSTANT | PAT_CONSTANT_IS_ALL;
    if (pat->check && (pat->flags & both) == both) {
        fast_search_compile(pat->check, (pat->flags & PAT_IGNORE_CASE) != 0);
    } else {
        scalar_free(pat->check);
        pat->check = nullptr;
    }
}

// The check string chosen when the pattern was read may have taken the Regex's must
// string, and split keeps no check string unless it is the whole pattern: a Regex compiled
// afresh has its must string again, which spares the executor subjects without it.
static void restore_hints(SearchPattern *pat) {
    pat->flags |= PAT_SPLIT_HINTS;
    Regex *old = pat->regex;
    if (pat->check || old->must_string) return;
    BufferGuard buffer;
    buffer.p = copy_string_n(old->pattern_text, old->pattern_length);
    Regex *rx = regex_compile(buffer.p, buffer.p + old->pattern_length, old->fold);
    regex_free(old);
    pat->regex = rx;
}

// The subject's text while it is split into an Array: the Array's own Scalars are
// overwritten, and one of them may be the subject.
static char *split_buffer;
static u32 split_buffer_size;

i32 do_split(Scalar *target, SearchPattern *pat, i16 limit16, int context, i32 *marks,
             Array *into) {
    i32 m0 = marks[0];
    Scalar *subject = slot(m0 + 1);
    if (!pat) fatal_error("panic: do_split");
    i32 above = m0 + 1;
    for (int i = 1; i < MARK_COUNT; i++)
        if (marks[i] > above) above = marks[i];
    if (pat->runtime) {
        u32 length;
        const char *text = pattern_runtime_text(pat, above, &length);
        // A single space splits on runs of white space after skipping leading white
        // space; any other text of the same expression does not skip.
        if (length == 1 && text[0] == ' ') {
            text = "\\s+";
            length = 3;
            pat->flags |= PAT_SKIP_SPACE;
        } else {
            pat->flags &= u16(~PAT_SKIP_SPACE);
        }
        pattern_compile_runtime(pat, text, length);
        OpNode *r = pat->runtime;
        if ((pat->flags & PAT_COMPILE_ONCE) ||
            (r->op == OP_ITEM && r->count >= 1 && operand_kind(r->arg[1]) == A_LITERAL)) {
            free_expression(r);
            pat->runtime = nullptr;
            literal_separator(pat);
        }
    }
    if (pat->regex && !pat->runtime && !(pat->flags & PAT_SPLIT_HINTS)) restore_hints(pat);
    Regex *rx = pat->regex;
    char *s = rx ? scalar_to_string(subject) : nullptr;
    if (!s) fatal_error("panic: do_split");
    u32 len = subject->length;

    FieldSink sink{nullptr, m0};
    Symbol *dest = pat->replacement && pat->replacement->count >= 1
                       ? pat->replacement->arg[1].p.sym
                       : nullptr;
    if (into || (dest && symbol_array(dest) &&
                 (context == CONTEXT_SCALAR || (pat->flags & PAT_ONCE_ONLY)))) {
        Array *a = into ? into : symbol_array(dest);
        if (!(a->flags & ARRAY_OWNING)) {
            a->flags |= ARRAY_OWNING;
            for (i32 i = 0; i <= a->fill; i++) a->elements[i] = nullptr;
        }
        array_set_length(a, -1);
        sink.array = a;
        sink.index = -1;
    }
    if (sink.array && len) {
        if (split_buffer_size < len + 1 + FIELD_PIECE) {
            split_buffer = (char *)mem_realloc(split_buffer, len + 1 + FIELD_PIECE);
            split_buffer_size = len + 1 + FIELD_PIECE;
        }
        memcpy(split_buffer, s, len);
        split_buffer[len] = 0;
        s = split_buffer;
    }
    char *base = s;
    char *end = s + len;
    if (pat->flags & PAT_SKIP_SPACE)
        while (s < end && space_byte((u8)*s)) s++;

    i32 limit = limit16 ? limit16 : i32(len) + 12;
    i64 maxiters = i64(len) + 10;
    i32 start_index = sink.index;
    const char *rest = s;
    if (len) {
        const char *ptext = rx->pattern_text;
        Scalar *check = pat->check;
        if (rx->pattern_length == 3 && memcmp(ptext, "\\s+", 3) == 0) {
            rest = split_space(sink, s, end, limit);
        } else if (rx->pattern_length == 1 && ptext[0] == '^') {
            rest = split_lines(sink, s, end, limit);
        } else if (check && check->length == 1) {
            u8 c = (u8)check->text[0];
            bool fold = (pat->flags & PAT_IGNORE_CASE) != 0;
            if (fold && c >= 'A' && c <= 'Z') c = u8(c + 32);
            rest = split_char(sink, s, end, limit, c, fold);
        } else if (check && check->length > 1) {
            rest = split_string(sink, s, end, limit, check);
        } else {
            maxiters += i64(end - s) * rx->group_count;
            rest = split_regex(sink, s, end, base, limit, rx);
        }
    }
    i64 iters = sink.index - start_index;
    if (iters > maxiters) fatal_error("Split loop");
    if (len) {
        if (rest < end || limit16 != 0) {
            take_field(sink, rest, end);
            iters++;
        } else {
            while (iters > 0 && field_length(sink, start_index) == 0) {
                if (sink.array) array_set_length(sink.array, sink.index - 1);
                sink.index--;
                iters--;
            }
        }
    }
    if (sink.array) {
        array_set_length(sink.array, sink.index);
        if (context == CONTEXT_LIST) {
            Array *a = sink.array;
            stack_grow(m0, a->fill + 1);
            for (i32 i = 0; i <= a->fill; i++) slot(m0 + 1 + i) = a->elements[i];
            return m0 + a->fill + 1;
        }
    } else if (context == CONTEXT_LIST) {
        return sink.index;
    }
    scalar_set_number(target, double(iters));
    scalar_set_magic(target);
    slot(m0 + 1) = target;
    return m0 + 1;
}
