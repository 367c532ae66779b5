// A readable listing of a compiled Regex for tests and debugging: the header's search
// hints, then every node in program order with its offset, operands and the offset its
// next displacement leads to. It walks the program physically, so it also reports a
// wrong check byte, a missing filler or an unknown code instead of trusting the links.
#include <cstdio>

#include "regex/regex.h"

static void put(Scalar *out, const char *text) { scalar_append_string(out, text); }

// The result must stay below 64 characters: snprintf returns the untruncated length, and that is
// the count appended. Formats that use one value ignore b, and every value arrives as a long to
// suit %ld.
static void putf(Scalar *out, const char *format, long a, long b = 0) {
    char buf[64];
    int n = snprintf(buf, sizeof buf, format, a, b);
    scalar_append_text(out, buf, u32(n));
}

// A byte as it appears inside a quoted text or a class listing.
static void put_char(Scalar *out, u8 ch, const char *special) {
    // The range test comes first because strchr given 0 would find the terminator of special.
    if (ch >= 32 && ch < 127 && !strchr(special, ch)) {
        char c = char(ch);
        scalar_append_text(out, &c, 1);
    } else if (ch >= 32 && ch < 127) {
        char pair[2] = {'\\', char(ch)};
        scalar_append_text(out, pair, 2);
    } else {
        putf(out, "\\x%02lx", ch);
    }
}

static void put_quoted(Scalar *out, const char *text, u32 length) {
    put(out, "\"");
    // Goes by length, so a zero byte inside the text is listed as \x00 and does not end it.
    for (u32 i = 0; i < length; i++) put_char(out, u8(text[i]), "\"\\");
    put(out, "\"");
}

// The members of a class bitmap as ranges: [0-9a-f].
static void put_class(Scalar *out, const char *node) {
    put(out, "[");
    // c is an int so that it can reach 256 and end the loop after a run that includes byte 255.
    for (int c = 0; c < 256;) {
        if (!regex_class_has(node, u8(c))) {
            c++;
            continue;
        }
        int last = c;
        while (last < 255 && regex_class_has(node, u8(last + 1))) last++;
        put_char(out, u8(c), "\\]-^");
        // Only runs of three or more get a dash: a to c prints as a-c, a and b alone as ab.
        if (last > c + 1) put(out, "-");
        if (last > c) put_char(out, u8(last), "\\]-^");
        c = last + 1;
    }
    put(out, "]");
}

// Ends the line only when s is null; otherwise the line stays open so that dump_header can add the
// must string's offset and counter.
static void put_string_field(Scalar *out, const char *name, Scalar *s) {
    put(out, name);
    if (!s) {
        put(out, " none\n");
        return;
    }
    put(out, " ");
    put_quoted(out, s->text, s->length);
    if (s->flags & SCALAR_FAST_SEARCH) put(out, " fast");
    if (s->flags & SCALAR_TAIL) put(out, " tail");
}

static void dump_header(Regex *r, Scalar *out) {
    putf(out, "groups %ld minlen %ld", r->group_count, r->minimum_length);
    putf(out, " anchoring %ld fold %ld\n", r->anchoring, r->fold);
    put_string_field(out, "start", r->start_string);
    if (r->start_string) put(out, "\n");
    put(out, "class");
    if (r->start_class) {
        int op = regex_op(r->start_class);
        // Counted from the program's start like the offsets in the node listing, so the two can be
        // matched up.
        putf(out, " %ld ", long(r->start_class - r->program));
        put(out, op < RX_NODE_COUNT ? regex_node_names[op] : "?");
        put(out, "\n");
    } else {
        put(out, " none\n");
    }
    put_string_field(out, "must", r->must_string);
    // regex_exec takes a negative offset as no fixed position. It raises the counter when the
    // string's absence rules a subject out, lowers it when such a string is found, and drops the
    // string once the counter falls below zero.
    if (r->must_string) putf(out, " offset %ld counter %ld\n", r->must_offset,
                             long(r->must_string->value.count));
}

static void dump_program(Regex *r, Scalar *out) {
    const char *prog = r->program;
    u32 size = r->program_size;
    putf(out, "program %ld bytes\n", long(size));
    // Testing size first keeps an empty program from being read.
    if (size == 0 || u8(prog[0]) != REGEX_CHECK_BYTE) {
        put(out, "bad check byte\n");
        return;
    }
    u32 at = 1;
    while (at < size) {
        // Nodes start at odd offsets, after the check byte at 0. A 3-byte node at 1 ends at 4,
        // where a filler leads on to 5. A wrong filler is reported but does not stop the walk.
        if (!(at & 1)) {
            if (u8(prog[at]) != REGEX_FILLER)
                putf(out, "%ld bad filler %ld\n", long(at), u8(prog[at]));
            at++;
            continue;
        }
        const char *node = prog + at;
        int op = regex_op(node);
        // Without a known code the node's length is unknown, so the walk cannot go on.
        if (op >= RX_NODE_COUNT) {
            putf(out, "%ld bad code %ld\n", long(at), op);
            return;
        }
        u32 length = 3 + regex_node_args[op];
        // Four bytes before the text, the text and a closing zero: a three-character literal takes
        // 8.
        if (op == RX_LITERAL) length = 4 + u32(regex_literal_length(node)) + 1;
        if (op == RX_CLASS) length = 3 + 32;
        if (at + length > size) {
            putf(out, "%ld truncated\n", long(at));
            return;
        }
        putf(out, "%ld ", long(at));
        put(out, regex_node_names[op]);
        switch (op) {
        case RX_LITERAL:
            put(out, " ");
            put_quoted(out, node + 4, u32(regex_literal_length(node)));
            if (node[4 + regex_literal_length(node)] != 0) put(out, " unterminated");
            break;
        case RX_CLASS:
            put(out, " ");
            put_class(out, node);
            break;
        case RX_REPEAT: putf(out, " {%ld,%ld}", regex_arg(node, 0), regex_arg(node, 1)); break;
        case RX_GROUPREF: case RX_OPEN: case RX_CLOSE: putf(out, " %ld", regex_arg(node, 0)); break;
        default: break;
        }
        // Displacements count from the node's own start, so 6 at offset 9 prints 15; zero means no
        // next node.
        if (i16 d = regex_displacement(node)) putf(out, " -> %ld", long(at) + d);
        put(out, "\n");
        at += length;
    }
}

void regex_dump(Regex *r, Scalar *out) {
    dump_header(r, out);
    dump_program(r, out);
}
