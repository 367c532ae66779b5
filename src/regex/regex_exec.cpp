// The regex executor: rules out impossible start positions with the Regex's hints (must
// string, start string, start class, anchoring), runs the node program by backtracking
// at the positions left, and records where the match and its groups lie.
// Invariants: backtracking state lives on one explicit growable stack, never on the
// machine stack; a group's tentative start is noted when it opens and its end when it
// closes, and each is put back when the path that noted it is abandoned, so a
// back-reference only sees groups of the path being tried (inside its own repeated group
// it sees the new start with the previous end); calls never nest, so the state is
// process-wide and reused
// (nothing is allocated per call once the buffers have grown).
#include <cstdio>

#include "platform/platform.h"
#include "regex/regex.h"

// Backtracking state is bounded by what a match can need (the program is short and
// every loop consumes a character), so this only stops pathological patterns on huge
// subjects before they exhaust memory: 8M entries are 128 MB.
u32 regex_backtrack_limit = 1u << 23;

namespace {

// A backtracking entry: a choice still to be tried, or a group boundary to put back.
enum : u32 {
    FRAME_ALT = 0,     // the alternatives from a node on, all starting at pos
    FRAME_REPEAT = 1,  // a repeat whose run starts at pos: aux is the largest count left
    FRAME_CLOSE = 2,   // a group's previous tentative end (pos), when it closed again
    FRAME_OPEN = 3,    // a group's previous tentative start (pos), when it opened again
};

struct Frame {
    char *pos;
    u32 code;  // the kind in the low 2 bits; above them a node offset or a group number
    u32 aux;
};

struct Executor {
    Regex *rx;
    char *program;
    char *program_end;
    char *bos;        // the beginning-of-subject position ^ and \b look before
    char *end;
    size_t least;     // a match must end at least this far after bos
    int before;       // the character before the start
    bool multiline;   // $*
    bool tried;       // a try was made in this call
    bool dirty;       // a group boundary noted with no undo entry: clear before a try
    char *input;      // where the last successful run ended
    Frame *stack;
    u32 capacity;
};

}  // namespace

static Executor ex;

// Group boundaries noted by the running program (back-references read them); index 0
// is unused. Every try starts with them clear.
static char *tentative_start[REGEX_MAX_GROUPS + 1];
static char *tentative_end[REGEX_MAX_GROUPS + 1];

// The lower-cased copy a folding Regex searches; kept and grown between calls.
static char *fold_buffer;
static size_t fold_capacity;

static inline bool word_char(u8 c) {
    return u32((c | 32) - 'a') < 26 || u32(c - '0') < 10 || c == '_';
}
static inline bool space_char(u8 c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
static inline bool digit_char(u8 c) { return u32(c - '0') < 10; }

// Whether a one-character node matches the character c (there is one: p < end).
static inline bool single_match(const char *node, int op, u8 c) {
    switch (op) {
    case RX_ANY: return c != '\n';
    case RX_CLASS: return regex_class_has(node, c);
    case RX_LITERAL: return c == (u8)node[4];
    case RX_WORD: return word_char(c);
    case RX_NONWORD: return !word_char(c);
    case RX_SPACE: return space_char(c);
    case RX_NONSPACE: return !space_char(c);
    case RX_DIGIT: return digit_char(c);
    case RX_NONDIGIT: return !digit_char(c);
    default: return true;
    }
}

[[noreturn]] static void broken(const char *message) {
    fatal_error("/%s/: %s", ex.rx->pattern_text, message);
}

[[noreturn]] static void unknown_node(const char *node) {
    char line[64];
    int n = snprintf(line, sizeof line, "%x %d\n", unsigned(node - ex.program), (u8)node[1]);
    if (host_stdout) stream_write(line, size_t(n), host_stdout);
    broken("regexp memory corruption");
}

// The node that follows in sequence; a program whose chain runs out before RX_END, or
// leaves the program, is corrupted.
static inline char *step(char *node) {
    i16 d = regex_displacement(node);
    char *next = node + d;
    if (!d || next <= ex.program || next >= ex.program_end) broken("corrupted regexp pointers");
    return next;
}

// The next node, or null, without judging it (an alternative's next may be missing).
static inline char *next_or_null(char *node) {
    i16 d = regex_displacement(node);
    return d ? node + d : nullptr;
}

// Makes room for entry sp, within the limit.
static void grow_stack(u32 sp) {
    if (sp >= regex_backtrack_limit) broken("regexp too complex: backtrack limit exceeded");
    if (sp < ex.capacity) return;
    u32 capacity = ex.capacity ? ex.capacity * 2 : 1024;
    if (capacity > regex_backtrack_limit) capacity = regex_backtrack_limit;
    ex.stack = (Frame *)mem_realloc(ex.stack, size_t(capacity) * sizeof(Frame));
    ex.capacity = capacity;
}

static void clear_tentative() {
    // Runs once per call and per try after a refused one: for the few groups most patterns
    // have, plain stores beat the start-up cost of a block clear.
    u32 count = u32(ex.rx->group_count) + 1;
    switch (count) {
    case 4: tentative_start[3] = tentative_end[3] = nullptr; [[fallthrough]];
    case 3: tentative_start[2] = tentative_end[2] = nullptr; [[fallthrough]];
    case 2: tentative_start[1] = tentative_end[1] = nullptr; [[fallthrough]];
    case 1: tentative_start[0] = tentative_end[0] = nullptr; break;
    default:
        memset(tentative_start, 0, count * sizeof(char *));
        memset(tentative_end, 0, count * sizeof(char *));
    }
    ex.dirty = false;
}

// Whether the program from node could match at p. False only when the first character
// it must take certainly fails there, which lets an alternation skip alternatives (and
// leave no choices behind) and the plain scan skip positions, without running anything.
// depth bounds the look into nested alternations.
static bool may_start(char *node, char *p, int depth = 2) {
    char *end = ex.end;
    for (int hops = 0; hops < 8; hops++) {
        int op = regex_op(node);
        switch (op) {
        case RX_OPEN:
        case RX_CLOSE:
        case RX_EMPTY:
            node = next_or_null(node);
            if (!node) return true;
            continue;
        case RX_ALT: {
            char *next = next_or_null(node);
            if (!next || regex_op(next) != RX_ALT) {
                node = regex_operand(node);
                continue;
            }
            if (depth == 0) return true;
            for (char *alt = node; alt && regex_op(alt) == RX_ALT; alt = next_or_null(alt))
                if (may_start(regex_operand(alt), p, depth - 1)) return true;
            return false;
        }
        case RX_PLUS:
            node = regex_operand(node);
            continue;
        case RX_REPEAT:
            if (regex_arg(node, 0) == 0) return true;
            node = regex_operand(node);
            continue;
        case RX_LITERAL:
            return p < end && end - p >= regex_literal_length(node) && *p == node[4];
        case RX_ANY: case RX_CLASS: case RX_WORD: case RX_NONWORD:
        case RX_SPACE: case RX_NONSPACE: case RX_DIGIT: case RX_NONDIGIT:
            return p < end && single_match(node, op, (u8)*p);
        default:
            return true;
        }
    }
    return true;
}

// The first alternative of an alternation chain, from alt on, that may start at p.
static char *viable_alternative(char *alt, char *p) {
    for (; alt && regex_op(alt) == RX_ALT; alt = next_or_null(alt))
        if (may_start(regex_operand(alt), p)) return alt;
    return nullptr;
}

// Counts how many times the one-character node matches from p, at most max times (max
// 32767: up to the end).
static u32 regex_repeat(char *node, char *p, u32 max) {
    char *end = ex.end;
    char *limit = (max == REGEX_NO_LIMIT || size_t(end - p) <= max) ? end : p + max;
    char *q = p;
    switch (regex_op(node)) {
    case RX_ANY: {
        char *nl = (char *)memchr(p, '\n', size_t(limit - p));
        q = nl ? nl : limit;
        break;
    }
    case RX_CLASS: {
        const u8 *bits = regex_class_bits(node);
        while (q < limit && !(bits[(u8)*q >> 3] & (1 << (*q & 7)))) q++;
        break;
    }
    case RX_LITERAL: {
        char ch = node[4];
        while (q < limit && *q == ch) q++;
        break;
    }
    case RX_WORD: while (q < limit && word_char(*q)) q++; break;
    case RX_NONWORD: while (q < limit && !word_char(*q)) q++; break;
    case RX_SPACE: while (q < limit && space_char(*q)) q++; break;
    case RX_NONSPACE: while (q < limit && !space_char(*q)) q++; break;
    case RX_DIGIT: while (q < limit && digit_char(*q)) q++; break;
    case RX_NONDIGIT: while (q < limit && !digit_char(*q)) q++; break;
    default: broken("internal regexp foulup");
    }
    return u32(q - p);
}

// The repeat's bounds, as written.
static void repeat_bounds(char *node, u32 *min, u32 *max) {
    switch (regex_op(node)) {
    case RX_STAR: *min = 0; *max = REGEX_NO_LIMIT; break;
    case RX_PLUS: *min = 1; *max = REGEX_NO_LIMIT; break;
    default: *min = regex_arg(node, 0); *max = regex_arg(node, 1); break;
    }
}

// The largest count k in [min, top] after which the follow character (or -1 for none)
// stands at p + k; -1 when there is none.
static inline long pick_count(char *p, u32 min, u32 top, int follow) {
    if (follow < 0) return long(top);
    size_t room = size_t(ex.end - p);  // counts k need p + k < end
    if (room == 0) return -1;
    size_t hi = top < room - 1 ? top : room - 1;
    if (hi < min) return -1;
    char *at = (char *)memrchr(p + min, follow, hi - min + 1);
    return at ? long(at - p) : -1;
}

// The character a repeat's run must be followed by: the first of a literal that comes
// next, looking past group boundaries (they take no characters); -1 when there is none.
static inline int follow_char(char *next) {
    for (int hops = 0; hops < 4 && next; hops++) {
        int op = regex_op(next);
        if (op == RX_LITERAL) return (u8)next[4];
        if (op != RX_CLOSE && op != RX_OPEN) return -1;
        next = next_or_null(next);
    }
    return -1;
}

// Runs the program from node at p; true when RX_END is reached, with ex.input at the end
// of the match. Alternatives and repeat counts not yet tried wait on the stack.
static bool regex_match(char *node, char *p) {
    char *const end = ex.end;
    char *const bos = ex.bos;
    char *const program = ex.program;
    const u32 group_count = ex.rx->group_count;
    u32 sp = 0;
    u32 choices = 0;  // ALT and REPEAT entries on the stack
    auto push = [&](u32 code, char *pos, u32 aux) {
        if (sp >= ex.capacity || sp >= regex_backtrack_limit) grow_stack(sp);
        ex.stack[sp++] = Frame{pos, code, aux};
    };
    for (;;) {
        int op = regex_op(node);
        switch (op) {
        case RX_END:
            ex.input = p;
            return true;
        case RX_LINE_START:
            if (p == bos ? ex.before != '\n' : (p >= end || p[-1] != '\n')) goto fail;
            break;
        case RX_LINE_END:
            if (p < end && (*p != '\n' || (!ex.multiline && end - p > 1))) goto fail;
            break;
        case RX_ANY:
            if (p >= end || *p == '\n') goto fail;
            p++;
            break;
        case RX_CLASS:
            if (p >= end || !regex_class_has(node, (u8)*p)) goto fail;
            p++;
            break;
        case RX_LITERAL: {
            int k = regex_literal_length(node);
            if (end - p < k || p >= end || *p != node[4] ||
                (k > 1 && memcmp(p + 1, node + 5, size_t(k - 1))))
                goto fail;
            p += k;
            break;
        }
        case RX_WORD: case RX_NONWORD: case RX_SPACE:
        case RX_NONSPACE: case RX_DIGIT: case RX_NONDIGIT:
            if (p >= end || !single_match(node, op, (u8)*p)) goto fail;
            p++;
            break;
        case RX_BOUNDARY:
        case RX_NONBOUNDARY: {
            bool prev = word_char(p == bos ? u8(ex.before) : (u8)p[-1]);
            bool cur = p < end && word_char((u8)*p);
            if ((prev != cur) != (op == RX_BOUNDARY)) goto fail;
            break;
        }
        case RX_ALT: {
            char *next = next_or_null(node);
            if (!next || regex_op(next) != RX_ALT) {
                node = regex_operand(node);
                continue;
            }
            char *alt = viable_alternative(node, p);
            if (!alt) goto fail;
            char *later = viable_alternative(next_or_null(alt), p);
            if (later) {
                push(FRAME_ALT | u32(later - program) << 2, p, 0);
                choices++;
            }
            node = regex_operand(alt);
            continue;
        }
        case RX_BACK:
        case RX_EMPTY:
            break;
        case RX_STAR:
        case RX_PLUS:
        case RX_REPEAT: {
            char *next = step(node);
            u32 min, max;
            repeat_bounds(node, &min, &max);
            u32 n = regex_repeat(regex_operand(node), p, max);
            if (n < min) goto fail;
            // Before a $ (without $*) only the longest run can match: a shorter one
            // leaves a character the run could take, which is neither the end nor a
            // final newline ($ would need one of them).
            if (!ex.multiline && regex_op(next) == RX_LINE_END) min = n;
            long k = pick_count(p, min, n, follow_char(next));
            if (k < 0) goto fail;
            if (u32(k) > min) {
                push(FRAME_REPEAT | u32(node - program) << 2, p, u32(k) - 1);
                choices++;
            }
            p += k;
            node = next;
            continue;
        }
        case RX_OPEN: {
            u32 n = regex_arg(node, 0);
            if (n > group_count) unknown_node(node);
            // A later iteration that fails must not leave its start behind for the
            // close of an earlier one that a backtrack resumes. Without a choice to go
            // back to, failing ends the try: nothing to put back.
            if (!choices)
                ex.dirty = true;
            else if (tentative_start[n] != p)
                push(FRAME_OPEN | n << 2, tentative_start[n], 0);
            tentative_start[n] = p;
            break;
        }
        case RX_CLOSE: {
            u32 n = regex_arg(node, 0);
            if (n > group_count) unknown_node(node);
            if (!choices)
                ex.dirty = true;
            else if (tentative_end[n] != p)
                push(FRAME_CLOSE | n << 2, tentative_end[n], 0);
            tentative_end[n] = p;
            break;
        }
        case RX_GROUPREF: {
            // The tentative start and end: inside the group's own repetition the start is
            // the current pass's and the end the previous pass's, so a pass that starts
            // where the previous one ended sees an empty group. An end before the start
            // (the group opened again further on) is no text at all: the reference fails.
            u32 n = regex_arg(node, 0);
            if (n > group_count) goto fail;  // \7 with fewer groups never matches
            char *s = tentative_start[n];
            char *e = tentative_end[n];
            if (!s || !e || e < s) goto fail;
            size_t len = size_t(e - s);
            if (len) {
                if (size_t(end - p) < len || *p != *s || memcmp(p, s, len)) goto fail;
                p += len;
            }
            break;
        }
        default:
            unknown_node(node);
        }
        node = step(node);
        continue;

    fail:
        // Back to the newest choice, putting back the group boundaries noted since.
        for (;;) {
            if (sp == 0) return false;
            Frame f = ex.stack[--sp];
            u32 kind = f.code & 3;
            if (kind == FRAME_CLOSE) {
                tentative_end[f.code >> 2] = f.pos;
                continue;
            }
            if (kind == FRAME_OPEN) {
                tentative_start[f.code >> 2] = f.pos;
                continue;
            }
            choices--;
            node = program + (f.code >> 2);
            p = f.pos;
            if (kind == FRAME_ALT) {
                char *later = viable_alternative(next_or_null(node), p);
                if (later) {
                    push(FRAME_ALT | u32(later - program) << 2, p, 0);
                    choices++;
                }
                node = regex_operand(node);
                break;
            }
            char *next = step(node);
            u32 min, max;
            repeat_bounds(node, &min, &max);
            long k = pick_count(p, min, f.aux, follow_char(next));
            if (k < 0) continue;
            if (u32(k) > min) {
                push(f.code, p, u32(k) - 1);
                choices++;
            }
            p += k;
            node = next;
            break;
        }
    }
}

// Runs the program at one start position; a match must reach the least end position.
static bool regex_try(char *at) {
    if (ex.dirty) clear_tentative();
    ex.tried = true;
    if (!regex_match(ex.program + 1, at)) return false;
    if (size_t(ex.input - ex.bos) < ex.least) {
        ex.dirty = true;  // the groups of the refused match are still noted
        return false;
    }
    return true;
}

// The next occurrence of the start string at or after q.
static char *find_start_string(char *q, char *end, Scalar *ss) {
    if ((ss->flags & SCALAR_FAST_SEARCH) && !(ss->flags & SCALAR_TAIL))
        return (char *)fast_search(q, end, ss);
    if (ss->length == 1) return (char *)memchr(q, ss->text[0], size_t(end - q));
    return (char *)find_substring_n(q, end, ss->text, ss->text + ss->length);
}

// The scans: each returns where a try succeeded, or null. s is the search start, last the
// last position a match can start at (the end less the minimum length), or null when
// no position can; an anchored pattern is still tried at s.

static char *scan_anchored(Regex *r, char *s, char *last) {
    if (regex_try(s)) return s;
    if (!last || (!ex.multiline && !(r->anchoring & REGEX_IMPLICIT))) return nullptr;
    // Then every line start up to the last position. That includes the end after a
    // final newline, where a leading .* can still match empty (^ needs a character after
    // it). The search start itself may follow a newline.
    char *q = s > ex.bos ? s - 1 : s;
    while (q < last) {
        char *nl = (char *)memchr(q, '\n', size_t(last - q));
        if (!nl) return nullptr;
        q = nl + 1;
        if (regex_try(q)) return q;
    }
    return nullptr;
}

static char *scan_start_string(Regex *r, char *s) {
    Scalar *ss = r->start_string;
    char *end = ex.end;
    if (!(r->anchoring & REGEX_SKIP_RUNS) || ss->length != 1) {
        for (char *q = s; q <= end; q++) {
            q = find_start_string(q, end, ss);
            if (!q) return nullptr;
            if (regex_try(q)) return q;
        }
        return nullptr;
    }
    // A leading c+ that fails at the first c of a run fails at all the others.
    char c = ss->text[0];
    for (char *q = s; q < end;) {
        q = (char *)memchr(q, c, size_t(end - q));
        if (!q) return nullptr;
        if (regex_try(q)) return q;
        while (q < end && *q == c) q++;
    }
    return nullptr;
}

static char *scan_start_class(Regex *r, char *s, char *last) {
    char *cls = r->start_class;
    int op = regex_op(cls);
    if (op == RX_BOUNDARY || op == RX_NONBOUNDARY) {
        // Only where the word-character property changes (\b) or stays (\B).
        char *end = ex.end;
        bool want = op == RX_BOUNDARY;
        for (char *q = s; q <= last; q++) {
            bool prev = word_char(q == ex.bos ? u8(ex.before) : (u8)q[-1]);
            bool cur = q < end && word_char((u8)*q);
            if ((prev != cur) == want && regex_try(q)) return q;
        }
        return nullptr;
    }
    // The first character must be the class's: the end itself never starts a match.
    if (last == ex.end) {
        if (last == s) return nullptr;
        last--;
    }
    bool runs = r->anchoring & REGEX_SKIP_RUNS;
    for (char *q = s; q <= last; q++) {
        if (!single_match(cls, op, (u8)*q)) continue;
        if (regex_try(q)) return q;
        if (runs)
            while (q < last && single_match(cls, op, (u8)q[1])) q++;
    }
    return nullptr;
}

// Adds the characters a one-character node matches to bits.
static void add_characters(u8 *bits, const char *node, int op) {
    if (op == RX_CLASS) {
        const u8 *absent = regex_class_bits(node);
        for (int i = 0; i < 32; i++) bits[i] |= u8(~absent[i]);
        return;
    }
    if (op == RX_LITERAL) {
        bits[(u8)node[4] >> 3] |= u8(1 << (node[4] & 7));
        return;
    }
    for (int c = 0; c < 256; c++)
        if (single_match(node, op, u8(c))) bits[c >> 3] |= u8(1 << (c & 7));
}

// Adds to bits every character a match running the program from node can start with;
// false when a match might take no character first (it could be empty) or the program
// is too tangled to say. depth bounds the look into nested alternations.
static bool first_characters(char *node, u8 *bits, int depth = 3) {
    for (int hops = 0; hops < 32 && node; hops++) {
        int op = regex_op(node);
        switch (op) {
        case RX_OPEN: case RX_CLOSE: case RX_EMPTY:
        case RX_LINE_START: case RX_LINE_END: case RX_BOUNDARY: case RX_NONBOUNDARY:
            node = next_or_null(node);  // they take no character
            continue;
        case RX_ALT: {
            char *next = next_or_null(node);
            if (!next || regex_op(next) != RX_ALT) {
                node = regex_operand(node);
                continue;
            }
            if (depth == 0) return false;
            for (char *alt = node; alt && regex_op(alt) == RX_ALT; alt = next_or_null(alt))
                if (!first_characters(regex_operand(alt), bits, depth - 1)) return false;
            return true;
        }
        case RX_STAR:
        case RX_PLUS:
        case RX_REPEAT: {
            char *operand = regex_operand(node);
            add_characters(bits, operand, regex_op(operand));
            if (op == RX_PLUS || (op == RX_REPEAT && regex_arg(node, 0) > 0)) return true;
            node = next_or_null(node);  // the run may be empty
            continue;
        }
        case RX_LITERAL: case RX_ANY: case RX_CLASS: case RX_WORD: case RX_NONWORD:
        case RX_SPACE: case RX_NONSPACE: case RX_DIGIT: case RX_NONDIGIT:
            add_characters(bits, node, op);
            return true;
        default:
            return false;
        }
    }
    return false;
}

static char *scan_everywhere(char *s, char *last) {
    // Positions skipped because their first character cannot start a match count as
    // tried: the outcome is the same as trying there.
    ex.tried = true;
    char *first = ex.program + 1;
    // Worth working out only when there are enough positions to skip.
    u8 bits[32] = {};
    if (last - s > 16 && first_characters(first, bits)) {
        if (last == ex.end) last--;  // every match takes a character
        for (char *q = s; q <= last; q++)
            if ((bits[(u8)*q >> 3] & (1 << (*q & 7))) && regex_try(q)) return q;
        return nullptr;
    }
    for (char *q = s; q <= last; q++)
        if (may_start(first, q) && regex_try(q)) return q;
    return nullptr;
}

// After a failed call in which a try was made every group position is unset.
static int fail_after_tries(Regex *r) {
    if (ex.tried) {
        r->last_group = 0;
        if (r->group_count) {
            size_t n = size_t(r->group_count) + 1;
            memset(r->group_starts, 0, n * sizeof(char *));
            memset(r->group_ends, 0, n * sizeof(char *));
        }
    }
    return 0;
}

// Records the groups of the match at [at, ex.input) in the Regex.
static void record_groups(Regex *r, char *at) {
    r->group_starts[0] = at;
    r->group_ends[0] = ex.input;
    u8 last = 0;
    for (u32 n = 1; n <= r->group_count; n++) {
        bool set = tentative_start[n] && tentative_end[n];
        r->group_starts[n] = set ? tentative_start[n] : nullptr;
        r->group_ends[n] = set ? tentative_end[n] : nullptr;
        if (set) last = u8(n);
    }
    r->last_group = last;
}

// Points the recorded positions, which lie in the searched string starting at s (the
// caller's string from start on, or the folded copy of it), into the kept subject.
static void move_groups(Regex *r, char *s, char *start, char *subject_begin, char *kept) {
    for (u32 n = 0; n <= r->group_count; n++) {
        if (!r->group_ends[n]) continue;
        r->group_starts[n] = kept + (r->group_starts[n] - s) + (start - subject_begin);
        r->group_ends[n] = kept + (r->group_ends[n] - s) + (start - subject_begin);
    }
}

char *regex_keep_subject(Regex *r, const char *from, u32 n) {
    char *copy = r->subject_copy;
    bool inside = copy && from >= copy && from < copy + r->subject_copy_size;
    if (!copy || inside || r->subject_copy_size < n + 1) {
        // A new buffer, filled before the old one goes: the text may lie inside it.
        u32 size = n + 1 > 64 ? n + 1 : 64;
        char *fresh = (char *)mem_alloc(size);
        memcpy(fresh, from, n);
        mem_free(copy);
        r->subject_copy = copy = fresh;
        r->subject_copy_size = size;
    } else {
        memcpy(copy, from, n);
    }
    copy[n] = 0;
    return copy;
}

int regex_exec(Regex *r, char *start, char *end, char *subject_begin, int least_length,
               Scalar *studied, int keep_in_place) {
    if (!r || !start) fatal_error("NULL regexp parameter");
    if (!subject_begin || subject_begin > start) subject_begin = start;
    bool multiline = multiline_matching;
    int before = '\n';
    if (start != subject_begin) {
        before = (u8)start[-1];
        if (before == '\n' && !multiline) before = 0;
    }
    if ((u8)r->program[0] != REGEX_CHECK_BYTE) {
        ex.rx = r;
        broken("corrupted regexp program");
    }
    if (end < start) return 0;
    size_t length = size_t(end - start);

    // A folding Regex holds lower case only, so it searches a lower-cased copy.
    char *s = start;
    if (r->fold) {
        if (fold_capacity < length + 1) {
            fold_buffer = (char *)mem_realloc(fold_buffer, length + 1);
            fold_capacity = length + 1;
        }
        for (size_t i = 0; i < length; i++) {
            u8 c = (u8)start[i];
            fold_buffer[i] = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
        fold_buffer[length] = 0;
        s = fold_buffer;
    }
    char *send = s + length;

    // The must string rules out subjects that lack it and positions too far left of it.
    char *search = s;
    u32 minimum = 0;
    Scalar *must = r->must_string;
    if (must && (!(r->anchoring & REGEX_ANCHORED) || (multiline && r->must_offset >= 0))) {
        const char *found;
        // The study tables chain occurrences of one byte value, so a folding search
        // through them would miss the other case: folding Regexes search the copy.
        if (studied && !r->fold && start == subject_begin && studied->text == start &&
            studied->length == length) {
            found = studied_search(studied, must);
        } else {
            found = fast_search(s, send, must);
        }
        if (!found) {
            if (must->value.count < INT32_MAX) must->value.count++;
            return 0;
        }
        if (r->must_offset >= 0) {
            size_t at = size_t(found - s);  // both searches report positions in s
            search = at > size_t(r->must_offset) ? s + (at - size_t(r->must_offset)) : s;
            minimum = u32(r->must_offset) + must->length;
        } else if (--must->value.count < 0) {
            scalar_free(must);  // it has failed to help too often
            r->must_string = nullptr;
        } else {
            minimum = must->length;
        }
    }

    ex.rx = r;
    ex.program = r->program;
    ex.program_end = r->program + r->program_size;
    ex.bos = s;
    ex.end = send;
    ex.least = least_length > 0 ? size_t(least_length) : 0;
    ex.before = before;
    ex.multiline = multiline;
    ex.tried = false;
    clear_tentative();

    // A match starting after last would leave fewer characters than the minimum length.
    char *last = size_t(send - search) >= minimum ? send - minimum : nullptr;

    char *at;
    if (r->anchoring & REGEX_ANCHORED)
        at = scan_anchored(r, search, last);
    else if (!last)
        at = nullptr;
    else if (r->start_string)
        at = scan_start_string(r, search);
    else if (r->start_class)
        at = scan_start_class(r, search, last);
    else
        at = scan_everywhere(search, last);
    if (!at) return fail_after_tries(r);

    record_groups(r, at);
    r->subject_begin = subject_begin;
    r->subject_end = end;
    bool copy = !keep_in_place && (r->group_count || match_variables_used || r->fold);
    if (copy || r->fold) {
        char *kept = subject_begin;
        if (copy && subject_begin != r->subject_copy)
            kept = regex_keep_subject(r, subject_begin, u32(end - subject_begin));
        move_groups(r, s, start, subject_begin, kept);
        r->subject_begin = kept;
        r->subject_end = kept + (end - subject_begin);
    }
    return 1;
}
