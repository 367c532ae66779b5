// The regex compiler: one recursive-descent parser run twice over the pattern text, first
// only counting program bytes, then emitting them into a Regex allocated at that exact
// size; afterwards the search hints of the header are read off the finished program.
// Invariants: both passes see the same text and state, so they make the same decisions
// (the emit pass checks it never writes past the counted size); the sizing pass writes
// and links nothing; node codes stay at odd offsets (inserting an operator moves its
// operand by 4 or 8 bytes); nesting depth is bounded by the 255-group limit.
#include <cstdio>

#include "regex/regex.h"

const char *const regex_node_names[RX_NODE_COUNT] = {
#define REGEX_NODE_NAME(name, args, kind) #name,
    REGEX_NODE_TABLE(REGEX_NODE_NAME)
#undef REGEX_NODE_NAME
};

// Properties of a parsed piece.
enum : int {
    HAS_WIDTH = 0x1,    // cannot match the empty string
    SIMPLE = 0x2,       // exactly one character, in a single node
    STARTS_STAR = 0x4,  // begins with a * or ? construct
};

// Where the sizing pass "emits": linking and regex_next leave it alone.
static char sizing_dummy[4];

struct Compiler {
    char *parse;          // parse position
    char *text;           // start of the pattern text
    char *end;            // end of the pattern text
    const char *pattern;  // the saved copy of the text, for messages
    bool fold;
    int next_group;
    u32 size;             // bytes counted by the sizing pass
    char *program;        // null during the sizing pass
    char *emit;           // emit position (the dummy during the sizing pass)
    char *limit;          // end of the allocated program
    bool rewritten;       // a count in the text was rewritten
    bool saw_backref;
};

[[noreturn]] static void syntax_error(Compiler *c, const char *message) {
    fatal_error("/%s/: %s", c->pattern, message);
}

static bool sizing(const Compiler *c) { return c->program == nullptr; }

char *regex_next(char *node) {
    if (node == sizing_dummy) return nullptr;
    i16 d = regex_displacement(node);
    return d ? node + d : nullptr;
}

static void set_displacement(char *node, int d) {
    node[1] = char(d & 0xFF);
    node[2] = char((d >> 8) & 0xFF);
}

static void set_arg(char *node, int i, u32 v) {
    node[3 + 2 * i] = char(v & 0xFF);
    node[4 + 2 * i] = char((v >> 8) & 0xFF);
}

// Room for n more bytes in the emit pass. Both passes make the same decisions, so running
// out means the compiler itself is broken; stop before anything is overwritten.
static void reserve(Compiler *c, u32 n) {
    if (c->emit + n > c->limit) fatal_error("panic: regex_compile");
}

static void emit_byte(Compiler *c, int b) {
    if (sizing(c)) {
        c->size++;
        return;
    }
    reserve(c, 1);
    *c->emit++ = char(b);
}

// Emits a node with a zero displacement (and the argument, for nodes that take one).
static char *emit_node(Compiler *c, int op, u32 arg = 0) {
    u32 args = regex_node_args[op];
    if (sizing(c)) {
        if (!(c->size & 1)) c->size++;
        c->size += 3 + args;
        return sizing_dummy;
    }
    if (!((c->emit - c->program) & 1)) {
        reserve(c, 1);
        *c->emit++ = char(REGEX_FILLER);
    }
    reserve(c, 3 + args);
    char *node = c->emit;
    node[0] = char(op);
    set_displacement(node, 0);
    if (args) set_arg(node, 0, arg);
    c->emit += 3 + args;
    return node;
}

// Puts an operator node in front of the operand just emitted, moving the operand up by
// the operator's size plus a filler byte, which keeps the operand at an odd offset.
static void insert_node(Compiler *c, int op, char *operand) {
    u32 gap = 4 + regex_node_args[op];
    if (sizing(c)) {
        c->size += gap;
        return;
    }
    reserve(c, gap);
    memmove(operand + gap, operand, size_t(c->emit - operand));
    c->emit += gap;
    memset(operand, 0, gap);
    operand[0] = char(op);
    operand[gap - 1] = char(REGEX_FILLER);
}

// Links the last node of p's chain to val.
static void link_tail(Compiler *c, char *p, char *val) {
    if (sizing(c)) return;
    char *scan = p;
    // Chains only lead forwards here; the bound guards against a broken program.
    for (u32 steps = 0; char *t = regex_next(scan); steps++) {
        if (steps > c->size) fatal_error("panic: regex_compile");
        scan = t;
    }
    set_displacement(scan, int(val - scan));
}

// Links the end of an alternative's operand chain; other nodes have no operand chain.
static void link_operand_tail(Compiler *c, char *p, char *val) {
    if (sizing(c) || regex_op(p) != RX_ALT) return;
    link_tail(c, regex_operand(p), val);
}

static bool is_digit(int ch) { return ch >= '0' && ch <= '9'; }
static bool is_upper(int ch) { return ch >= 'A' && ch <= 'Z'; }
static bool is_lower(int ch) { return ch >= 'a' && ch <= 'z'; }
static bool is_word(int ch) { return is_digit(ch) || is_upper(ch) || is_lower(ch) || ch == '_'; }
static bool is_space(int ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// Decimal digits at p (before end), saturating at 65535 so huge numbers stay huge.
static u32 read_decimal(const char *p, const char *end, const char **after) {
    u32 v = 0;
    while (p < end && is_digit(*p)) {
        v = v * 10 + u32(*p++ - '0');
        if (v > 65535) v = 65535;
    }
    if (after) *after = p;
    return v;
}

static u32 read_octal_n(const char *p, const char *end, int max, const char **after) {
    u32 v = 0;
    for (int n = 0; n < max && p < end && *p >= '0' && *p <= '7'; n++) v = v * 8 + u32(*p++ - '0');
    *after = p;
    return v;
}

static int hex_value(int ch) {
    if (is_digit(ch)) return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

static u32 read_hex_n(const char *p, const char *end, int max, const char **after) {
    u32 v = 0;
    for (int n = 0; n < max && p < end && hex_value((u8)*p) >= 0; n++)
        v = v * 16 + u32(hex_value((u8)*p++));
    *after = p;
    return v;
}

// A count "{n}", "{n,}" or "{n,m}" starting at p.
struct Count {
    char *n_begin, *n_end;  // the first number's digits
    bool comma;
    char *m_begin, *m_end;  // the second number's digits (empty for "{n,}" and "{n}")
    char *close;            // the '}'
    u32 n;
};

static bool read_count(const Compiler *c, char *p, Count *k) {
    if (p >= c->end || *p != '{') return false;
    char *q = p + 1;
    k->n_begin = q;
    while (q < c->end && is_digit(*q)) q++;
    if (q == k->n_begin) return false;
    k->n_end = q;
    k->comma = q < c->end && *q == ',';
    if (k->comma) q++;
    k->m_begin = q;
    while (q < c->end && is_digit(*q)) q++;
    k->m_end = q;
    if (q >= c->end || *q != '}') return false;
    k->close = q;
    k->n = read_decimal(k->n_begin, k->n_end, nullptr);
    return true;
}

// A quantifier at p: *, +, ? or a valid count.
static bool at_quantifier(const Compiler *c, char *p) {
    if (p >= c->end) return false;
    if (*p == '*' || *p == '+' || *p == '?') return true;
    Count k;
    return read_count(c, p, &k);
}

// Writes v over the digits [begin, end) with the same width, zero-padded. v never has more
// digits than the number it replaces, which it is smaller than.
static void rewrite_number(char *begin, char *end, u32 v) {
    for (char *p = end; p > begin;) {
        *--p = char('0' + v % 10);
        v /= 10;
    }
}

static char *parse_expression(Compiler *c, bool paren, int *flags);

// The 32-byte class bitmap while a class is parsed: members clear their bit, or set it
// in a negated class whose bitmap starts all clear.
struct ClassBits {
    u8 bits[32];
    bool negate;
    bool fold;
};

static void class_add(ClassBits *cb, int ch) {
    u8 mask = u8(1 << (ch & 7));
    if (cb->negate)
        cb->bits[ch >> 3] |= mask;
    else
        cb->bits[ch >> 3] &= u8(~mask);
}

static void class_add_char(ClassBits *cb, int ch) {
    class_add(cb, ch);
    if (cb->fold && is_upper(ch)) class_add(cb, ch + 32);
}

// \w \W \s \S \d \D inside a class; false for any other letter.
static bool class_add_set(ClassBits *cb, int letter) {
    bool (*test)(int);
    switch (letter) {
    case 'w': case 'W': test = is_word; break;
    case 's': case 'S': test = is_space; break;
    case 'd': case 'D': test = is_digit; break;
    default: return false;
    }
    bool inverse = is_upper(letter);
    for (int ch = 0; ch < 256; ch++) {
        bool in = ch < 128 && test(ch);
        if (in != inverse) class_add(cb, ch);
    }
    return true;
}

// atom -> '[' '^'? member* ']'
static char *parse_class(Compiler *c, int *flags) {
    char *node = emit_node(c, RX_CLASS);
    ClassBits cb;
    cb.fold = c->fold;
    cb.negate = c->parse < c->end && *c->parse == '^';
    if (cb.negate) c->parse++;
    memset(cb.bits, cb.negate ? 0 : 0xFF, sizeof cb.bits);
    bool first = true;  // a ']' right after '[' or '[^' is a member
    bool range = false;
    int range_start = 0;
    while (c->parse < c->end && (first || *c->parse != ']')) {
        first = false;
        int ch = (u8)*c->parse++;
        if (ch == '\\') {
            if (c->parse >= c->end) syntax_error(c, "unmatched [] in regexp");
            ch = (u8)*c->parse++;
            if (class_add_set(&cb, ch)) {
                // A set can neither start nor end a range: a pending "x-" stays literal.
                if (range) {
                    class_add_char(&cb, range_start);
                    class_add_char(&cb, '-');
                    range = false;
                }
                continue;
            }
            const char *after;
            switch (ch) {
            case 'a': ch = 7; break;
            case 'b': ch = 8; break;
            case 'e': ch = 27; break;
            case 'f': ch = 12; break;
            case 'n': ch = 10; break;
            case 'r': ch = 13; break;
            case 't': ch = 9; break;
            case 'c':
                if (c->parse >= c->end) syntax_error(c, "unmatched [] in regexp");
                ch = (u8)*c->parse++;
                if (is_lower(ch)) ch -= 32;
                ch ^= 64;
                break;
            case 'x':
                ch = int(read_hex_n(c->parse, c->end, 2, &after) & 0xFF);
                c->parse = const_cast<char *>(after);
                break;
            case '0': case '1': case '2': case '3': case '4':
            case '5': case '6': case '7': case '8': case '9':
                ch = int(read_octal_n(c->parse - 1, c->end, 3, &after) & 0xFF);
                c->parse = const_cast<char *>(after);
                break;
            default: break;
            }
        }
        if (range) {
            if (range_start > ch) syntax_error(c, "invalid [] range in regexp");
            for (int m = range_start; m <= ch; m++) class_add_char(&cb, m);
            range = false;
        } else if (c->parse + 1 < c->end && c->parse[0] == '-' && c->parse[1] != ']') {
            range_start = ch;
            range = true;
            c->parse++;
        } else {
            class_add_char(&cb, ch);
        }
    }
    if (c->parse >= c->end) syntax_error(c, "unmatched [] in regexp");
    c->parse++;
    for (u8 b : cb.bits) emit_byte(c, b);
    *flags = HAS_WIDTH | SIMPLE;
    return node;
}

// A run of 1 to 127 literal characters. A character followed by a quantifier ends the run
// (given back when others were taken) so that the quantifier applies to it alone.
static char *parse_literal(Compiler *c, int *flags) {
    char *node = emit_node(c, RX_LITERAL);
    emit_byte(c, 0);  // the length, stored at the end
    int len = 0;
    char *p = c->parse;
    while (len < 127 && p < c->end) {
        char *oldp = p;
        int ch;
        const char *after;
        switch ((u8)*p) {
        case '^': case '$': case '.': case '[': case '(': case ')': case '|':
            goto done;
        case '\\':
            p++;
            if (p >= c->end) syntax_error(c, "trailing \\ in regexp");
            switch ((u8)*p) {
            case 'a': ch = 7; p++; break;
            case 'e': ch = 27; p++; break;
            case 'f': ch = 12; p++; break;
            case 'n': ch = 10; p++; break;
            case 'r': ch = 13; p++; break;
            case 't': ch = 9; p++; break;
            case 'c':
                p++;
                // The escape needs its character; without one it trails like a lone "\".
                if (p >= c->end) syntax_error(c, "trailing \\ in regexp");
                ch = (u8)*p++;
                if (is_lower(ch)) ch -= 32;
                ch ^= 64;
                break;
            case 'x':
                ch = int(read_hex_n(p + 1, c->end, 2, &after) & 0xFF);
                p = const_cast<char *>(after);
                break;
            case '0':
                ch = int(read_octal_n(p, c->end, 3, &after) & 0xFF);
                p = const_cast<char *>(after);
                break;
            case '1': case '2': case '3': case '4': case '5':
            case '6': case '7': case '8': case '9':
                // An octal escape only where it cannot be a back-reference.
                if (p + 1 < c->end && is_digit(p[1]) &&
                    read_decimal(p, c->end, nullptr) >= u32(c->next_group)) {
                    ch = int(read_octal_n(p, c->end, 3, &after) & 0xFF);
                    p = const_cast<char *>(after);
                    break;
                }
                p = oldp;
                goto done;
            case 'b': case 'B': case 'd': case 'D': case 's': case 'S': case 'w': case 'W':
                p = oldp;
                goto done;
            default:
                ch = (u8)*p++;
                break;
            }
            break;
        default:
            ch = (u8)*p++;
            break;
        }
        if (c->fold && is_upper(ch)) ch += 32;
        if (at_quantifier(c, p)) {
            if (len) {
                p = oldp;
            } else {
                len++;
                emit_byte(c, ch);
            }
            break;
        }
        emit_byte(c, ch);
        len++;
    }
done:
    c->parse = p;
    if (len == 0) syntax_error(c, "internal disaster in regexp");
    *flags = HAS_WIDTH | (len == 1 ? SIMPLE : 0);
    if (!sizing(c)) node[3] = char(len);
    emit_byte(c, 0);
    return node;
}

// atom -> ^ | $ | . | class | ( expression ) | \escape | literal
static char *parse_atom(Compiler *c, int *flags) {
    *flags = 0;
    if (c->parse >= c->end) syntax_error(c, "internal urp in regexp");
    int ch = (u8)*c->parse++;
    switch (ch) {
    case '^': return emit_node(c, RX_LINE_START);
    case '$': return emit_node(c, RX_LINE_END);
    case '.':
        *flags = HAS_WIDTH | SIMPLE;
        return emit_node(c, RX_ANY);
    case '[': return parse_class(c, flags);
    case '(': {
        int f;
        char *ret = parse_expression(c, true, &f);
        *flags = f & (HAS_WIDTH | STARTS_STAR);
        return ret;
    }
    case ')': case '|': syntax_error(c, "internal urp in regexp");
    case '*': case '+': case '?': syntax_error(c, "?+* follows nothing in regexp");
    case '\\':
        if (c->parse >= c->end) syntax_error(c, "trailing \\ in regexp");
        switch ((u8)*c->parse) {
        // \b and \B match no character, so they are not simple: a count on them is
        // expanded like a count on a group instead of becoming a repeat node.
        case 'b': c->parse++; return emit_node(c, RX_BOUNDARY);
        case 'B': c->parse++; return emit_node(c, RX_NONBOUNDARY);
        case 'w': c->parse++; *flags = HAS_WIDTH | SIMPLE; return emit_node(c, RX_WORD);
        case 'W': c->parse++; *flags = HAS_WIDTH | SIMPLE; return emit_node(c, RX_NONWORD);
        case 's': c->parse++; *flags = HAS_WIDTH | SIMPLE; return emit_node(c, RX_SPACE);
        case 'S': c->parse++; *flags = HAS_WIDTH | SIMPLE; return emit_node(c, RX_NONSPACE);
        case 'd': c->parse++; *flags = HAS_WIDTH | SIMPLE; return emit_node(c, RX_DIGIT);
        case 'D': c->parse++; *flags = HAS_WIDTH | SIMPLE; return emit_node(c, RX_NONDIGIT);
        case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9': {
            const char *after;
            u32 d = read_decimal(c->parse, c->end, &after);
            if (d > 9 && d >= u32(c->next_group)) break;  // an octal escape: literal text
            c->parse = const_cast<char *>(after);
            c->saw_backref = true;
            // Not simple either: the repeat nodes count single characters, so a count on
            // a back-reference is expanded into copies.
            return emit_node(c, RX_GROUPREF, d);
        }
        default: break;
        }
        c->parse--;
        return parse_literal(c, flags);
    default:
        c->parse--;
        return parse_literal(c, flags);
    }
}

// piece -> atom ( * | + | ? | {n} | {n,} | {n,m} )?
static char *parse_piece(Compiler *c, int *flags) {
    char *atom_start = c->parse;
    int group_before = c->next_group;
    int af;
    char *ret = parse_atom(c, &af);
    int op = c->parse < c->end ? (u8)*c->parse : -1;
    bool back_up = false;  // compile the atom again with the count the text now holds
    char *count_start = c->parse;
    Count k;
    if (op == '{' && read_count(c, c->parse, &k)) {
        // In "{n}" the second number is the first one.
        char *m_begin = k.comma ? k.m_begin : k.n_begin;
        char *m_end = k.comma ? k.m_end : k.n_end;
        u32 m = read_decimal(m_begin, m_end, nullptr);
        if (af & SIMPLE) {
            if (m == 0 && (m_begin == m_end || *m_begin != '0')) m = REGEX_NO_LIMIT;
            if (m && m < k.n) fatal_error("Can't do {n,m} with n > m");
            insert_node(c, RX_REPEAT, ret);
            if (!sizing(c)) {
                set_arg(ret, 0, k.n);
                set_arg(ret, 1, m);
            }
            *flags = k.n > 0 ? HAS_WIDTH : 0;
            c->parse = k.close + 1;
            goto nest_check;
        }
        // Any other atom: the count is counted down in the text and the atom compiled
        // again, so x{2,4} becomes x x x? x? (every copy of a group shares its number).
        c->rewritten = true;
        if (k.n > 0) {
            rewrite_number(k.n_begin, k.n_end, k.n - 1);
            bool last = !k.comma;  // "{1}": this copy is the last
            if (k.comma && k.m_begin != k.m_end) {
                if (m == 0) fatal_error("Can't do {n,m} with n > m");
                rewrite_number(k.m_begin, k.m_end, m - 1);
                last = false;
                // "{1,1}" is the last copy too; counting it down to "{0,0}" would be refused.
                if (k.n == 1 && m == 1) last = true;
            }
            *flags = af;
            if (k.n == 1 && last) {
                c->parse = k.close + 1;
                goto nest_check;
            }
            back_up = true;
            goto backing_up;
        }
        if (!k.comma) fatal_error("Can't do {0}");
        if (k.m_begin == k.m_end) {
            op = '*';  // "{0,}"
        } else if (m > 0) {
            op = '?';  // "{0,m}": an optional copy, then "{0,m-1}"
            rewrite_number(k.m_begin, k.m_end, m - 1);
            back_up = m > 1;
        } else {
            fatal_error("Can't do {n,0}");
        }
        c->parse = k.close;  // stepped over below like a quantifier character
    }
    if (op != '*' && op != '+' && op != '?') {
        *flags = af;
        return ret;
    }
    if (!(af & HAS_WIDTH) && op != '?') syntax_error(c, "regexp *+ operand could be empty");
    *flags = op == '+' ? HAS_WIDTH : STARTS_STAR;
    if (op == '*' && (af & SIMPLE)) {
        insert_node(c, RX_STAR, ret);
    } else if (op == '*') {
        // x* as (x BACK | EMPTY): the first alternative loops back to itself.
        insert_node(c, RX_ALT, ret);
        link_operand_tail(c, ret, emit_node(c, RX_BACK));
        link_operand_tail(c, ret, ret);
        link_tail(c, ret, emit_node(c, RX_ALT));
        link_tail(c, ret, emit_node(c, RX_EMPTY));
    } else if (op == '+' && (af & SIMPLE)) {
        insert_node(c, RX_PLUS, ret);
    } else if (op == '+') {
        // x+ as x (BACK-to-x | EMPTY).
        char *alt = emit_node(c, RX_ALT);
        link_tail(c, ret, alt);
        link_tail(c, emit_node(c, RX_BACK), ret);
        link_tail(c, alt, emit_node(c, RX_ALT));
        link_tail(c, ret, emit_node(c, RX_EMPTY));
    } else {
        // x? as (x | EMPTY).
        insert_node(c, RX_ALT, ret);
        link_tail(c, ret, emit_node(c, RX_ALT));
        char *empty = emit_node(c, RX_EMPTY);
        link_tail(c, ret, empty);
        link_operand_tail(c, ret, empty);
    }
    c->parse++;
    if (back_up) goto backing_up;
nest_check:
    if (at_quantifier(c, c->parse)) syntax_error(c, "nested *?+ in regexp");
    return ret;
backing_up:
    // Every copy adds program bytes, so a count too large for any program ends here
    // instead of being expanded a million times.
    if (sizing(c) && c->size >= REGEX_MAX_PROGRAM) syntax_error(c, "regexp too big");
    // Counts inside the atom were counted down while this copy was compiled; the next
    // copy must read them as written, or ((a){2}b){2} would meet "{0}" the second time.
    memcpy(atom_start, c->pattern + (atom_start - c->text), size_t(count_start - atom_start));
    c->parse = atom_start;
    c->next_group = group_before;
    return ret;
}

// branch -> piece*   (an empty branch matches the empty string)
static char *parse_branch(Compiler *c, int *flags) {
    *flags = 0;
    char *ret = emit_node(c, RX_ALT);
    char *chain = nullptr;
    while (c->parse < c->end && *c->parse != '|' && *c->parse != ')') {
        int pf;
        char *latest = parse_piece(c, &pf);
        *flags |= pf & HAS_WIDTH;
        if (!chain)
            *flags |= pf & STARTS_STAR;
        else
            link_tail(c, chain, latest);
        chain = latest;
    }
    if (!chain) emit_node(c, RX_EMPTY);
    return ret;
}

// expression -> branch ( '|' branch )*, as group n inside parentheses
static char *parse_expression(Compiler *c, bool paren, int *flags) {
    *flags = HAS_WIDTH;
    char *ret = nullptr;
    int n = 0;
    if (paren) {
        // Also bounds the parser's recursion: every level of nesting opens a group.
        if (c->next_group > REGEX_MAX_GROUPS) syntax_error(c, "too many () in regexp");
        n = c->next_group++;
        ret = emit_node(c, RX_OPEN, u32(n));
    }
    int bf;
    char *br = parse_branch(c, &bf);
    if (ret)
        link_tail(c, ret, br);
    else
        ret = br;
    if (!(bf & HAS_WIDTH)) *flags &= ~HAS_WIDTH;
    *flags |= bf & STARTS_STAR;
    while (c->parse < c->end && *c->parse == '|') {
        c->parse++;
        br = parse_branch(c, &bf);
        link_tail(c, ret, br);
        if (!(bf & HAS_WIDTH)) *flags &= ~HAS_WIDTH;
        *flags |= bf & STARTS_STAR;
    }
    char *ender = paren ? emit_node(c, RX_CLOSE, u32(n)) : emit_node(c, RX_END);
    link_tail(c, ret, ender);
    for (char *b = ret; b; b = regex_next(b)) link_operand_tail(c, b, ender);
    if (paren) {
        if (c->parse >= c->end || *c->parse != ')') syntax_error(c, "unmatched () in regexp");
        c->parse++;
    } else if (c->parse < c->end) {
        syntax_error(c, *c->parse == ')' ? "unmatched () in regexp" : "junk on end of regexp");
    }
    return ret;
}

// ---------------------------------------------------------------------------------------
// Search hints, read off the finished program.

static bool kind_is(int op, u8 kind) { return op < RX_NODE_COUNT && regex_node_kind[op] == kind; }

static void prepare_search(Scalar *s, bool eager, bool fold) {
    if (s->length > (eager ? 0u : 1u)) fast_search_compile(s, fold);
}

// Steps from the alternative's first node into whatever every match must run first: a
// group, a group's only alternative, the operand of x+ or of x{n,m} with n > 0.
static char *first_node(char *first, bool *opened, bool *plus) {
    for (;;) {
        int op = regex_op(first);
        if (op == RX_OPEN) {
            *opened = true;
        } else if (op == RX_ALT) {
            char *next = regex_next(first);
            if (next && regex_op(next) == RX_ALT) return first;  // a real alternation
        } else if (op == RX_PLUS) {
            *plus = true;
        } else if (!(op == RX_REPEAT && regex_arg(first, 0) > 0)) {
            return first;
        }
        first = regex_operand(first);
    }
}

// The start string, start class and anchoring, from the first node every match runs.
static void find_start(Regex *r, char *first, bool fold) {
    for (;;) {
        int op = regex_op(first);
        if (op == RX_LITERAL) {
            r->start_string =
                scalar_make(regex_literal_text(first), u32(regex_literal_length(first)));
            prepare_search(r->start_string, study_count > 0 || fold, fold);
        } else if ((kind_is(op, RX_KIND_SIMPLE) && op != RX_ANY) || op == RX_BOUNDARY ||
                   op == RX_NONBOUNDARY) {
            r->start_class = first;
        } else if (op == RX_LINE_START) {
            r->anchoring = REGEX_ANCHORED;
            first = regex_operand(first);
            continue;
        } else if (op == RX_STAR && regex_op(regex_operand(first)) == RX_ANY &&
                   !(r->anchoring & REGEX_ANCHORED)) {
            r->anchoring = REGEX_ANCHORED | REGEX_IMPLICIT;
            first = regex_operand(first);
            continue;
        }
        return;
    }
}

// Literal text gathered while walking the alternative.
struct Literal {
    char *text;
    i32 length;
    i32 offset;  // characters from the match start, negative when that varies
};

static void literal_keep_longer(Literal *best, const Literal *cur) {
    if (cur->length > best->length) {
        memcpy(best->text, cur->text, size_t(cur->length));
        best->length = cur->length;
        best->offset = cur->offset;
    }
}

// The must string and the minimum length: walk the alternative's nodes in order, joining
// adjacent literals, and keep the longest literal with its offset from the match start.
static void find_must(Regex *r, char *scan, bool fold) {
    // The offset once it varies. Far below any real offset, so that the characters that
    // follow can never count it back up to a known value.
    const i32 unknown = -1000000;
    Literal cur{(char *)mem_alloc(r->program_size), 0, 0};
    Literal best{(char *)mem_alloc(r->program_size), 0, 0};
    i32 offset = 0;
    i32 minimum = 0;
    char *after_literal = nullptr;  // the node after the last literal taken into cur
    for (u32 steps = 0; scan && regex_op(scan) != RX_END && steps <= r->program_size; steps++) {
        if (regex_op(scan) == RX_ALT) {
            char *next = regex_next(scan);
            if (next && regex_op(next) == RX_ALT) {
                offset = unknown;
                while (scan && regex_op(scan) == RX_ALT) scan = regex_next(scan);
                if (!scan) break;
            } else {
                scan = regex_operand(scan);  // a group with a single alternative
            }
        }
        int op = regex_op(scan);
        if (op == RX_LITERAL) {
            char *lit = scan;
            i32 k = regex_literal_length(lit);
            for (char *t; (t = regex_next(scan)) && regex_op(t) == RX_CLOSE;) scan = t;
            minimum += k;
            if (offset - cur.offset == cur.length) {
                memcpy(cur.text + cur.length, regex_literal_text(lit), size_t(k));
                cur.length += k;
                offset += k;
                after_literal = regex_next(scan);
            } else if (k >= cur.length + (offset >= 0 ? 1 : 0)) {
                memcpy(cur.text, regex_literal_text(lit), size_t(k));
                cur.length = k;
                cur.offset = offset;
                offset += k;
                after_literal = regex_next(scan);
            } else {
                offset += k;
            }
        } else if (kind_is(op, RX_KIND_VARIES)) {
            offset = unknown;
            literal_keep_longer(&best, &cur);
            cur.length = 0;
            if (op == RX_PLUS && kind_is(regex_op(regex_operand(scan)), RX_KIND_SIMPLE))
                minimum += 1;
            else if (op == RX_REPEAT && kind_is(regex_op(regex_operand(scan)), RX_KIND_SIMPLE))
                minimum += regex_arg(scan, 0);
        } else if (kind_is(op, RX_KIND_SIMPLE)) {
            offset++;
            minimum++;
            literal_keep_longer(&best, &cur);
            cur.length = 0;
        }
        scan = regex_next(scan);
    }
    // An earlier literal wins a tie, unless the later one ends the pattern (then its
    // search can be tied to the end of the subject).
    bool dollar = after_literal && regex_op(after_literal) == RX_LINE_END;
    bool cur_won = cur.length + (dollar ? 1 : 0) > best.length;
    if (cur_won) {
        memcpy(best.text, cur.text, size_t(cur.length));
        best.length = cur.length;
        best.offset = cur.offset;
    }
    Scalar *start = r->start_string;
    if (best.length > 0 &&
        !(start && find_substring_n(start->text, start->text + start->length, best.text,
                                    best.text + best.length))) {
        Scalar *must = scalar_make(best.text, u32(best.length));
        r->must_offset = i16(best.offset < 0 ? -1 : best.offset);
        prepare_search(must, study_count > 0 || fold || dollar, fold);
        must->value.count = 100;
        if (dollar && cur_won && cur.length > 0) must->flags |= SCALAR_TAIL;
        r->must_string = must;
    }
    r->minimum_length = i16(minimum > 32767 ? 32767 : minimum);
    mem_free(cur.text);
    mem_free(best.text);
}

static void find_hints(Regex *r, Compiler *c) {
    r->must_offset = -1;
    char *alt = r->program + 1;
    char *next = regex_next(alt);
    if (!next || regex_op(next) != RX_END) return;  // several top-level alternatives
    bool opened = false, plus = false;
    find_start(r, first_node(regex_operand(alt), &opened, &plus), c->fold);
    // Skip runs: a leading x+ that fails at the first x of a run fails at every later one,
    // unless a group opened before it changes what a back-reference must match.
    if (plus && (!opened || !c->saw_backref)) r->anchoring |= REGEX_SKIP_RUNS;
    // The same holds for a leading .* tried only at line starts: (.*)x\1 matches "ax"
    // at its second character (an empty group) and nowhere at the first.
    if ((r->anchoring & REGEX_IMPLICIT) && opened && c->saw_backref) r->anchoring = 0;
    find_must(r, regex_operand(alt), c->fold);
}

// ---------------------------------------------------------------------------------------
// Compile and free.

// Releases what a compilation has made so far when a syntax error unwinds through it
// (inside eval), so that a script compiling bad patterns in a loop does not leak.
struct CompileCleanup {
    char *copy = nullptr;
    Regex *regex = nullptr;
    ~CompileCleanup() {
        if (regex)
            regex_free(regex);
        else
            mem_free(copy);
    }
};

static void run_parse(Compiler *c, char *text) {
    c->parse = text;
    c->next_group = 1;
    emit_byte(c, REGEX_CHECK_BYTE);
    int flags;
    parse_expression(c, false, &flags);
}

Regex *regex_compile(char *text, char *text_end, int fold) {
    if (!text) fatal_error("NULL regexp argument");
    if (text_end < text) text_end = text;
    size_t length = size_t(text_end - text);
    CompileCleanup cleanup;
    cleanup.copy = copy_string_n(text, u32(length));
    Compiler c{};
    c.text = text;
    c.end = text_end;
    c.pattern = cleanup.copy;
    c.fold = fold != 0;
    // Pattern texts come from strings, which hold at most 65535 bytes.
    if (length > TEXT_SIZE_LIMIT) syntax_error(&c, "regexp too big");

    c.emit = sizing_dummy;
    run_parse(&c, text);
    if (c.size >= REGEX_MAX_PROGRAM) syntax_error(&c, "regexp too big");

    Regex *r = (Regex *)mem_realloc_or_null(nullptr, sizeof(Regex) + c.size + 1);
    if (!r) syntax_error(&c, "regexp out of space");
    memset(r, 0, sizeof(Regex));
    r->program = (char *)(r + 1);
    r->program_size = c.size;
    r->program[c.size] = 0;
    r->pattern_text = cleanup.copy;
    r->pattern_length = u16(length);
    cleanup.copy = nullptr;
    cleanup.regex = r;

    if (c.rewritten) memcpy(text, r->pattern_text, length);
    c.program = r->program;
    c.emit = r->program;
    c.limit = r->program + c.size;
    run_parse(&c, text);
    if (c.emit != c.limit) fatal_error("panic: regex_compile");

    find_hints(r, &c);
    r->fold = c.fold ? 1 : 0;
    r->group_count = u8(c.next_group - 1);
    r->group_starts = (char **)mem_calloc(size_t(r->group_count) + 1, sizeof(char *));
    r->group_ends = (char **)mem_calloc(size_t(r->group_count) + 1, sizeof(char *));
    cleanup.regex = nullptr;
    return r;
}

void regex_free(Regex *r) {
    if (!r) return;
    mem_free(r->pattern_text);
    mem_free(r->subject_copy);
    mem_free(r->group_starts);
    mem_free(r->group_ends);
    scalar_free(r->start_string);
    scalar_free(r->must_string);
    mem_free(r);
}
