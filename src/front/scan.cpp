// The scanners of quoted constructs: numbers, strings, <...> reads, here-documents,
// patterns with their check strings, substitutions, transliteration tables and format
// bodies. Each returns the position after the construct and leaves its result in
// token_value.
// Invariants: a body Scalar is NUL-terminated at its length; scanning never reads past
// line_end, and a construct that goes on to later lines reads them into line_buffer.
#include <cstdio>
#include <cstdlib>

#include "front/construct.h"
#include "front/lex_internal.h"
#include "regex/regex.h"

// The characters after a backslash that keep the backslash for the escape pass.
static const char string_keep[] = "\\$@nrtfbeacx0123456789[{]}lLuUE";
// Here \- keeps its backslash, so that body_escapes can tell a literal '-' from the '-' of a
// range.
static const char translit_keep[] = "\\$@nrtfbeacx0123456789-";
static const char pattern_keep[] = "\\.^$@dDwWsSbB+*?|()-nrtfeaxc0123456789[{]}";
// An opening bracket's closing delimiter stands five places further on.
static const char bracket_pairs[] = "([{< )]}> )]}>";

// An opening bracket is found in the first group and gives its partner: '(' stands at 0 and ')' at
// 5. A closing bracket is found at 5 to 8 and gives itself from the repeated group, and a blank
// gives a blank. Any character not in the table closes itself. Zero is kept out because strchr
// would match the terminating NUL, and p[5] would then lie beyond the table.
static int closing_delimiter(int open) {
    const char *p = open ? strchr(bracket_pairs, open) : nullptr;
    return p ? (u8)p[5] : open;
}

// The text is set at once, so the Scalar is NUL-terminated at length 0 even when nothing is ever
// appended; room is only its starting size.
static Scalar *empty_scalar(u32 room) {
    Scalar *s = scalar_new(room);
    scalar_set_text(s, "", 0);
    return s;
}

static Scalar *text_scalar(const char *text, u32 length) {
    Scalar *s = scalar_new(length);
    scalar_set_text(s, text, length);
    return s;
}

static bool is_special_array(const char *name) {
    return !strcmp(name, "ARGV") || !strcmp(name, "ENV") || !strcmp(name, "SIG") ||
           !strcmp(name, "INC");
}

// arg[1] is the one operand slot of an ITEM node. The kind tells which pointer type p.any holds,
// so the two are set together.
static void set_operand(OpNode *node, u16 kind, void *pointer) {
    node->arg[1].kind = kind;
    node->arg[1].p.any = pointer;
}

// ---------------------------------------------------------------------------------------
// Numbers

static char *scan_decimal(char *from, OpNode *node) {
    // The digits are collected without their underscores, because strtod would stop at one:
    // 1_000.5 is converted from "1000.5".
    Scalar *digits = empty_scalar(32);
    char *p = from;
    auto take_digits = [&]() {
        for (; lex_is_digit((u8)*p) || *p == '_'; p++)
            if (*p != '_') scalar_append_text(digits, p, 1);
    };
    take_digits();
    // A '.' followed by another '.' is not a decimal point: 1..5 yields 1 here and leaves ".." for
    // the next token.
    if (*p == '.' && p[1] != '.') {
        scalar_append_text(digits, p++, 1);
        take_digits();
    }
    // An 'e' counts as an exponent only before a digit or a sign, so in "1eq" the number ends at 1
    // and the word stays whole. The test of p[1] is needed because strchr also finds a NUL.
    if ((*p == 'e' || *p == 'E') && p[1] && strchr("+-0123456789", p[1])) {
        scalar_append_text(digits, p++, 1);
        if (*p == '+' || *p == '-') scalar_append_text(digits, p++, 1);
        for (; lex_is_digit((u8)*p); p++) scalar_append_text(digits, p, 1);
    }
    set_operand(node, A_LITERAL, scalar_make_number(strtod(digits->text, nullptr)));
    scalar_free(digits);
    return p;
}

// Expects a '0' at from. "0x1F" gives 31, "017" gives 15 and a lone "0" falls through the octal
// loop with the value 0. "0.5" is handed to scan_decimal from its first digit.
static char *scan_radix_number(char *from, OpNode *node) {
    char *p = from + 1;
    if (*p == '.') return scan_decimal(from, node);
    u32 value = 0;
    if (*p == 'x') {
        for (p++;; p++) {
            int c = (u8)*p, d;
            if (c == '_') continue;
            if (lex_is_digit(c)) d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else break;
            // The value is held in 32 bits, so digits beyond the eighth significant one push the
            // highest bits out.
            value = (value << 4) + (u32)d;
        }
    } else {
        for (;; p++) {
            int c = (u8)*p;
            if (c == '_') continue;
            if (!lex_is_digit(c)) break;
            // The digit is reported but still consumed, so the rest of the number is not scanned
            // as a second token.
            if (c >= '8') report_syntax_error("Illegal octal digit");
            value = (value << 3) + (u32)(c - '0');
        }
    }
    set_operand(node, A_LITERAL, scalar_make_number((double)value));
    return p;
}

// ---------------------------------------------------------------------------------------
// String bodies and their two passes

struct BodyKind {
    u16 kind;          // A_LITERAL, A_DOUBLEQUOTE, A_BACKTICK or A_GLOB
    const char *keep;  // keep-set of the collecting stage; none keeps every backslash
    int mode;          // QUOTE_* bits
    bool dq_family;    // " qq ` qx <...> and here-documents: \1 stays an escape
};

// Pass 1: whether the body interpolates. In substitution replacements (and translation
// lists) \1 is written as $1.
static bool body_interpolates(Scalar *body, const BodyKind &bk) {
    char *b = body->text;
    u32 n = body->length;
    bool replacement_like = (bk.mode & (QUOTE_TRANSLIT | QUOTE_REPLACEMENT)) != 0;
    bool interpolates = false;
    for (u32 i = 0; i < n; i++) {
        if (b[i] == '\\' && i + 1 < n) {
            char d = b[i + 1];
            // A single digit 1 to 9 is a reference to a match group; with a second digit behind
            // it, as in \12, it stays an octal escape. Only replacements and translation lists get
            // here, as the double-quote family is excluded.
            if (!bk.dq_family && d >= '1' && d <= '9' && !(i + 2 < n && lex_is_digit((u8)b[i + 2]))) {
                // Control falls through to the variable test below, which now sees "$1" and marks
                // the body as interpolating.
                b[i] = '$';
            } else {
                // Case escapes act on text known only at run time, so they make a body interpolate
                // even without a variable. The test of d keeps strchr from matching a NUL.
                if (d && strchr("lLuUE", d)) interpolates = true;
                // The escaped character is stepped over, so the '$' of "\$x" does not count as a
                // variable.
                i++;
                continue;
            }
        }
        // A sigil as the last byte is plain text. In replacements and translation lists so is a
        // '$' before ')' or '|', the same exception that body_escapes makes for replacements.
        if ((b[i] == '$' || b[i] == '@') && i + 1 < n &&
            !(b[i] == '$' && replacement_like && (b[i + 1] == ')' || b[i + 1] == '|')))
            interpolates = true;
    }
    return interpolates;
}

// Appends one byte to the body being rewritten, growing it by 256 bytes when room runs low.
static void put_byte(Scalar *body, u32 &w, char c) {
    // Leaves room for this byte and for a NUL after it. body->length is not kept up to date here;
    // body_escapes sets it once all bytes are written.
    if (w + 2 >= body->size) scalar_grow(body, (u32)body->size + 256);
    body->text[w++] = c;
}

// Pass 2: escapes, in place over a copy of the body; variable references are copied as
// they stand (their Symbols made); translation lists get their ranges expanded.
static void body_escapes(Scalar *body, const BodyKind &bk, bool interpolates) {
    u32 n = body->length;
    // Reading goes through a copy because the output can overtake the input: the three bytes "a-z"
    // become 26.
    char *in = copy_string_n(body->text, n);
    bool translit = (bk.mode & QUOTE_TRANSLIT) != 0;
    bool replacement = (bk.mode & QUOTE_REPLACEMENT) != 0;
    const char *keep = bk.keep;
    u32 r = 0, w = 0;
    // Set by the '-' of a range and used up as soon as the byte after it has been written.
    bool range = false;
    char name[TOKEN_TEXT_SIZE];
    while (r < n) {
        char c = in[r];
        if (c == '\\' && r + 1 >= n) {
            // A backslash that ends the body has nothing to escape and stands for itself.
            put_byte(body, w, '\\');
            r++;
        } else if (c == '\\') {
            char d = in[r + 1];
            int k;
            if (d >= '0' && d <= '7') {
                // Up to three octal digits, with k the number of digits used: \101 writes byte 65
                // and moves r on by 4.
                u32 v = read_octal(in + r + 1, 3, &k);
                put_byte(body, w, (char)v);
                r += 1 + (u32)k;
            } else if (d == 'x') {
                u32 v = read_hex(in + r + 2, 2, &k);
                put_byte(body, w, (char)v);
                r += 2 + (u32)k;
            } else if (d == 'c') {
                // \c at the very end reads as the control form of NUL's neighbour, '@'.
                u8 ch = r + 2 < n ? (u8)in[r + 2] : 0;
                // Lower case is folded first so that \ca and \cA both give 'A' ^ 0x40, which is 1.
                if (ch >= 'a' && ch <= 'z') ch = (u8)(ch - 'a' + 'A');
                put_byte(body, w, (char)(ch ^ 0x40));
                r += r + 2 < n ? 3 : 2;
            } else {
                static const char letters[] = "abefnrt";
                // Runs parallel to letters: 'n' stands at index 4 and codes[4] is 10. The two must
                // be changed together.
                static const char codes[] = {7, 8, 27, 12, 10, 13, 9};
                const char *e = d ? strchr(letters, d) : nullptr;
                if (e) {
                    put_byte(body, w, codes[e - letters]);
                } else if (translit && d == '-') {
                    // Written without setting range, so "a\-c" lists the three bytes 'a', '-' and
                    // 'c'.
                    put_byte(body, w, '-');
                } else {
                    // An interpolating body is read again later for its variables, so "\$x $y"
                    // must keep its backslash or $x would become a variable as well. With nothing
                    // to interpolate the backslash goes: "\$x" alone becomes the literal text $x.
                    // Without a keep set every such backslash stays.
                    if (interpolates && d && (!keep || strchr(keep, d))) put_byte(body, w, '\\');
                    put_byte(body, w, d);
                }
                r += 2;
            }
        } else if (translit && c == '-' && r != 0 && r + 1 < n) {
            // Only a '-' between two bytes makes a range; as the first or last byte of the list it
            // falls through and is copied as itself.
            range = true;
            r++;
            continue;
        } else if (!translit && (c == '$' || c == '@') && r + 1 < n &&
                   !(c == '$' && replacement && (in[r + 1] == ')' || in[r + 1] == '|'))) {
            const char *sigil = in + r;
            // For $#name the name follows the '#', so lex_ident is started there. The copy below
            // still begins at the '$' and takes both characters.
            if (in[r + 1] == '#' && r + 2 < n && (lex_is_alpha((u8)in[r + 2]) || in[r + 2] == '_'))
                sigil++;
            // The end of the copied body is the limit, so an unclosed ${ cannot lead the scan past
            // it.
            const char *end = lex_ident(sigil, in + n, name);
            for (const char *p = in + r; p < end; p++) put_byte(body, w, *p);
            r = (u32)(end - in);
            // A '$' name gets its Symbol at once, an '@' name only when it is one of the special
            // arrays. An '@' in ordinary text, as in a mail address, thus leaves no stray Symbol
            // behind.
            if (c == '$' || is_special_array(name)) symbol_lookup(name, SYMBOL_CREATE);
            continue;
        } else {
            put_byte(body, w, c);
            r++;
        }
        // Runs after the byte that follows the '-' has been written by any of the branches above,
        // so the end of a range may itself be an escape, as in "\001-\037".
        if (range) {
            // The two bytes before the output position are a range's ends.
            range = false;
            if (w >= 2) {
                int first = (u8)body->text[w - 2], last = (u8)body->text[w - 1];
                // Both ends are taken back and the whole run written from first to last: "a-e" has
                // put 'a' and 'e' and now becomes abcde. Ends in falling order write nothing.
                w -= 2;
                for (int ch = first; ch <= last; ch++) put_byte(body, w, (char)ch);
            }
        }
    }
    // The NUL written next lies outside length but must still fit in the allocation.
    if (w + 1 >= body->size) scalar_grow(body, w + 1);
    body->text[w] = '\0';
    body->length = (u16)w;
    mem_free(in);
}

// Collects a delimited body starting at the opening delimiter open, across lines when
// needed; the body goes through the passes that its kind asks for. Returns the position
// after the closing delimiter; *kind_out is the final operand kind.
static char *scan_body(char *open, const BodyKind &bk, Scalar **out, u16 *kind_out) {
    // Kept for the runaway-string hint and for the error below, because the line number moves on
    // as the body crosses lines.
    string_start_line = lex_line();
    lex_note_statement_line();
    int close = closing_delimiter(open < line_end ? (u8)*open : 0);
    string_open_char = open < line_end ? *open : '\0';
    string_close_char = (char)close;
    Scalar *body = empty_scalar(80);
    // An opening delimiter missing at the end of the text leaves p at line_end, so nothing outside
    // the valid text is read.
    char *p = open < line_end ? open + 1 : line_end;
    for (;;) {
        const char *stop = scalar_append_until(body, p, line_end, close, bk.keep);
        // Text held whole in the buffer is not read line by line, so the newlines that the body
        // spans are counted here.
        if (!script_stream) {
            for (const char *q = p; q < stop; q++)
                if (*q == '\n') lex_line()++;
        }
        // A stop before line_end is the closing delimiter; otherwise all of the line went into the
        // body and the next one is needed.
        if (stop < line_end) {
            p = const_cast<char *>(stop) + 1;
            break;
        }
        if (!lex_read_line()) {
            // The body is freed before the error because fatal_error can unwind out of this
            // function. The line number goes back to the start, so the message points to where the
            // string began, not to the end of the input.
            scalar_free(body);
            lex_line() = string_start_line;
            fatal_error("EOF in string");
        }
        // Reading a line replaces the buffer's text, so the old p is of no use any more.
        p = line_buffer->text;
    }
    string_end_line = lex_line();
    // Bodies start with room for 80 bytes. When more than 5 bytes would lie idle behind the text
    // and its NUL, the allocation is cut to length + 1.
    if (body->size > body->length + 1 + 5) {
        body->text = static_cast<char *>(mem_realloc(body->text, (size_t)body->length + 1));
        body->size = (u16)(body->length + 1);
    }
    u16 kind = bk.kind;
    if (kind != A_LITERAL) {
        // The order matters: body_interpolates turns the \1 of a replacement into $1, which
        // body_escapes would otherwise read as the octal escape for byte 1. Its result also
        // decides which backslashes survive.
        bool interpolates = body_interpolates(body, bk);
        body_escapes(body, bk, interpolates);
        // A double-quoted string with nothing to interpolate is a constant from here on. Commands
        // and file-name patterns keep their kind, since they must still be carried out.
        if (kind == A_DOUBLEQUOTE && !interpolates) kind = A_LITERAL;
    }
    *out = body;
    *kind_out = kind;
    return p;
}

// A <...> file-name pattern: a generated handle whose value is the pattern string.
static Symbol *glob_symbol(Scalar *pattern) {
    Symbol *sym = symbol_generate();
    if (!symbol_file_handle(sym)) symbol_file_handle(sym) = filehandle_new();
    // The pattern string now belongs to the symbol's value; callers do not free it.
    scalar_take(symbol_value(sym), pattern);
    return sym;
}

// ---------------------------------------------------------------------------------------
// <...> and here-documents

static bool all_ident(const char *s) {
    // An empty text is no name, so it must not pass the loop below as one.
    if (!*s) return false;
    for (; *s; s++)
        if (!lex_is_ident((u8)*s)) return false;
    return true;
}

// Sorts the text by its form: <NAME> becomes a read of that handle, <$name> a read through the
// variable, and anything else, such as <*.c>, a file-name pattern. The text is first copied from
// the current line alone, just to make this choice.
static char *scan_angle(char *from, OpNode *node) {
    // The 8 spare bytes hold the NUL and let "ARGV" be written in place of an empty <>.
    char *text = static_cast<char *>(mem_alloc((size_t)(line_end - from) + 8));
    u32 len;
    const char *stop = copy_until(text, from + 1, line_end, '>', &len);
    if (stop >= line_end) {
        mem_free(text);
        fatal_error("Unterminated <> operator");
    }
    char *after = const_cast<char *>(stop) + 1;
    if (len == 0) strcpy(text, "ARGV");
    if (text[0] == '$' && all_ident(text + 1)) {
        set_operand(node, A_INDREAD, symbol_lookup(text + 1, SYMBOL_CREATE));
    } else if (all_ident(text)) {
        Symbol *sym = symbol_lookup(text, SYMBOL_CREATE);
        FileHandle *&fh = symbol_file_handle(sym);
        if (!fh) fh = filehandle_new();
        if (!strcmp(text, "ARGV")) {
            symbol_add_array(sym);
            // The flags are set each time <> or <ARGV> is scanned, on a handle made at its first
            // use.
            fh->flags |= FH_ARGV | FH_START;
        }
        set_operand(node, A_READ, sym);
    } else {
        BodyKind bk = {A_GLOB, string_keep, QUOTE_TERM, true};
        Scalar *body;
        u16 kind;
        // The copy in text is dropped and the body scanned again from the '<', because a file-name
        // pattern also needs escapes and variables handled.
        after = scan_body(from, bk, &body, &kind);
        set_operand(node, A_GLOB, glob_symbol(body));
    }
    mem_free(text);
    return after;
}

static char *here_document(char *from, OpNode *node) {
    char *p = from + 2;
    Scalar *term = empty_scalar(16);
    // With a stream, each line is compared from its start with "EOF\n". In text held in the buffer
    // the search runs byte by byte, so the terminator becomes "\nEOF\n" and can match only at the
    // start of a line.
    if (!script_stream) scalar_append_text(term, "\n", 1);
    BodyKind bk = {A_DOUBLEQUOTE, string_keep, QUOTE_TERM, true};
    char c = (char)(p < line_end ? *p : 0);
    if (c == '"' || c == '\'' || c == '`') {
        bk.kind = c == '"' ? A_DOUBLEQUOTE : c == '\'' ? A_LITERAL : A_BACKTICK;
        char *start = ++p;
        while (p < line_end && *p != c) p++;
        scalar_append_text(term, start, (u32)(p - start));
        if (p < line_end) p++;
    } else {
        // <<\EOF means the same as <<'EOF': the body is taken as it stands.
        if (c == '\\') {
            bk.kind = A_LITERAL;
            p++;
        }
        char *start = p;
        while (p < line_end && lex_is_alnum((u8)*p)) p++;
        scalar_append_text(term, start, (u32)(p - start));
    }
    scalar_append_text(term, "\n", 1);
    string_start_line = lex_line();
    string_open_char = string_close_char = '<';
    Scalar *body = empty_scalar(80);
    char *after;
    if (script_stream) {
        // The rest of the << line is copied before the first body line is read, since that read
        // overwrites line_buffer.
        Scalar *rest = text_scalar(p, (u32)(line_end - p));
        for (;;) {
            if (!lex_read_line()) {
                scalar_free(rest);
                scalar_free(body);
                scalar_free(term);
                lex_line() = string_start_line;
                fatal_error("EOF in string");
            }
            // The terminator includes its newline, so a longer line such as "EOFX" does not end
            // the body.
            if (line_buffer->length >= term->length &&
                memcmp(line_buffer->text, term->text, term->length) == 0)
                break;
            scalar_append_text(body, line_buffer->text, line_buffer->length);
        }
        // Scanning goes on with the rest of the line that held the <<.
        u32 at = line_buffer->length;
        // The saved rest goes behind the terminator line. Its start is remembered as the offset
        // at, not as a pointer, because appending may move the text.
        scalar_append_text(line_buffer, rest->text, rest->length);
        scalar_free(rest);
        lex_point_at_buffer();
        after = line_buffer->text + at;
    } else {
        // The body starts after the newline of the << line. The search starts on that newline
        // itself, so a terminator on the very next line is found and gives an empty body.
        char *nl = static_cast<char *>(memchr(p, '\n', (size_t)(line_end - p)));
        char *q = nl;
        while (q && q < line_end) {
            if (*q == '\n' && (size_t)(line_end - q) >= term->length &&
                memcmp(q, term->text, term->length) == 0)
                break;
            if (*q == '\n') lex_line()++;
            q++;
        }
        if (!q || q >= line_end) {
            scalar_free(body);
            scalar_free(term);
            lex_line() = string_start_line;
            fatal_error("EOF in string");
        }
        // Copies from after the << line up to and including the newline at q: for "\nab\nEOF\n"
        // with nl at 0, q is 3 and the body is the 3 bytes "ab\n".
        scalar_set_text(body, nl + 1, (u32)(q + 1 - (nl + 1)));
        // The newline before the terminator ends a body line; the terminator's own
        // newline stays in the buffer and is counted when it is scanned.
        lex_line()++;
        // The buffer is rebuilt without the body: the rest of the << line, then the text from the
        // terminator's own newline on. For "\nEOF\n" that newline is at q + 4.
        Scalar *rest = text_scalar(p, (u32)(nl - p));
        char *tail = q + term->length - 1;
        scalar_append_text(rest, tail, (u32)(line_end - tail));
        scalar_take(line_buffer, rest);
        // The buffer's text has been replaced, so the lexer's positions must be set anew before
        // anyone uses them.
        lex_point_at_buffer();
        after = line_buffer->text;
    }
    string_end_line = lex_line();
    scalar_free(term);
    u16 kind = bk.kind;
    // The same two passes as in scan_body, in the same order; <<'EOF' and <<\EOF skip both.
    if (kind != A_LITERAL) {
        bool interpolates = body_interpolates(body, bk);
        body_escapes(body, bk, interpolates);
        if (kind == A_DOUBLEQUOTE && !interpolates) kind = A_LITERAL;
    }
    set_operand(node, kind, body);
    return after;
}

// ---------------------------------------------------------------------------------------
// lex_quoted

static char *quoted_into(OpNode *node, char *from, int mode);

// The node is freed when the construct fails with a fatal error (eval text goes on).
char *lex_quoted(char *from, int mode) {
    OpNode *node = op_alloc(1);
    node->op = OP_ITEM;
    token_value.node = node;
    try {
        return quoted_into(node, from, mode);
    } catch (Unwind &) {
        free_expression(node);
        // Clears the pointer to the freed node, so that whoever catches the error does not find it
        // in token_value.
        token_value.node = nullptr;
        throw;
    }
}

static char *quoted_into(OpNode *node, char *from, int mode) {
    // The defaults suit replacements and translation lists: double-quoted, with \1 standing for a
    // match group. Plain terms adjust them below.
    BodyKind bk = {A_DOUBLEQUOTE, string_keep, mode, false};
    char *open = from;
    if (mode == QUOTE_TERM) {
        char c = *from;
        if (c == '.' || (c >= '1' && c <= '9')) return scan_decimal(from, node);
        if (c == '0') return scan_radix_number(from, node);
        if (c == '<') return from[1] == '<' ? here_document(from, node) : scan_angle(from, node);
        if (c == 'q') {
            // The q forms are reduced to the plain quote they stand for, while open moves on to
            // the real delimiter: qq{a} is read as "a" with '{' as its opening character.
            if (from[1] == 'q') c = '"', open = from + 2;
            else if (from[1] == 'x') c = '`', open = from + 2;
            else c = '\'', open = from + 1;
        }
        if (c == '"') bk.dq_family = true;
        else if (c == '`') bk.kind = A_BACKTICK, bk.dq_family = true;
        else if (c == '\'') bk.kind = A_LITERAL, bk.keep = nullptr;
    } else {
        if (mode & QUOTE_TRANSLIT) bk.keep = translit_keep;
        // Between single quotes every backslash survives the collecting stage, but unlike '...' as
        // a term the body still goes through both passes.
        if (open < line_end && *open == '\'') bk.keep = nullptr;
    }
    Scalar *body;
    u16 kind;
    char *after = scan_body(open, bk, &body, &kind);
    if (kind == A_GLOB) set_operand(node, A_GLOB, glob_symbol(body));
    else set_operand(node, kind, body);
    return after;
}

// ---------------------------------------------------------------------------------------
// Check strings

void pattern_constant_prefix(SearchPattern *pattern, const char *text, u32 length) {
    // A pattern may come here a second time, when a run-time pattern is compiled, so an earlier
    // check string is dropped first.
    scalar_free(pattern->check);
    pattern->check = nullptr;
    pattern->check_length = 0;
    // With alternatives no single prefix must occur in each match, so none is taken. An escaped \|
    // gives up here too, which costs only the shortcut.
    if (memchr(text, '|', length)) return;
    const char *s = text, *end = text + length;
    bool anchored = s < end && *s == '^';
    if (anchored) s++;
    Scalar *prefix = empty_scalar(length + 1);
    // Stays true only if the loop uses up the whole text as plain characters.
    bool whole = true;
    // A check length is 8 bits, so a prefix stops at 255 bytes.
    while (s < end) {
        if (prefix->length >= 255) {
            whole = false;
            break;
        }
        char c = *s;
        const char *next;
        if (c == '\\') {
            // Classes, word boundaries, back references, numeric and case escapes stand for no
            // single known character here, so the prefix ends before them, as it does before a
            // lone backslash at the end.
            if (s + 1 >= end || strchr("wWbB0123456789sSdDlLuUExc", s[1])) {
                whole = false;
                break;
            }
            c = s[1];
            static const char letters[] = "aefnrt";
            static const char codes[] = {7, 27, 12, 10, 13, 9};
            if (const char *e = c ? strchr(letters, c) : nullptr) c = codes[e - letters];
            next = s + 2;
        } else if ((c == '{' && s + 1 < end && lex_is_digit((u8)s[1])) || strchr("$()+.[^|", c) || !c) {
            // A metacharacter ends the prefix. A '{' does so only before a digit, where it is a
            // repeat count; otherwise it is an ordinary character.
            whole = false;
            break;
        } else {
            next = s + 1;
        }
        // A character that may occur zero times cannot be required: "ab*c" gives the prefix "a".
        // In "ab+c" the 'b' must occur once, so it is taken and the '+' then ends the prefix "ab".
        if (next < end && (*next == '*' || *next == '?' || (*next == '{' && next + 1 < end && next[1] == '0'))) {
            whole = false;
            break;
        }
        scalar_append_text(prefix, &c, 1);
        s = next;
    }
    if (prefix->length == 0) {
        scalar_free(prefix);
        return;
    }
    prefix->value.count = 100;
    pattern->check = prefix;
    pattern->check_length = (u8)prefix->length;
    // For "abc" both flags are set, for "^abc" only the first, and for "abc.d" only the second,
    // with the check string "abc".
    if (whole) pattern->flags |= PAT_CONSTANT_IS_ALL;
    if (!anchored) pattern->flags |= PAT_FLOATING_CONSTANT;
}

// A floating check string is searched with the fast search, which needs its table.
static void prepare_check(SearchPattern *pattern) {
    Scalar *check = pattern->check;
    // The flag test keeps a string that already has its table from being compiled again.
    if (check && (pattern->flags & PAT_FLOATING_CONSTANT) && !(check->flags & SCALAR_FAST_SEARCH))
        fast_search_compile(check, (pattern->flags & PAT_IGNORE_CASE) != 0);
}

// Call it after the regex has been compiled; without one it does nothing. It fills in a missing
// check string or replaces a weaker one, and must_string may leave the regex on the way.
void pattern_choose_check(SearchPattern *pattern) {
    Regex *rx = pattern->regex;
    if (!rx) return;
    bool anchored = (rx->anchoring & REGEX_ANCHORED) != 0;
    if (!pattern->check && rx->start_string && (!rx->must_string || anchored)) {
        // An anchored check string would have to be compared without regard to case, so the
        // pattern goes without one.
        if (anchored && (pattern->flags & PAT_IGNORE_CASE)) return;
        if (!anchored) pattern->flags |= PAT_FLOATING_CONSTANT;
        // This is a copy, as start_string stays with the regex; must_string below is moved
        // instead.
        pattern->check = text_scalar(rx->start_string->text, rx->start_string->length);
        pattern->check->value.count = 100;
        prepare_check(pattern);
        return;
    }
    Scalar *must = rx->must_string;
    if (!must) return;
    // When both strings are equal, an anchored prefix makes the second test pointless and
    // must_string is dropped. A floating prefix gives way instead, and must_string takes its place
    // below.
    if (pattern->check && scalar_equal(pattern->check, must)) {
        if (!(pattern->flags & PAT_FLOATING_CONSTANT)) {
            scalar_free(must);
            rx->must_string = nullptr;
            return;
        }
        scalar_free(pattern->check);
        pattern->check = nullptr;
    }
    // An anchored prefix is always kept, a floating one only if it is at least as long as
    // must_string. With the prefix "foo" and a must_string "barbaz", 3 is less than 6 and "barbaz"
    // wins.
    if (pattern->check && (!(pattern->flags & PAT_FLOATING_CONSTANT) ||
                           pattern->check->length >= must->length))
        return;
    scalar_free(pattern->check);
    pattern->check = must;
    // Ownership has moved to the pattern, so the regex must no longer hold the pointer, or the
    // string would have two owners.
    rx->must_string = nullptr;
    pattern->flags |= PAT_FLOATING_CONSTANT;
    prepare_check(pattern);
}

// ---------------------------------------------------------------------------------------
// Patterns

// The position of the first variable of a pattern body, or -1: a $ before anything but
// the end, | and ), or an @ (backslashes pass over the next character).
static i32 first_variable(Scalar *body) {
    const char *b = body->text;
    u32 n = body->length;
    for (u32 i = 0; i < n; i++) {
        if (b[i] == '\\') {
            // Steps over the escaped character: in "a\$b$c" the '$' at 2 is passed over and 4 is
            // returned.
            i++;
        } else if (b[i] == '$' && i + 1 < n && b[i + 1] && b[i + 1] != '|' && b[i + 1] != ')') {
            return (i32)i;
        } else if (b[i] == '@') {
            return (i32)i;
        }
    }
    return -1;
}

// A pattern interpolated at each use: its text is a double-quoted string, and the Symbols
// it names are made now (the arrays only for the special ones).
static void make_runtime(SearchPattern *pattern, Scalar *body, i32 first) {
    // The text is copied, since the callers free body once the pattern is built.
    pattern->runtime = op_item(A_DOUBLEQUOTE, text_scalar(body->text, body->length));
    char name[TOKEN_TEXT_SIZE];
    const char *end = body->text + body->length;
    // The first variable is taken by its known position, and its Symbol is made whichever sigil it
    // has. The loop goes on behind it.
    const char *p = lex_ident(body->text + first, end, name);
    symbol_lookup(name, SYMBOL_CREATE);
    while (p < end) {
        if (*p == '\\') {
            // This may step beyond end after a final backslash; the loop condition covers that.
            p += 2;
        } else if (*p == '$' && p + 1 < end && p[1] != '|') {
            p = lex_ident(p, end, name);
            symbol_lookup(name, SYMBOL_CREATE);
        } else if (*p == '@') {
            p = lex_ident(p, end, name);
            if (is_special_array(name)) symbol_lookup(name, SYMBOL_CREATE);
        } else {
            p++;
        }
    }
}

static void compile_constant(SearchPattern *pattern, Scalar *body) {
    int fold = (pattern->flags & PAT_IGNORE_CASE) != 0;
    pattern->regex = regex_compile(body->text, body->text + body->length, fold);
}

// Reads the modifiers of a match; returns the position after them.
static char *match_modifiers(char *p, SearchPattern *pattern) {
    for (; p < line_end; p++) {
        if (*p == 'i') {
            pattern->flags |= PAT_IGNORE_CASE;
            case_fold_used = true;
        } else if (*p == 'o') {
            pattern->flags |= PAT_COMPILE_ONCE;
        } else if (*p == 'g') {
            pattern->flags |= PAT_GLOBAL;
        } else {
            // Any other character ends the modifiers without a report and is left for the next
            // token.
            break;
        }
    }
    return p;
}

// Patterns end on the line where they start: in text held whole in the buffer, the end
// of that line; otherwise the buffer holds just the line.
static char *pattern_limit(char *from) {
    if (script_stream || eval_depth == 0 || from >= line_end) return line_end;
    char *nl = static_cast<char *>(memchr(from, '\n', (size_t)(line_end - from)));
    return nl ? nl + 1 : line_end;
}

// The rest of lex_match after the body is collected: modifiers, check string, compiling.
static char *match_into(SearchPattern *pattern, Scalar *body, const char *stop, int delim) {
    char *p;
    // The modifiers come first although they stand last in the text, because the case flag decides
    // how everything below is compiled.
    p = match_modifiers(const_cast<char *>(stop) + 1, pattern);
    bool fold = (pattern->flags & PAT_IGNORE_CASE) != 0;
    // With single quotes as delimiters nothing is interpolated, so '$' and '@' stay part of the
    // pattern.
    i32 first = delim == '\'' ? -1 : first_variable(body);
    if (first >= 0) {
        make_runtime(pattern, body, first);
    } else {
        // Taking the prefix changes both the check fields and the flags; this copy lets the folded
        // case below undo all of it.
        SearchPattern before = *pattern;
        pattern_constant_prefix(pattern, body->text, body->length);
        u16 whole = PAT_CONSTANT_IS_ALL | PAT_FLOATING_CONSTANT;
        // An unanchored pattern of plain characters only: its prefix is already the whole pattern,
        // so there is no better check string to choose.
        if ((pattern->flags & whole) == whole) {
            fast_search_compile(pattern->check, fold);
            compile_constant(pattern, body);
        } else {
            if (fold) {
                // A folded anchored prefix would have to be compared without case.
                scalar_free(pattern->check);
                *pattern = before;
            }
            if (pattern->check) fast_search_compile(pattern->check, fold);
            compile_constant(pattern, body);
            // Must follow compile_constant, because it chooses among the strings held in
            // pattern->regex.
            pattern_choose_check(pattern);
        }
    }
    return p;
}

char *lex_match(char *from) {
    char *p = from;
    bool once = false;
    if (*p == 'm') p++;
    else if (*p == '?') once = true;
    else if (*p != '/') fatal_error("panic: scanpat");
    SearchPattern *pattern = pattern_new();
    if (once) pattern->flags |= PAT_ONCE_ONLY;
    int delim = p < line_end ? (u8)*p : 0;
    char *limit = pattern_limit(p);
    Scalar *body = empty_scalar(80);
    const char *stop = p < limit ? scalar_append_until(body, p + 1, limit, delim, pattern_keep) : limit;
    // An unterminated pattern is reported, not fatal: its pieces are freed, no node is left, and
    // scanning resumes at the limit, so later errors can still be found.
    if (stop >= limit) {
        scalar_free(body);
        free_pattern(pattern);
        report_syntax_error("Search pattern not terminated");
        token_value.node = nullptr;
        return limit;
    }
    try {
        p = match_into(pattern, body, stop, delim);
    } catch (Unwind &) {
        // A pattern that fails to compile in eval text must not keep its pieces.
        scalar_free(body);
        free_pattern(pattern);
        throw;
    }
    scalar_free(body);
    token_value.node = op_build_match(OP_MATCH, op_item(A_STAB, underscore_symbol()), pattern);
    return p;
}

// Whether a replacement text reads a match variable ($&, $`, $', $+, $1, ${1}).
static bool reads_match_variable(Scalar *s) {
    const char *b = s->text;
    u32 n = s->length;
    for (u32 i = 0; i + 1 < n; i++) {
        if (b[i] != '$') continue;
        char c = b[i + 1];
        // The test of c is needed because strchr also finds a NUL.
        if (strchr("`'&+", c) && c) return true;
        if (lex_is_digit((u8)c)) return true;
        if (c == '{' && i + 2 < n && lex_is_digit((u8)b[i + 2])) return true;
    }
    return false;
}

// The shared exit for both unterminated halves. It takes over pattern and body, so the caller must
// return its result at once.
static char *subst_failed(SearchPattern *pattern, Scalar *body, const char *message,
                          char *resume) {
    scalar_free(body);
    free_pattern(pattern);
    report_syntax_error(message);
    token_value.node = nullptr;
    return resume;
}

char *lex_subst(char *from) {
    SearchPattern *pattern = pattern_new();
    int open = from < line_end ? (u8)*from : 0;
    int close = closing_delimiter(open);
    char *limit = pattern_limit(from);
    Scalar *body = empty_scalar(80);
    const char *stop = from < limit ? scalar_append_until(body, from + 1, limit, close, pattern_keep)
                                    : limit;
    if (stop >= limit)
        return subst_failed(pattern, body, "Substitution pattern not terminated", limit);
    i32 first = first_variable(body);
    try {
        if (first >= 0) make_runtime(pattern, body, first);
    } catch (Unwind &) {
        scalar_free(body);
        free_pattern(pattern);
        throw;
    }
    // The i modifier has not been seen yet, so the prefix is taken as if case mattered; the
    // modifier loop drops it again where that is wrong.
    if (first < 0) pattern_constant_prefix(pattern, body->text, body->length);

    // In s/a/b/ the middle '/' closes the pattern and also opens the replacement, so scanning
    // restarts on it. In s{a}{b} the replacement has its own opening bracket, one further on.
    char *r = const_cast<char *>(open == close ? stop : stop + 1);
    if (r >= line_end)
        return subst_failed(pattern, body, "Substitution replacement not terminated", line_end);
    char *p;
    try {
        p = lex_quoted(r, QUOTE_REPLACEMENT);
    } catch (Unwind &) {
        scalar_free(body);
        free_pattern(pattern);
        throw;
    }
    OpNode *replacement = token_value.node;
    pattern->replacement = replacement;
    Operand &item = replacement->arg[1];
    // s/a/$x/ gets the flag, s/(a)/$1/ does not. A \1 is caught as well, because lex_quoted has
    // already rewritten it as $1.
    if (item.kind == A_LITERAL || (item.kind == A_DOUBLEQUOTE && !reads_match_variable(item.p.str)))
        pattern->flags |= PAT_CONSTANT_REPLACEMENT;

    for (; p < line_end; p++) {
        if (*p == 'e') {
            OpNode *code = pattern->replacement;
            // The text is to be run as code, so it must not be interpolated as a string first; the
            // variables in it are left to the evaluation.
            if (code->op == OP_ITEM && code->arg[1].kind == A_DOUBLEQUOTE) code->arg[1].kind = A_LITERAL;
            // Each further 'e' wraps the tree in one more evaluation. The flag goes because code
            // may give a new value at each match.
            pattern->replacement = op_build(OP_EVAL, 2, code);
            pattern->flags &= (u16)~PAT_CONSTANT_REPLACEMENT;
        } else if (*p == 'g') {
            pattern->flags |= PAT_GLOBAL;
        } else if (*p == 'i') {
            case_fold_used = true;
            pattern->flags |= PAT_IGNORE_CASE;
            if (!(pattern->flags & PAT_FLOATING_CONSTANT)) {
                // An anchored prefix would have to be compared without case.
                scalar_free(pattern->check);
                pattern->check = nullptr;
                pattern->check_length = 0;
                pattern->flags &= (u16)~PAT_CONSTANT_IS_ALL;
            }
        } else if (*p == 'o') {
            pattern->flags |= PAT_COMPILE_ONCE;
        } else {
            break;
        }
    }
    // The search table depends on case, so it is built only now that all modifiers are known. A
    // floating prefix could therefore survive the i modifier above.
    bool fold = (pattern->flags & PAT_IGNORE_CASE) != 0;
    if (pattern->check && (pattern->flags & PAT_FLOATING_CONSTANT))
        fast_search_compile(pattern->check, fold);
    // A pattern with variables has no final text yet; its regex is not compiled here.
    if (!pattern->runtime) {
        try {
            compile_constant(pattern, body);
        } catch (Unwind &) {
            scalar_free(body);
            free_pattern(pattern);
            throw;
        }
        pattern_choose_check(pattern);
    }
    scalar_free(body);
    token_value.node = op_build_match(OP_SUBST, op_item(A_STAB, underscore_symbol()), pattern);
    return p;
}

// ---------------------------------------------------------------------------------------
// Transliteration

static Scalar *list_text(OpNode *item) {
    // The string is unhooked and the operand marked empty before the node is freed, so that it
    // outlives the node. The caller owns it from then on.
    Scalar *s = item->arg[1].p.str;
    item->arg[1].p.str = nullptr;
    item->arg[1].kind = A_NULL;
    free_expression(item);
    return s;
}

// An entry is the new byte, -1 for a byte that is left alone, or -2 for one to be deleted; the two
// negative values are why entries are wider than a byte. With the lists "abc" and "AB", 'c'
// repeats the last byte and maps to 'B', or to -2 with del.
static void build_table(i16 *table, Scalar *search, Scalar *replacement, bool complement,
                        bool del) {
    const u8 *t = (const u8 *)search->text;
    const u8 *r = (const u8 *)replacement->text;
    u32 tlen = search->length, rlen = replacement->length;
    if (complement) {
        bool listed[256] = {};
        for (u32 i = 0; i < tlen; i++) listed[t[i]] = true;
        u32 j = 0;
        // The bytes not listed take the replacement bytes in order of their code, so the lowest
        // unlisted byte gets the first one. When these run out, the rest are deleted, get the last
        // replacement byte, or map to themselves if there was none.
        for (int c = 0; c < 256; c++) {
            if (listed[c]) table[c] = -1;
            else if (j < rlen) table[c] = r[j++];
            else if (del) table[c] = -2;
            else table[c] = rlen ? r[rlen - 1] : (i16)c;
        }
        return;
    }
    // An empty replacement maps each listed byte to itself. It also keeps r[rlen - 1] below in
    // range, since rlen is then 0 only if the loop has nothing to do or del is set.
    if (!rlen && !del) {
        r = t;
        rlen = tlen;
    }
    for (int c = 0; c < 256; c++) table[c] = -1;
    for (u32 i = 0; i < tlen; i++) {
        if (table[t[i]] != -1) continue;  // the first mapping of a byte stands
        if (i < rlen) table[t[i]] = r[i];
        else table[t[i]] = del ? -2 : r[rlen - 1];
    }
}

char *lex_trans(char *from) {
    OpNode *node = op_lvalue(op_build(OP_TRANS, 2, op_item(A_STAB, underscore_symbol())));
    i16 *table = static_cast<i16 *>(mem_calloc(256, sizeof(i16)));
    node->arg[2].kind = A_NULL;
    // The table hangs on the node from the start, so the failure paths have only the node to free.
    node->arg[2].p.table = reinterpret_cast<u16 *>(table);
    node->arg[2].length = 0;
    auto failed = [&](const char *message) {
        free_expression(node);
        report_syntax_error(message);
        token_value.node = nullptr;
        return line_end;
    };
    if (from >= line_end) return failed("Translation pattern not terminated");
    int open = (u8)*from;
    Scalar *search = nullptr;
    char *p;
    try {
        p = lex_quoted(from, QUOTE_TRANSLIT);
    } catch (Unwind &) {
        free_expression(node);
        throw;
    }
    // The string is taken out before the second lex_quoted call, which overwrites token_value.
    search = list_text(token_value.node);
    // lex_quoted has already passed the closing delimiter. If that also opens the second list, as
    // in tr/a/b/, scanning steps back onto it; with brackets the second list opens at p itself.
    char *r = open == closing_delimiter(open) ? p - 1 : p;
    if (r >= line_end) {
        scalar_free(search);
        return failed("Translation replacement not terminated");
    }
    try {
        p = lex_quoted(r, QUOTE_TRANSLIT | QUOTE_REPLACEMENT);
    } catch (Unwind &) {
        scalar_free(search);
        free_expression(node);
        throw;
    }
    Scalar *replacement = list_text(token_value.node);
    bool complement = false, del = false, squeeze = false;
    for (; p < line_end; p++) {
        if (*p == 'c') complement = true;
        else if (*p == 'd') del = true;
        else if (*p == 's') squeeze = true;
        else break;
    }
    // The length field carries the flags here: 2 for deletion, 1 for squeezing, so "ds" gives 3.
    node->arg[2].length = (u16)((del ? 2 : 0) | (squeeze ? 1 : 0));
    build_table(table, search, replacement, complement, del);
    // The table holds the byte values themselves, so both lists can go.
    scalar_free(search);
    scalar_free(replacement);
    token_value.node = node;
    return p;
}

// ---------------------------------------------------------------------------------------
// Format bodies

// One line of a format body, from the stream or from the text held in the buffer.
struct FormatSource {
    // Both point into line_buffer and hold only until the next line is read. end lies past the
    // newline when the line has one.
    char *text;
    char *end;
};

static bool next_format_line(FormatSource *line) {
    if (script_stream) {
        if (!lex_read_line()) return false;
        line->text = line_buffer->text;
        line->end = line_end;
        return true;
    }
    if (scan_pos >= line_end) return false;
    lex_line()++;
    char *s = scan_pos;
    char *e = line_end;
    // Eval text may hold many lines, so one is cut off behind its newline; otherwise everything up
    // to line_end is one line.
    if (eval_depth) {
        char *nl = static_cast<char *>(memchr(s, '\n', (size_t)(line_end - s)));
        if (nl) e = nl + 1;
    }
    lex_store_debug_line(s, (u32)(e - s));
    line->text = s;
    line->end = e;
    // scan_pos is the cursor between calls when there is no stream, which is why lex_format sets
    // it back to have a line scanned again.
    scan_pos = e;
    return true;
}

static bool is_end_line(const FormatSource &line) {
    if (line.text >= line.end || *line.text != '.') return false;
    // Blanks may follow the '.', but anything else makes this an ordinary picture line.
    const char *p = line.text + 1;
    while (p < line.end && (*p == ' ' || *p == '\t')) p++;
    return p == line.end || *p == '\n';
}

static FormatLine *new_piece(FormatLine ***tail) {
    // Zeroed memory gives the piece a null next, so the list is properly ended after each append.
    // tail stands on the last link, so the pieces of all lines form one list.
    FormatLine *f = static_cast<FormatLine *>(mem_calloc(1, sizeof(FormatLine)));
    **tail = f;
    *tail = &f->next;
    return f;
}

// The literal text before a field, up to a NUL byte (after @* the rest is not printed).
static void set_literal(FormatLine *f, const char *from, const char *to) {
    const char *nul = static_cast<const char *>(memchr(from, '\0', (size_t)(to - from)));
    if (nul) to = nul;
    f->literal = copy_string_n(from, (u32)(to - from));
    f->literal_length = (u16)(to - from);
}

// Cuts a picture line into pieces; returns the first piece that has a field, or none.
static FormatLine *picture_line(char *s, char *end, FormatLine ***tail) {
    FormatLine *first_field = nullptr;
    u8 line_flags = 0;
    for (;;) {
        FormatLine *f = new_piece(tail);
        char *lit = s;
        for (; s < end && *s != '@' && *s != '^'; s++) {
            if (*s != '~') continue;
            *s = ' ';
            // A '~' prints as a blank and sets its flag for the whole line. Of "~~" both are
            // blanked at once, so the second is not met again as a single one.
            line_flags |= FORM_SUPPRESS_BLANK;
            if (s + 1 < end && s[1] == '~') {
                s[1] = ' ';
                line_flags |= FORM_REPEAT;
            }
        }
        set_literal(f, lit, s);
        // A piece of kind 0 closes each picture line. It holds the text after the last field and
        // the flags gathered along the line, which are complete only now.
        if (s >= end) {
            f->kind = 0;
            f->flags = line_flags;
            return first_field;
        }
        if (!first_field) first_field = f;
        char *field = s;
        if (*s++ == '^') f->flags |= FORM_CHOP;
        char c = s < end ? *s : '\0';
        if (c == '*') {
            // The '*' is overwritten with a NUL and s stays on it, so the next piece starts at
            // that NUL and set_literal gives it an empty text.
            f->kind = 4;
            *s = '\0';
        } else if (c == '<' || c == '>' || c == '|') {
            // '<' is a left-aligned field, '>' a right-aligned one and '|' a centred one.
            f->kind = c == '<' ? 1 : c == '>' ? 2 : 3;
            while (s < end && *s == c) s++;
        } else if (c == '#' || (c == '.' && !(s + 1 < end && s[1] == '.'))) {
            f->kind = 5;
            while (s < end && *s == '#') s++;
            // "@##.##" gets 2 decimals and a width of 6, as the sign, the point and all digits
            // count.
            if (s < end && *s == '.') {
                f->flags |= FORM_DECIMAL_POINT;
                for (s++; s < end && *s == '#'; s++) f->decimals++;
            }
        } else {
            // A sign with no field characters behind it is a left-aligned field one column wide.
            f->kind = 1;
        }
        // Dots directly behind a '^' field belong to it and count towards its width: "^<<<..." is
        // 7 wide.
        if ((f->flags & FORM_CHOP) && s < end && *s == '.') {
            f->flags |= FORM_ELLIPSIS;
            while (s < end && *s == '.') s++;
        }
        f->width = (u16)(s - field);
    }
}

// Turns the values line of a picture line with several fields and no commas into a comma
// list: blanks and ';' separate the items, quoted strings and variables stand whole.
static void separate_values(Scalar *out, const char *s, const char *end) {
    while (s < end && (*s == ' ' || *s == '\t')) s++;
    char name[TOKEN_TEXT_SIZE];
    while (s < end) {
        char c = *s;
        if (c == ' ' || c == '\t' || c == '\n' || c == ';') {
            while (s < end && (*s == ' ' || *s == '\t' || *s == '\n' || *s == ';')) s++;
            // A run of separators gives one comma: "$a $b\n" becomes "($a,$b,$$);", where the last
            // separator run has already supplied the comma before "$$".
            scalar_append_text(out, ",", 1);
            continue;
        }
        const char *item = s;
        if (c == '$') {
            s = lex_ident(s, end, name);
        } else if (c == '"' || c == '\'') {
            // A quote behind a backslash does not close the string; an unclosed one runs to the
            // end of the line.
            for (s++; s < end && (*s != c || s[-1] == '\\'); s++) {}
            if (s < end) s++;
        } else {
            report_syntax_error("Please use commas to separate fields");  // once a line
            break;
        }
        scalar_append_text(out, item, (u32)(s - item));
        // Items that touch, as in "$a$b", have no blank to turn into a comma, so it is added here.
        if (s < end && (*s == '$' || *s == '\'' || *s == '"')) scalar_append_text(out, ",", 1);
    }
    // No comma is added after the opening parenthesis, so an empty values line gives "($$);".
    if (out->length && out->text[out->length - 1] != ',' && out->text[out->length - 1] != '(')
        scalar_append_text(out, ",", 1);
    scalar_append_string(out, "$$);");
}

static Scalar *values_text(const char *s, const char *end, int fields) {
    Scalar *out = text_scalar("(", 1);
    out->value.pointer = current_package;
    // One comma anywhere in the line is enough for it to be taken as a written list and copied
    // unchanged; so is the line of a single field, which may be any expression.
    if (fields >= 2 && !memchr(s, ',', (size_t)(end - s))) {
        separate_values(out, s, end);
    } else {
        if (end > s && end[-1] == '\n') end--;
        scalar_append_text(out, s, (u32)(end - s));
        scalar_append_string(out, ",$$);");
    }
    return out;
}

FormatLine *lex_format() {
    FormatLine *head = nullptr, **tail = &head;
    FormatSource line;
    for (;;) {
        if (!next_format_line(&line)) {
            report_syntax_error("Format not terminated");
            scan_pos = line_end;
            return head;
        }
        if (is_end_line(line)) {
            // The '.' line is left unread for the scanner to go on from. On a missing end the
            // lines read so far are returned after the report.
            scan_pos = line.text;
            return head;
        }
        if (*line.text == '#') continue;
        FormatLine *first_field = picture_line(line.text, line.end, &tail);
        if (!first_field) continue;
        int fields = 0;
        // picture_line has just appended these pieces at the end of the list, so counting from
        // first_field to the end covers this line alone. Pieces of kind 0 carry only text.
        for (FormatLine *f = first_field; f; f = f->next) fields += f->kind != 0;
        do {
            if (!next_format_line(&line)) {
                report_syntax_error("Format not terminated");
                scan_pos = line_end;
                return head;
            }
        } while (line.text < line.end && *line.text == '#');
        // A '.' line where values are due is reported, and left in place so that it still ends the
        // format.
        if (line.end - line.text == 2 && line.text[0] == '.' && line.text[1] == '\n') {
            report_syntax_error("Missing values line");
            scan_pos = line.text;
            return head;
        }
        // The values of the whole line hang on its first field, with the line number of the values
        // line, not that of the picture.
        first_field->values_text = values_text(line.text, line.end, fields);
        first_field->line = lex_line();
    }
}
