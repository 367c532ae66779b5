// The lexer's main loop: line reading and the -n/-p/-a/-l/-d wrapping, #! lines, -P line
// directives, punctuation by expectation state, variables, the keyword table and bare
// words. Quoted constructs are scanned by scan.cpp.
// Invariants: line_buffer's text is NUL-terminated at line_end; every position lies in the
// text the lexer is pointed at; the bytes MARKED_PAREN and MARKED_BRACE only ever appear
// where this file wrote them, and it restores them itself.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "driver/line_switches.h"
#include "front/construct.h"
#include "front/lex_internal.h"
#include "host/pipe.h"
#include "platform/platform.h"

// lex_token turns the text at scan_pos into one token per call: the code is returned, its value is
// left in token_value, and expect records what may follow. When the buffer runs out it refills
// line_buffer through read_next_line as long as script_stream is open; words go on through
// scan_word to the keyword table, a quote scanner or bare_word. The state is global, so a
// compilation running inside another has to be bracketed by compile_state_save and
// compile_state_restore. The scanning pointers point into line_buffer's text, so code that
// replaces that text must call lex_point_at_buffer before scanning goes on.
TokenValue token_value;
// Settles characters with two readings: under EXPECT_OPERATOR '/' divides and '<' compares,
// otherwise '/' opens a pattern and '<' a quoted term. Each token leaves the right value for the
// next one, mostly through result().
int expect = EXPECT_TERM;
char *scan_pos;
char *token_start;
// Start of the token before the current one. previous_token_is and lex_warn_unary look back
// through it, so it has to stay in the same buffer as token_start.
char *prev_token_start;
char *line_end;
char token_text[TOKEN_TEXT_SIZE];
// Where the latest named unary operator began, or null. lex_warn_unary compares it with
// prev_token_start to learn whether that operator came immediately before; it is cleared when a
// new line replaces the text it pointed into.
char *unary_start;
// Set by each lex_ident call: non-null when the braces after the sigil hold an expression and not
// a plain name. The '$' and '@' cases then try rewrite_braced.
char *rewrite_position;
// Set by the word format and acted on at the next end of line, where lex_format takes over the
// text that follows.
bool format_pending;
// True until lex_token first runs off the end of the buffer with a stream open. That is the moment
// for the -d, -n and -p text, before a script line has been read.
bool first_line_pending = true;
u16 string_start_line;
u16 string_end_line;
char string_open_char;
char string_close_char;
char *script_path;
// Null when the whole text is already in line_buffer, as for an eval, and after the script has
// ended. lex_token then takes a NUL as the end and returns 0.
HostStream *script_stream;
Scalar *line_buffer;
// The subroutine being compiled, as package'name; "main" until the first sub, "?" for one without
// a name.
Scalar *subroutine_name;
i32 subroutine_line;

// ---------------------------------------------------------------------------------------
// Shared helpers

u16 &lex_line() { return compile_position.line; }

void lex_note_statement_line() {
    if (lex_line() < statement_line) statement_line = lex_line();
}

// Files a copy of the line in the array of the current file's symbol, indexed by line number. The
// line counter must therefore already stand at this line. Nothing is stored while that array does
// not exist; line_switches makes it when a #! line turns the debugger on.
void lex_store_debug_line(const char *text, u32 length) {
    if (!debugger_enabled || !compile_position.file) return;
    Array *lines = symbol_array(compile_position.file);
    if (!lines) return;
    Scalar *copy = scalar_new(length);
    scalar_set_text(copy, text, length);
    array_store(lines, lex_line(), copy);
}

// Needed after each change of line_buffer's text, since storing text may move it. A buffer without
// text gets an empty one first, so that reading *scan_pos finds a NUL.
void lex_point_at_buffer() {
    if (!line_buffer->text) scalar_set_text(line_buffer, "", 0);
    scan_pos = token_start = prev_token_start = line_buffer->text;
    line_end = line_buffer->text + line_buffer->length;
}

bool lex_read_line() {
    if (!script_stream) return false;
    // Counted before the read, so the debugger copy below goes under the right number. A failed
    // read at the end of input advances the counter as well.
    lex_line()++;
    bool got = scalar_read_line(line_buffer, script_stream, 0) != nullptr;
    lex_point_at_buffer();
    // The old position belonged to the text just replaced; left alone it could match a position in
    // the new line by chance.
    unary_start = nullptr;
    if (got) lex_store_debug_line(line_buffer->text, line_buffer->length);
    return got;
}

// Sets the outer compilation aside. The buffer itself is handed over, not copied, so the saved
// pointers stay valid, and the inner compilation gets a fresh one. expect, statement_line and
// compile_position are saved but keep their outer values until someone sets them. Each save needs
// its compile_state_restore.
void compile_state_save(CompileState *saved) {
    saved->buffer = line_buffer;
    saved->stream = script_stream;
    saved->scan_pos = scan_pos;
    saved->token_start = token_start;
    saved->prev_token_start = prev_token_start;
    saved->line_end = line_end;
    saved->unary_start = unary_start;
    saved->expect = expect;
    saved->statement_line = statement_line;
    saved->format_pending = format_pending;
    saved->value = token_value;
    saved->file = compile_position.file;
    saved->line = compile_position.line;
    saved->syntax_errors = syntax_error_count;
    saved->subroutine_line = subroutine_line;
    line_buffer = scalar_new(80);
    scalar_set_text(line_buffer, "", 0);
    script_stream = nullptr;
    unary_start = nullptr;
    format_pending = false;
    // The inner text counts its own errors from zero; the outer count comes back with the restore.
    syntax_error_count = 0;
    lex_point_at_buffer();
}

// Frees the inner buffer, so pointers into it are dead afterwards. The free has to come before
// line_buffer is overwritten. The inner script_stream is merely replaced here, not closed, so it
// must be finished with by then.
void compile_state_restore(const CompileState *saved) {
    scalar_free(line_buffer);
    line_buffer = saved->buffer;
    script_stream = saved->stream;
    scan_pos = saved->scan_pos;
    token_start = saved->token_start;
    prev_token_start = saved->prev_token_start;
    line_end = saved->line_end;
    unary_start = saved->unary_start;
    expect = saved->expect;
    statement_line = saved->statement_line;
    format_pending = saved->format_pending;
    token_value = saved->value;
    compile_position.file = saved->file;
    compile_position.line = saved->line;
    syntax_error_count = saved->syntax_errors;
    subroutine_line = saved->subroutine_line;
}

void compile_state_reset() {
    if (!line_buffer) line_buffer = scalar_new(80);
    scalar_set_text(line_buffer, "", 0);
    script_stream = nullptr;
    lex_point_at_buffer();
    unary_start = nullptr;
    rewrite_position = nullptr;
    expect = EXPECT_STATEMENT;
    statement_line = NO_LINE;
    format_pending = false;
    first_line_pending = false;
    syntax_error_count = 0;
    subroutine_line = 0;
    pattern_mode = "";
    compile_position.line = 1;
}

// The byte at p, or 0 at and past the end of the text.
static inline u8 at(const char *p) { return p < line_end ? (u8)*p : 0; }

static char *skip_spaces(char *s) {
    while (s < line_end && lex_is_space((u8)*s)) s++;
    // May be line_end itself, which is why callers look at the result through at().
    return s;
}

// Copies n bytes of a name into out, cut to what token_text holds.
static void copy_name(char *out, const char *from, size_t n) {
    n = std::min(n, (size_t)TOKEN_TEXT_SIZE - 1);
    memcpy(out, from, n);
    out[n] = '\0';
}

// ---------------------------------------------------------------------------------------
// Identifiers

const char *lex_ident(const char *from, const char *limit, char *out) {
    // from points at the sigil, so the name starts one byte later. The name goes to out without
    // its braces, and the return value is where scanning continues.
    const char *s = from + 1;
    rewrite_position = nullptr;
    const char *start = s;
    // A name starting with a digit is digits throughout: "$12ab" gives "12" and scanning goes on
    // at "ab". Otherwise identifier characters are taken and trailing quotes given back, so the
    // closing quote in '$name' is not swallowed; one character is always kept.
    if (s < limit && lex_is_digit((u8)*s)) {
        while (s < limit && lex_is_digit((u8)*s)) s++;
    } else {
        while (s < limit && lex_is_ident((u8)*s)) s++;
        while (s - start > 1 && s[-1] == '\'') s--;
    }
    if (s > start) {
        copy_name(out, start, (size_t)(s - start));
    } else if (s < limit && *s == '{') {
        // A braced name: the name is the leading run of identifier characters; anything
        // else inside marks the braces as holding an expression.
        s++;
        // Goes on counting past the size of out while the extra characters are dropped; the final
        // NUL is placed with the smaller of the two.
        size_t copied = 0;
        // Starts at 1 for the brace already passed; the loop runs to its partner, so nested braces
        // inside an expression do not end it early.
        int depth = 1;
        bool met = false;
        while (s < limit && depth > 0) {
            bool ident = lex_is_ident((u8)*s);
            if (!met && (copied == 0 || ident)) {
                // The first character is always part of the name.
                if (copied < TOKEN_TEXT_SIZE - 1) out[copied] = *s;
                copied++;
                if (ident) {
                    s++;
                    continue;
                }
            }
            if (!met) {
                // The name is over. From here on characters are stepped over just to find the
                // closing brace.
                met = true;
                rewrite_position = const_cast<char *>(s);
            }
            if (*s == '{') {
                depth++;
            } else if (*s == '}') {
                depth--;
                // If the byte that ended the name is the closing brace itself, the braces held a
                // plain name. "${foo}" stores "foo", marks the position at '}' and clears it here;
                // "${$x}" marks it at the inner '$', so it stays set.
                if (depth == 0 && rewrite_position == s) rewrite_position = nullptr;
            }
            s++;
        }
        // Unbalanced braces are no expression to rewrite.
        if (depth > 0) rewrite_position = nullptr;
        out[std::min(copied, (size_t)TOKEN_TEXT_SIZE - 1)] = '\0';
    } else if (s < limit) {
        out[0] = *s++;  // a punctuation variable (a NUL byte gives the empty name)
        out[1] = '\0';
    } else {
        out[0] = '\0';
    }
    // A caret name becomes the control character it stands for: "$^W" first gives "^", then 'W'
    // (0x57) ^ 0x40 = 0x17. The test of *s before strchr matters because strchr also finds the
    // terminating NUL.
    if (out[0] == '^' && out[1] == '\0' && s < limit &&
        (lex_is_upper((u8)*s) || (*s && strchr("[\\]^_?", *s)))) {
        out[0] = (char)(*s ^ 0x40);
        s++;
    }
    return s;
}

// ${...} and @{...} holding an expression are rewritten in place to (${...}) form: the
// closing brace becomes ')', the '{' the sigil and the sigil '('. The caller rescans.
static bool rewrite_braced(char *sigil, char *after) {
    // Three bytes are the least that can be rewritten. "${$x}" becomes "($$x)", the same length,
    // so line_end and other positions stay valid. On false nothing was changed and the caller goes
    // on with the name in token_text.
    if (after <= sigil + 2 || after[-1] != '}' || sigil[1] != '{') return false;
    after[-1] = ')';
    sigil[1] = sigil[0];
    sigil[0] = '(';
    return true;
}

// ---------------------------------------------------------------------------------------
// The keyword table

enum KeywordKind : u8 {
    KW_PLAIN,      // the token with the value below
    KW_UNARY,      // named unary operator
    KW_LIST,       // list operator
    KW_PRINT,      // print, printf: the comma check, then a list operator
    KW_SORT,
    KW_FOR,
    KW_DO,
    KW_FORMAT,
    KW_SUB,
    KW_WANTARRAY,
    KW_LINE_NUMBER,
    KW_FILE_NAME,
    KW_END,
    KW_MATCH,      // m
    KW_SUBST,      // s
    KW_TRANS,      // tr, y
    KW_QUOTE,      // q, qq, qx
};

// What token_value.number gets for a KW_PLAIN word: the operation, the current line, or 0. The
// other kinds set their value in their own branch of keyword_token.
enum ValueKind : u8 { V_NONE, V_OP, V_LINE };

// Bits that may be combined. KF_TERM matters for KW_PLAIN words alone, and KF_ENV and
// KF_CREATE_ALL are looked at in the KW_UNARY branch; the other kinds choose what to expect
// themselves.
enum : u8 {
    KF_TERM = 0x01,        // expect a term after it (else an operator)
    KF_LOWER_LINE = 0x02,  // the token belongs to the statement's line
    KF_ENV = 0x04,         // chdir: %ENV must exist
    KF_CREATE_ALL = 0x08,  // eval, require, format: every special symbol is made
    KF_STUDY = 0x10,
    KF_VEC = 0x20,
    KF_Y = 0x40,           // y: a failed scan still returns its token
};

// One reserved word. kind picks the branch of keyword_token, and token, op, value and flags are
// what that branch works from.
struct Keyword {
    const char *word;
    int token;
    // 0 for words whose token alone tells the parser what they are.
    u16 op;
    KeywordKind kind;
    ValueKind value;
    u8 flags;
};

// T_NAMED_UNARY here is replaced by T_OP_OPTARG in keyword_token when a '(' follows the word.
#define UNARY(w, op) {w, T_NAMED_UNARY, OP_##op, KW_UNARY, V_OP, KF_TERM}
#define LISTOP(w, op) {w, T_LIST_OPERATOR, OP_##op, KW_LIST, V_OP, KF_TERM | KF_LOWER_LINE}
// After these an operator is expected, so the '/' in "time / 2" divides. OPTERM words expect a
// term, so a '/' after "eq" opens a pattern. Choosing the wrong macro for a new word changes how
// the text behind it is read.
#define OPER(w, tok, op) {w, tok, OP_##op, KW_PLAIN, V_OP, 0}
#define OPTERM(w, tok, op) {w, tok, OP_##op, KW_PLAIN, V_OP, KF_TERM}
#define OWN(w, tok, value) {w, tok, 0, KW_PLAIN, value, KF_TERM}
#define SPECIAL(w, tok, kind) {w, tok, 0, kind, V_NONE, 0}

// Sorted by byte value, so that a binary search finds a word.
static constexpr Keyword keywords[] = {
    OPTERM("EQ", T_EQUALITY, SEQ), OPTERM("GE", T_COMPARE, SGE), OPTERM("GT", T_COMPARE, SGT),
    OPTERM("LE", T_COMPARE, SLE), OPTERM("LT", T_COMPARE, SLT), OPTERM("NE", T_EQUALITY, SNE),
    SPECIAL("__END__", 0, KW_END), SPECIAL("__FILE__", T_TERM, KW_FILE_NAME),
    SPECIAL("__LINE__", T_TERM, KW_LINE_NUMBER),
    OPER("accept", T_IO_HH, ACCEPT), UNARY("alarm", ALARM), OPER("atan2", T_OP_VL, ATAN2),
    OPER("bind", T_IO_HL, BIND), OPER("binmode", T_IO_H, BINMODE),
    UNARY("caller", CALLER), {"chdir", T_NAMED_UNARY, OP_CHDIR, KW_UNARY, V_OP, KF_TERM | KF_ENV},
    LISTOP("chmod", CHMOD), OPTERM("chop", T_MODIFY_OP, CHOP), LISTOP("chown", CHOWN),
    UNARY("chroot", CHROOT), OPER("close", T_IO_H, CLOSE), OPER("closedir", T_IO_H, CLOSEDIR),
    OPTERM("cmp", T_EQUALITY, SCMP), OPER("connect", T_IO_HL, CONNECT),
    OWN("continue", T_CONTINUE, V_NONE), UNARY("cos", COS), OPER("crypt", T_OP_VL, CRYPT),
    OPTERM("dbmclose", T_OP_HASH, DBMCLOSE), OPER("dbmopen", T_OP_HASH_VL, DBMOPEN),
    OPTERM("defined", T_MODIFY_OP, DEFINED), OWN("delete", T_DELETE, V_NONE),
    LISTOP("die", DIE), SPECIAL("do", T_DO, KW_DO), OPER("dump", T_LOOPCTL, DUMP),
    OPTERM("each", T_OP_HASH, EACH), OWN("else", T_ELSE, V_NONE), OWN("elsif", T_ELSIF, V_LINE),
    OPER("endgrent", T_OP_NOARGS, EGRENT), OPER("endhostent", T_OP_NOARGS, EHOSTENT),
    OPER("endnetent", T_OP_NOARGS, ENETENT), OPER("endprotoent", T_OP_NOARGS, EPROTOENT),
    OPER("endpwent", T_OP_NOARGS, EPWENT), OPER("endservent", T_OP_NOARGS, ESERVENT),
    OPER("eof", T_IO_H, EOF), OPTERM("eq", T_EQUALITY, SEQ),
    {"eval", T_NAMED_UNARY, OP_EVAL, KW_UNARY, V_OP, KF_TERM | KF_CREATE_ALL},
    LISTOP("exec", EXEC), UNARY("exit", EXIT), UNARY("exp", EXP),
    OPER("fcntl", T_IO_HVL, FCNTL), OPER("fileno", T_IO_H, FILENO), OPER("flock", T_IO_HL, FLOCK),
    SPECIAL("for", T_FOR, KW_FOR), SPECIAL("foreach", T_FOR, KW_FOR),
    OPER("fork", T_OP_NOARGS, FORK), SPECIAL("format", T_FORMAT, KW_FORMAT),
    OPTERM("ge", T_COMPARE, SGE), OPER("getc", T_IO_H, GETC),
    OPER("getgrent", T_OP_NOARGS, GGRENT), OPER("getgrgid", T_OP_OPTARG, GGRGID),
    OPER("getgrnam", T_OP_OPTARG, GGRNAM), OPER("gethostbyaddr", T_OP_VL, GHBYADDR),
    UNARY("gethostbyname", GHBYNAME), OPER("gethostent", T_OP_NOARGS, GHOSTENT),
    OPER("getlogin", T_OP_NOARGS, GETLOGIN), OPER("getnetbyaddr", T_OP_VL, GNBYADDR),
    UNARY("getnetbyname", GNBYNAME), OPER("getnetent", T_OP_NOARGS, GNETENT),
    OPER("getpeername", T_IO_H, GETPEERNAME), UNARY("getpgrp", GETPGRP),
    OPER("getppid", T_OP_NOARGS, GETPPID), OPER("getpriority", T_OP_VL, GETPRIORITY),
    UNARY("getprotobyname", GPBYNAME), OPER("getprotobynumber", T_OP_OPTARG, GPBYNUMBER),
    OPER("getprotoent", T_OP_NOARGS, GPROTOENT), OPER("getpwent", T_OP_NOARGS, GPWENT),
    OPER("getpwnam", T_OP_OPTARG, GPWNAM), OPER("getpwuid", T_OP_OPTARG, GPWUID),
    OPER("getservbyname", T_OP_VL, GSBYNAME), OPER("getservbyport", T_OP_VL, GSBYPORT),
    OPER("getservent", T_OP_NOARGS, GSERVENT), OPER("getsockname", T_IO_H, GETSOCKNAME),
    OPER("getsockopt", T_IO_HVL, GSOCKOPT), UNARY("gmtime", GMTIME),
    OPER("goto", T_LOOPCTL, GOTO), OPER("grep", T_OP_V_LIST, GREP),
    OPTERM("gt", T_COMPARE, SGT), UNARY("hex", HEX),
    OWN("if", T_IF, V_LINE), OPER("index", T_OP_VV, INDEX), UNARY("int", INT),
    OPER("ioctl", T_IO_HVL, SYSIOCTL), OPER("join", T_OP_V_LIST, JOIN),
    OPTERM("keys", T_OP_HASH, KEYS), LISTOP("kill", KILL),
    OPER("last", T_LOOPCTL, LAST), OPTERM("le", T_COMPARE, SLE), UNARY("length", LENGTH),
    OPER("link", T_OP_VL, LINK), OPER("listen", T_IO_HL, LISTEN), OWN("local", T_LOCAL, V_NONE),
    UNARY("localtime", LOCALTIME), UNARY("log", LOG), OPER("lstat", T_IO_H, LSTAT),
    OPTERM("lt", T_COMPARE, SLT),
    SPECIAL("m", T_MATCHPAT, KW_MATCH), OPER("mkdir", T_OP_VL, MKDIR),
    OPER("msgctl", T_OP_VVL, MSGCTL), OPER("msgget", T_OP_VL, MSGGET),
    OPER("msgrcv", T_OP_VVVVL, MSGRCV), OPER("msgsnd", T_OP_VVL, MSGSND),
    OPTERM("ne", T_EQUALITY, SNE), OPER("next", T_LOOPCTL, NEXT),
    UNARY("oct", OCT), OWN("open", T_OPEN, V_NONE), OPER("opendir", T_IO_HL, OPENDIR),
    UNARY("ord", ORD),
    OPER("pack", T_OP_V_LIST, PACK), OWN("package", T_PACKAGE, V_NONE),
    OPER("pipe", T_IO_HH, PIPE), OWN("pop", T_POP, V_NONE),
    {"print", T_LIST_OPERATOR, OP_PRINT, KW_PRINT, V_OP, KF_TERM | KF_LOWER_LINE},
    {"printf", T_LIST_OPERATOR, OP_PRINTF, KW_PRINT, V_OP, KF_TERM | KF_LOWER_LINE},
    OPTERM("push", T_PUSH, PUSH),
    SPECIAL("q", T_TERM, KW_QUOTE), SPECIAL("qq", T_TERM, KW_QUOTE),
    SPECIAL("qx", T_TERM, KW_QUOTE),
    UNARY("rand", RAND), OPER("read", T_IO_HVL, READ), OPER("readdir", T_IO_H, READDIR),
    UNARY("readlink", READLINK), OPER("recv", T_IO_HVVL, RECV), OPER("redo", T_LOOPCTL, REDO),
    OPER("rename", T_OP_VL, RENAME),
    {"require", T_NAMED_UNARY, OP_REQUIRE, KW_UNARY, V_OP, KF_TERM | KF_CREATE_ALL},
    UNARY("reset", RESET), LISTOP("return", RETURN), LISTOP("reverse", REVERSE),
    OPER("rewinddir", T_IO_H, REWINDDIR), OPER("rindex", T_OP_VV, RINDEX), UNARY("rmdir", RMDIR),
    SPECIAL("s", T_SUBSTITUTION, KW_SUBST), UNARY("scalar", SCALAR),
    OPER("seek", T_IO_HVL, SEEK), OPER("seekdir", T_IO_HL, SEEKDIR),
    OWN("select", T_SELECT, V_NONE), OPER("semctl", T_OP_VVVL, SEMCTL),
    OPER("semget", T_OP_VVL, SEMGET), OPER("semop", T_OP_VL, SEMOP),
    OPER("send", T_IO_HVL, SEND), OPER("setgrent", T_OP_NOARGS, SGRENT),
    OPER("sethostent", T_OP_OPTARG, SHOSTENT), OPER("setnetent", T_OP_OPTARG, SNETENT),
    OPER("setpgrp", T_OP_VL, SETPGRP), OPER("setpriority", T_OP_VVL, SETPRIORITY),
    OPER("setprotoent", T_OP_OPTARG, SPROTOENT), OPER("setpwent", T_OP_NOARGS, SPWENT),
    OPER("setservent", T_OP_OPTARG, SSERVENT), OPER("setsockopt", T_IO_HVVL, SSOCKOPT),
    {"shift", T_SHIFT, 0, KW_PLAIN, V_NONE, KF_LOWER_LINE},
    OPER("shmctl", T_OP_VVL, SHMCTL), OPER("shmget", T_OP_VVL, SHMGET),
    OPER("shmread", T_OP_VVVL, SHMREAD), OPER("shmwrite", T_OP_VVVL, SHMWRITE),
    OPER("shutdown", T_IO_HL, SHUTDOWN), UNARY("sin", SIN), UNARY("sleep", SLEEP),
    OPER("socket", T_IO_HVVL, SOCKET), OPER("socketpair", T_IO_HHVVL, SOCKPAIR),
    {"sort", T_LIST_OPERATOR, OP_SORT, KW_SORT, V_OP, KF_TERM | KF_LOWER_LINE},
    OPTERM("splice", T_PUSH, SPLICE),
    {"split", T_SPLIT, 0, KW_PLAIN, V_NONE, KF_LOWER_LINE},
    OPER("sprintf", T_SPRINTF, SPRINTF), UNARY("sqrt", SQRT), UNARY("srand", SRAND),
    OPER("stat", T_IO_H, STAT),
    {"study", T_MODIFY_OP, OP_STUDY, KW_PLAIN, V_OP, KF_TERM | KF_STUDY},
    SPECIAL("sub", T_SUB, KW_SUB), OPER("substr", T_OP_VV, SUBSTR),
    OPER("symlink", T_OP_VL, SYMLINK), LISTOP("syscall", SYSCALL),
    OPER("sysread", T_IO_HVL, SYSREAD), LISTOP("system", SYSTEM),
    OPER("syswrite", T_IO_HVL, SYSWRITE),
    OPER("tell", T_IO_H, TELL), OPER("telldir", T_IO_H, TELLDIR),
    OPER("time", T_OP_NOARGS, TIME), OPER("times", T_OP_NOARGS, TIMES),
    SPECIAL("tr", T_TRANSLITERATION, KW_TRANS), OPER("truncate", T_IO_HL, TRUNCATE),
    UNARY("umask", UMASK), OPTERM("undef", T_MODIFY_OP, UNDEF), OWN("unless", T_UNLESS, V_LINE),
    LISTOP("unlink", UNLINK), OPER("unpack", T_OP_VL, UNPACK),
    OPTERM("unshift", T_PUSH, UNSHIFT), OWN("until", T_UNTIL, V_LINE),
    OWN("using", T_USING, V_NONE), LISTOP("utime", UTIME),
    OPTERM("values", T_OP_HASH, VALUES),
    {"vec", T_OP_VVL, OP_VEC, KW_PLAIN, V_OP, KF_VEC},
    OPER("wait", T_OP_NOARGS, WAIT), OPER("waitpid", T_OP_VL, WAITPID),
    SPECIAL("wantarray", T_TERM, KW_WANTARRAY), LISTOP("warn", WARN),
    OWN("while", T_WHILE, V_LINE), OPER("write", T_IO_H, WRITE),
    {"y", T_TRANSLITERATION, 0, KW_TRANS, V_NONE, KF_Y},
};

#undef UNARY
#undef LISTOP
#undef OPER
#undef OPTERM
#undef OWN
#undef SPECIAL

// Runs at compile time and demands strictly rising order. A duplicate fails too: both words end
// together and 0 >= 0. A word that begins another sorts first, as "s" before "scalar". Bytes are
// compared unsigned, the order strcmp uses in find_keyword.
static constexpr bool keywords_sorted() {
    for (size_t i = 1; i < sizeof keywords / sizeof keywords[0]; i++) {
        const char *a = keywords[i - 1].word, *b = keywords[i].word;
        while (*a && *a == *b) a++, b++;
        if ((u8)*a >= (u8)*b) return false;
    }
    return true;
}
static_assert(keywords_sorted(), "the keyword table must stay sorted");

// lower_bound gives the first entry not less than word, which for an unknown word is just a
// neighbour: "prin" lands on "print". The equality test turns such cases into null.
static const Keyword *find_keyword(const char *word) {
    const Keyword *begin = keywords, *end = keywords + sizeof keywords / sizeof keywords[0];
    const Keyword *k = std::lower_bound(begin, end, word, [](const Keyword &entry, const char *w) {
        return strcmp(entry.word, w) < 0;
    });
    return k != end && strcmp(k->word, word) == 0 ? k : nullptr;
}

// ---------------------------------------------------------------------------------------
// Messages and the checks of print, printf and sort

void lex_warn_unary() {
    // Speaks up when the previous token was a named unary operator and the caller met a character
    // that could start a term or be an operator. In "sin-1" the word sin set unary_start, and at
    // '-' prev_token_start has the same value.
    if (!unary_start || prev_token_start != unary_start) return;
    const char *p = unary_start;
    while (p < line_end && lex_is_space((u8)*p)) p++;
    // The operator's own name: "sin-1" warns about sin, not about the text after it.
    const char *q = p;
    while (q < line_end && lex_is_alnum((u8)*q)) q++;
    char *name = copy_string_n(p, (u32)(q - p));
    warn_message("Warning: Use of \"%s\" without parens is ambiguous", name);
    mem_free(name);
}

// s is the text right after word. Two separate checks: a warning for "print (...)" followed by
// more of the expression, and a fatal error for a bare word followed by a comma, as in "print
// STDERR, 1". what names the thing that may not have the comma.
void lex_check_comma(const char *s, const char *word, const char *what) {
    if (warnings_enabled && at(s) == ' ' && at(s + 1) == '(') {
        const char *w = static_cast<const char *>(memchr(s, ')', (size_t)(line_end - s)));
        if (w) {
            for (w++; w < line_end && lex_is_space((u8)*w); w++) {}
        }
        // "print (1)+2" warns because '+' follows the ')', while "print (1);" does not. A ')'
        // missing from the line, or with nothing after it, warns too. The last test is there
        // because strchr would accept a NUL.
        if (!w || w >= line_end || !strchr(";|}", *w) || !*w)
            warn_message("%s (...) interpreted as function", word);
    }
    while (s < line_end && lex_is_space((u8)*s)) s++;
    // One paren is passed over, so "print(STDERR, 1)" is caught like the form without parens.
    if (at(s) == '(') s++;
    while (s < line_end && lex_is_space((u8)*s)) s++;
    if (!lex_is_alpha(at(s))) return;  // so print __LINE__, ... is fine
    const char *w = s;
    while (s < line_end && lex_is_alnum((u8)*s)) s++;
    const char *w_end = s;
    while (s < line_end && lex_is_space((u8)*s)) s++;
    if (at(s) != ',') return;
    char name[TOKEN_TEXT_SIZE];
    copy_name(name, w, (size_t)(w_end - w));
    // Functions without arguments may stand first in the list.
    if (find_substring("tell eof times getlogin wait length shift umask getppid \t      cos exp "
                       "int log rand sin sqrt ord wantarray",
                       name))
        return;
    fatal_error("No comma allowed after %s", what);
}

// Whether the token before the current one, after any spaces, begins with word.
static bool previous_token_is(const char *word) {
    const char *p = prev_token_start;
    // After a new line is read both positions are the start of the buffer, which means there is no
    // previous token to look at.
    if (!p || p >= token_start) return false;
    while (p < token_start && lex_is_space((u8)*p)) p++;
    size_t n = strlen(word);
    // Just the beginning is compared, so a previous "printf" answers to "print" as well.
    return (size_t)(line_end - p) >= n && memcmp(p, word, n) == 0;
}

// ---------------------------------------------------------------------------------------
// Lines: wrapping, #! lines, line directives, end of input

// Whether the -d, -n or -p text has been put in front of the script (it is, once).
static bool first_line_wrapped;
bool line_end_chop_pending;

// The -d, -n and -p text put in front of the script; false when there is none.
static bool wrap_first_line() {
    if (!loop_mode && !print_loop_mode && !debugger_enabled) return false;
    first_line_wrapped = true;
    scalar_set_text(line_buffer, "", 0);
    if (debugger_enabled) {
        // The environment can supply its own debugger start-up text in place of the default
        // require; the ';' added below ends either one.
        const char *text = getenv("WICKDB");
        scalar_append_string(line_buffer, text ? text : "require 'wickdb.wk'");
        scalar_append_text(line_buffer, ";", 1);
    }
    if (loop_mode || print_loop_mode) {
        // Leaves a brace open that end_of_input closes. With loop_mode, line_end_mode and
        // autosplit_mode the buffer reads: line: while (<>) {chop;@F=split(' ');
        scalar_append_string(line_buffer, "line: while (<>) {");
        if (line_end_mode) {
            scalar_append_string(line_buffer, "chop;");
            line_end_chop_pending = true;
        }
        if (autosplit_mode) scalar_append_string(line_buffer, "@F=split(' ');");
    }
    lex_point_at_buffer();
    return true;
}

// A first line #! naming another interpreter runs that interpreter on the same arguments,
// when this program's own name says it is wick.
static void run_foreign_interpreter(const char *line) {
    // Returning means that this program goes on with the script itself. Otherwise the function
    // does not come back: execv replaces the process or fatal_error ends the attempt.
    if (find_substring(line, "wick")) return;
    if (!program_argv || !program_argv[0] || !find_substring(program_argv[0], "wick")) return;
    const char *p = line + 2;
    if (*p == ' ') p++;
    const char *q = p;
    while (q < line_end && *q && !lex_is_space((u8)*q)) q++;
    char *program = copy_string_n(p, (u32)(q - p));
    while (q < line_end && *q && lex_is_space((u8)*q) && *q != '\n') q++;
    // The first word after the interpreter becomes a single argument; text after that word is not
    // passed on.
    const char *r = q;
    while (r < line_end && *r && !lex_is_space((u8)*r)) r++;
    // Room for the interpreter, its optional argument, the program_argc - 1 original arguments and
    // the closing null, with one slot to spare: for program_argc 2 that is 4 used of 5. The slots
    // past n must stay null, because execv finds the end of the list by it.
    char **argv = static_cast<char **>(mem_calloc((size_t)program_argc + 3, sizeof(char *)));
    int n = 0;
    argv[n++] = program;
    if (r > q) argv[n++] = copy_string_n(q, (u32)(r - q));
    for (int i = 1; i < program_argc; i++) argv[n++] = program_argv[i];
    // Output still sitting in buffers would be lost when execv replaces the process.
    stream_flush(nullptr);
    execv(program, argv);
    fatal_error("Can't exec %s", program);
}

// The switches of a #! first line that names wick. The line itself is a comment; when
// its switches ask for the -d, -n or -p text and the command line did not, that text
// replaces the line (true: scanning goes on in it).
static bool line_switches(const char *line) {
    // Remembered so that the branch below runs when it was this line, not the command line, that
    // turned the debugger on.
    bool debugging = debugger_enabled;
    process_line_switches(line);
    // This line was read before the debugger was on, so lex_read_line did not store it. The array
    // has to be made first, or the store would do nothing.
    if (debugger_enabled && !debugging && compile_position.file) {
        symbol_add_array(compile_position.file);
        symbol_add_hash(compile_position.file);
        lex_store_debug_line(line_buffer->text, line_buffer->length);
    }
    // first_line_wrapped prevents a second loop when the command line already asked for one. On
    // true the buffer holds the new text and the scanning pointers are set to it.
    return !first_line_wrapped && wrap_first_line();
}

// Reads the next line for the main loop: -x skipping, the debugger copy, and the first
// line's #! or leading ':' handling. False at end of input.
static bool read_next_line() {
    if (!lex_read_line()) return false;
    // Skips lines until one that begins with '#', which is then treated as the script's first.
    while (extract_mode) {
        if (line_buffer->text[0] == '#') {
            extract_mode = false;
            break;
        }
        lex_line()--;
        if (!lex_read_line()) return false;
    }
    char *s = line_buffer->text;
    // Only the first line of the script itself qualifies; a text compiled while eval_depth is set
    // has its first line scanned as it stands.
    if (lex_line() == 1 && eval_depth == 0) {
        if (s[0] == '#' && s[1] == '!') {
            run_foreign_interpreter(s);
            // line_switches has replaced the buffer and set scan_pos; s points into the old text
            // and must not be stored.
            if (line_switches(s)) return true;
        } else {
            s = skip_spaces(s);
            if (at(s) == ':') s++;
        }
    }
    scan_pos = s;
    return true;
}

// Standard input is left open (only its end-of-file state is cleared); the -P
// preprocessor's pipe is closed and its process waited for.
static void close_script_stream() {
    HostStream *s = script_stream;
    if (!s) return;
    script_stream = nullptr;
    if (s == host_stdin) {
        stream_clear_error(s);
        return;
    }
    if (s->is_pipe) pipe_close(s);  // the -P preprocessor: waits for its commands
    else stream_close(s);
}

// End of the script text: the stream is closed, and with -n/-p the loop they opened is
// closed by scanning ";}" (after "continue{print" with -p). False when the caller returns
// the final ';'.
static bool end_of_input() {
    close_script_stream();
    if (loop_mode || print_loop_mode) {
        // The leading ';' finishes a last statement that has none, and the '}' matches the brace
        // opened by wrap_first_line.
        scalar_set_string(line_buffer, print_loop_mode ? ";}continue{print;}" : ";}");
        // Cleared so that the end of this added text is a real end: a second call falls through to
        // the empty buffer and returns false.
        loop_mode = print_loop_mode = false;
        lex_point_at_buffer();
        return true;
    }
    scalar_set_text(line_buffer, "", 0);
    lex_point_at_buffer();
    return false;
}

// "# 22 "file"" (and "# line 22 "file"") under -P: the next line is line 22 of file.
// The preprocessor's own name for its standard input stands for the script.
static void line_directive(const char *s) {
    const char *p = s + 2;
    if (strncmp(p, "line ", 5) == 0) p += 5;
    while (p < line_end && (*p == ' ' || *p == '\t')) p++;
    u32 n = 0;
    while (p < line_end && lex_is_digit((u8)*p)) n = n * 10 + (u32)(*p++ - '0');
    // One less than the number given, since lex_read_line adds one before reading: "# 22" stores
    // 21 and the next line becomes 22.
    lex_line() = (u16)(n - 1);
    while (p < line_end && (*p == ' ' || *p == '\t')) p++;
    const char *end = line_end;
    if (end > p && end[-1] == '\n') end--;
    if (p < end && *p == '"') {
        // The name ends at its closing quote; the preprocessor's flags may follow it.
        p++;
        // Stops at the closing quote, so in "# 1 "a.h" 2" the name is a.h and the 2 is dropped.
        const char *q = static_cast<const char *>(memchr(p, '"', (size_t)(end - p)));
        if (q) end = q;
    } else {
        while (end > p && lex_is_space((u8)end[-1])) end--;
    }
    char *name = copy_string_n(p, (u32)(end - p));
    // A directive without a name counts as the script too.
    if (!*name || strcmp(name, "<stdin>") == 0) {
        mem_free(name);
        name = copy_string(script_path ? script_path : "");
    }
    compile_position.file = symbol_for_file(name);
    mem_free(name);
}

// Cuts the buffer at s: the rest of the line is not scanned.
static void cut_buffer(char *s) {
    *s = '\0';
    // With the NUL at line_end, the caller's next turn around the loop sees the end of the text
    // and goes on to the next line or the end of input.
    line_end = s;
    // The lexer can be pointed at text outside line_buffer; the length is adjusted just when s
    // lies in the buffer's own text.
    if (s >= line_buffer->text && s <= line_buffer->text + line_buffer->length)
        line_buffer->length = (u16)(s - line_buffer->text);
}

// __END__: the text after it stays readable through the handle DATA when the script
// mentioned DATA before; a loaded file simply ends.
static void end_token() {
    if (eval_depth) {
        close_script_stream();
        scalar_set_text(line_buffer, "", 0);
        lex_point_at_buffer();
        return;
    }
    // Looked up without SYMBOL_CREATE, so a script that never mentioned DATA gets no handle and
    // its stream is closed in the ordinary way.
    Symbol *data = symbol_lookup("DATA", 0);
    if (data && script_stream) {
        data->flags |= SCALAR_MULTI;
        FileHandle *&fh = symbol_file_handle(data);
        if (!fh) fh = filehandle_new();
        fh->input = script_stream;
        // The handle's type records where the text comes from: '|' for the preprocessor's pipe,
        // '-' for standard input, '<' for a plain file.
        fh->type = preprocess_mode ? '|' : script_stream == host_stdin ? '-' : '<';
        // The handle now owns the stream. Without this, end_of_input would close it and DATA would
        // have nothing left to read.
        script_stream = nullptr;
    }
}

// ---------------------------------------------------------------------------------------
// Words

static int result(int token, char *s, int after) {
    // Common exit of the token functions. A negative after keeps expect as it is, which ++, -- and
    // the braces rely on.
    scan_pos = s;
    if (after >= 0) expect = after;
    return token;
}

// "print (1)" comes out as '(' print 1 ')', which puts the parens around the whole call. The first
// pass overwrites the '(' and returns it with scan_pos back at the word. On the second pass the
// byte is no longer '(', so the operator itself is returned, and lex_token puts the real paren
// back when it reaches the mark.
static int list_operator(u16 op, char *after) {
    lex_note_statement_line();
    token_value.number = op;
    expect = EXPECT_TERM;
    char *p = skip_spaces(after);
    if (at(p) == '(') {
        // Handed out as "( print ...": the word is read again, now without its paren.
        *p = (char)MARKED_PAREN;
        scan_pos = token_start;
        return '(';
    }
    scan_pos = after;
    return T_LIST_OPERATOR;
}

// The word after do, format and sub is forced to be a bare word: a backslash goes over
// the space in front of it.
static void force_next_word(char *after) {
    // A space must be there to overwrite; a word that follows directly, or something like '{', is
    // left alone. "sub s" turns into "sub\s", and lex_token's backslash case then returns s as a
    // name instead of starting a substitution.
    char *p = skip_spaces(after);
    if (p > after && (lex_is_alpha(at(p)) || at(p) == '_')) p[-1] = '\\';
}

static void sort_name_check(char *after) {
    // Has to come before a paren is marked by list_operator, because the check looks for a real
    // '('.
    lex_check_comma(after, "sort", "subroutine name");
    char *p = skip_spaces(after);
    if (at(p) == ';' || at(p) == ')') fatal_error("sort is now a reserved word");
    if (!lex_is_alpha(at(p))) return;
    char *q = p;
    while (q < line_end && lex_is_alnum((u8)*q)) q++;
    // Words that start the list to be sorted and do not name a comparison subroutine: in "sort
    // keys %h" keys must stay a keyword. The lengths are compared as well, so a longer name such
    // as keys2 is not taken for one of them.
    static const char *const not_names[] = {"keys",   "values", "split", "grep",
                                            "readdir", "unpack", "do",    "eval"};
    size_t n = (size_t)(q - p);
    for (const char *w : not_names)
        if (strlen(w) == n && memcmp(w, p, n) == 0) return;
    // Only a name standing by itself is forced: byname in "sort byname @list" is, but the word in
    // "sort f(1)" is a call and stays as written.
    if (p > after && (q >= line_end || lex_is_space((u8)*q))) p[-1] = '\\';
}

static void begin_subroutine(char *after) {
    // The height of the save stack, taken before the two saves below so that unwinding to it
    // covers both; -1 says there is no stack yet.
    token_value.number = save_stack ? save_stack->fill : -1;
    if (!subroutine_name) subroutine_name = scalar_make("main", 0);
    // A sub may be compiled while another is in progress, so the outer one's line and name are
    // kept on the save stack before being replaced.
    if (save_stack) {
        save_int32(&subroutine_line);
        save_scalar_value(subroutine_name);
    }
    subroutine_line = lex_line();
    char *p = skip_spaces(after);
    if (lex_is_ident(at(p))) {
        char *q = p;
        while (q < line_end && lex_is_ident((u8)*q)) q++;
        while (q - p > 1 && q[-1] == '\'') q--;
        // Builds package'name: "sub foo" in package main gives "main'foo". The space before the
        // name then becomes a backslash, so that a sub may be called after a keyword.
        scalar_set_text(subroutine_name, current_package_name ? current_package_name->text : "",
                        current_package_name ? current_package_name->length : 0);
        scalar_append_text(subroutine_name, "'", 1);
        scalar_append_text(subroutine_name, p, (u32)(q - p));
        if (p > after) p[-1] = '\\';
    } else {
        scalar_set_text(subroutine_name, "?", 1);
    }
}

// The scanners start at different places: lex_match and lex_quoted get the word's first letter,
// lex_subst the byte after the s, and lex_trans the end of the word, because tr and y differ in
// length.
static int quote_token(const Keyword *k, char *start, char *after) {
    lex_note_statement_line();
    // Set before the scanner runs; the -1 passed to result() afterwards keeps it, or whatever the
    // scanner made of it.
    expect = EXPECT_OPERATOR;
    char *s;
    switch (k->kind) {
    case KW_MATCH:
        s = lex_match(start);
        // A null node means that the scan produced nothing, and 1 is returned in place of the
        // token. The same holds for s and tr; y is exempt through KF_Y.
        return result(token_value.node ? T_MATCHPAT : 1, s, -1);
    case KW_SUBST:
        s = lex_subst(start + 1);
        return result(token_value.node ? T_SUBSTITUTION : 1, s, -1);
    case KW_TRANS:
        s = lex_trans(after);
        return result(token_value.node || (k->flags & KF_Y) ? T_TRANSLITERATION : 1, s, -1);
    default:
        s = lex_quoted(start, QUOTE_TERM);
        return result(T_TERM, s, -1);
    }
}

// The side effects asked for by flags come first, whatever the kind; the kind then picks the
// branch that sets token_value, the token and the state after it.
static int keyword_token(const Keyword *k, char *start, char *after) {
    if (k->flags & KF_LOWER_LINE) lex_note_statement_line();
    if (k->flags & KF_STUDY) study_count++;
    if (k->flags & KF_VEC) vec_used = true;
    switch (k->kind) {
    case KW_PLAIN:
        token_value.number = k->value == V_OP ? k->op : k->value == V_LINE ? lex_line() : 0;
        return result(k->token, after, (k->flags & KF_TERM) ? EXPECT_TERM : EXPECT_OPERATOR);
    case KW_UNARY: {
        if (k->flags & KF_ENV) symbol_lookup("ENV", SYMBOL_CREATE);
        if (k->flags & KF_CREATE_ALL) create_all_symbols = true;
        // Marks this operator for lex_warn_unary, which compares the mark when the next token
        // turns out to be ambiguous.
        unary_start = token_start;
        token_value.number = k->op;
        char *p = skip_spaces(after);
        // With a '(' next, as in "sin (1)", the parens hold the whole argument, and a different
        // token tells the parser so. Scanning still goes on right after the word, so the '(' is a
        // token of its own.
        return result(at(p) == '(' ? T_OP_OPTARG : T_NAMED_UNARY, after, EXPECT_TERM);
    }
    case KW_PRINT:
        lex_check_comma(after, k->word, "filehandle");
        return list_operator(k->op, after);
    case KW_SORT:
        sort_name_check(after);
        return list_operator(k->op, after);
    case KW_LIST:
        return list_operator(k->op, after);
    case KW_FOR: {
        token_value.number = lex_line();
        char *p = skip_spaces(after);
        // A letter here means a loop variable written without its sigil, as in "for x (...)".
        if (lex_is_alpha(at(p))) fatal_error("Missing $ on loop variable");
        return result(T_FOR, after, EXPECT_TERM);
    }
    case KW_DO:
        force_next_word(after);
        token_value.number = 0;
        return result(T_DO, after, EXPECT_TERM);
    case KW_FORMAT:
        force_next_word(after);
        // The picture lines are not tokens. The rest of this line is scanned as usual, and
        // lex_token calls lex_format at its end.
        format_pending = true;
        create_all_symbols = true;
        token_value.number = 0;
        return result(T_FORMAT, after, EXPECT_TERM);
    case KW_SUB:
        begin_subroutine(after);
        return result(T_SUB, after, EXPECT_TERM);
    case KW_WANTARRAY:
        token_value.node = op_item(A_WANTARRAY, nullptr);
        return result(T_TERM, after, EXPECT_OPERATOR);
    case KW_LINE_NUMBER: {
        // A 64-bit long takes at most 20 characters with its sign, plus the NUL, so 24 bytes are
        // enough.
        char number[24];
        snprintf(number, sizeof number, "%ld", (long)lex_line());
        token_value.node = op_literal(copy_string(number));
        return result(T_TERM, after, EXPECT_OPERATOR);
    }
    case KW_FILE_NAME: {
        Symbol *file = compile_position.file;
        Scalar *name = file ? symbol_value(file) : nullptr;
        token_value.node = op_literal(copy_string(name && name->text ? name->text : ""));
        return result(T_TERM, after, EXPECT_OPERATOR);
    }
    // The quoting words arrive here. KW_END does not: scan_word deals with it before calling.
    default:
        return quote_token(k, start, after);
    }
}

static int bare_word(char *start, char *end) {
    token_value.text = copy_string_n(start, (u32)(end - start));
    lex_note_statement_line();
    // A word and a colon make a label just at the start of a statement, as "line:" in the text of
    // wrap_first_line. Elsewhere the colon may belong to a ?: expression and is left for the next
    // token.
    if (expect == EXPECT_STATEMENT) {
        char *p = skip_spaces(end);
        if (at(p) == ':') return result(T_LABEL, p + 1, EXPECT_TERM);
    }
    // After print or sort the word is a filehandle or a subroutine name, so a term follows: the
    // '<' in "print OUT <IN>" opens a read and is no comparison.
    bool term = previous_token_is("print") || previous_token_is("sort");
    return result(T_NAME, end, term ? EXPECT_TERM : EXPECT_OPERATOR);
}

// A word at start: a quoting operator, a keyword, or (always when forced by a backslash)
// a bare word. Returns 0 with scan_pos set when the caller must go on scanning (__END__).
static int scan_word(char *start, bool forced, bool *rescan) {
    char *s = start;
    while (s < line_end && lex_is_ident((u8)*s)) s++;
    while (s - start > 1 && s[-1] == '\'') s--;
    // The real length, which can exceed what token_text holds; the tests below depend on it.
    size_t len = (size_t)(s - start);
    copy_name(token_text, start, len);
    // Comes before the keyword lookup, which is how a backslash makes a name out of a reserved
    // word.
    if (forced) return bare_word(start, s);
    if (len >= 2 && start[1] == '\'' && strchr("msy", start[0])) {
        // m'...', s'...', y'...': the quote is the delimiter.
        static const Keyword *const quoting[3] = {find_keyword("m"), find_keyword("s"),
                                                  find_keyword("y")};
        const Keyword *k = quoting[start[0] == 'm' ? 0 : start[0] == 's' ? 1 : 2];
        return quote_token(k, start, start + 1);
    }
    // After an operand x is the repetition operator, even with the count attached: in "$a x3" one
    // byte is consumed and 3 is the next token.
    if (start[0] == 'x' && expect == EXPECT_OPERATOR && (len == 1 || lex_is_digit((u8)start[1]))) {
        token_value.number = OP_REPEAT;
        return result(T_MULTIPLY, start + 1, EXPECT_TERM);
    }
    if (len == 1 && start[0] == 'x') {
        lex_warn_unary();
        return bare_word(start, s);
    }
    // A word cut to fit token_text is not looked up, since the shortened text is not the word that
    // was written.
    const Keyword *k = len < TOKEN_TEXT_SIZE ? find_keyword(token_text) : nullptr;
    if (!k) return bare_word(start, s);
    if (k->kind == KW_END) {
        // end_token has moved or emptied the input; rescan tells lex_token to finish the text and
        // not to take the 0 below for a token.
        end_token();
        *rescan = true;
        return 0;
    }
    return keyword_token(k, start, s);
}

// ---------------------------------------------------------------------------------------
// Variables

// After $name: a term is expected when the statement reads "print $fh -1" and the like.
static bool print_expects_term(char *after) {
    // Goes by the spacing: in "print $fh -1" a space stands before the '-' and none after it, so
    // $fh is a handle and -1 is a term. "print $a - 1" has a space after the '-', so an operator
    // is expected. The tests of c are there because strchr would find the NUL that at() gives at
    // the end.
    if (!lex_is_space(at(after)) || !previous_token_is("print")) return false;
    u8 c = at(after + 1), d = at(after + 2);
    if (c && strchr("&*<%", c) && lex_is_alpha(d)) return true;
    if (c == '.' && lex_is_digit(d)) return true;
    return c && strchr("/?-+", c) && d && !lex_is_space(d);
}

static Symbol *variable(char *name) { return symbol_lookup(name, SYMBOL_CREATE); }

// ---------------------------------------------------------------------------------------
// The main loop

static int single(int c, char *s, int after) {
    // Wipes what the previous token left, so a token without a value does not carry an old one.
    token_value.number = 0;
    return result(c, s, after);
}

static int with_op(int token, u16 op, char *s, int after) {
    token_value.number = op;
    return result(token, s, after);
}

static int file_test(char *s) {
    // Parallel to ops: the position of the letter is the index of its operation. For "-e" the
    // letter is at index 8, which is OP_FTIS. The assertion below checks the counts, not the
    // pairing, so a new letter needs its operation at the same place.
    static const char letters[] = "rwxoRWXOezslpuSgktTBMACbcdf";
    static const u16 ops[] = {
        OP_FTEREAD,  OP_FTEWRITE, OP_FTEEXEC, OP_FTEOWNED, OP_FTRREAD, OP_FTRWRITE,
        OP_FTREXEC,  OP_FTROWNED, OP_FTIS,    OP_FTZERO,   OP_FTSIZE,  OP_FTLINK,
        OP_FTPIPE,   OP_FTSUID,   OP_FTSOCK,  OP_FTSGID,   OP_FTSVTX,  OP_FTTTY,
        OP_FTTEXT,   OP_FTBINARY, OP_FTMTIME, OP_FTATIME,  OP_FTCTIME, OP_FTBLK,
        OP_FTCHR,    OP_FTDIR,    OP_FTFILE,
    };
    static_assert(sizeof ops / sizeof ops[0] == sizeof letters - 1, "one operation per letter");
    const char *p = strchr(letters, s[1]);
    // Not a test letter: the caller goes on and treats the '-' as a sign or a minus.
    if (!p) return -1;
    // "\024" is the name lex_ident produces for $^T ('T' is 0x54, ^ 0x40 gives 0x14). These three
    // tests make sure that variable exists.
    if (s[1] == 'A' || s[1] == 'C' || s[1] == 'M') symbol_lookup("\024", SYMBOL_CREATE);
    return with_op(T_FILE_TEST_OP, ops[p - letters], s + 2, EXPECT_TERM);
}

// Unary minus and plus warn after a named unary operator unless written "sin -1".
static void unary_sign_check(char *s) {
    // s[-1] may be read only if s lies past the start of the buffer. "sin-1" and "sin - 1" both
    // warn, "sin -1" does not.
    bool space_before = s > line_buffer->text && s <= line_end && lex_is_space((u8)s[-1]);
    if (lex_is_space(at(s + 1)) || !space_before) lex_warn_unary();
}

// Loops until a case returns. Cases that merely move on change s and continue, so token_start is
// set afresh each time. A script read from a stream ends in two steps: first a ';', then 0 on the
// next call.
int lex_token() {
    prev_token_start = token_start;
    char *s = scan_pos;
    for (;;) {
        token_start = s;
        u8 c = (u8)*s;
        switch (c) {
        case 0:
            // Without a stream there is nothing to refill from, so the first NUL ends the text.
            if (!script_stream) return result(0, s, -1);
            // A NUL byte inside a line read from a stream is skipped; only the one at line_end
            // asks for another line.
            if (s < line_end) {
                s++;
                continue;
            }
            unary_start = nullptr;
            if (first_line_pending) {
                // Cleared before the attempt, so the added text reaching its own end does not
                // bring it in again.
                first_line_pending = false;
                if (wrap_first_line()) {
                    s = scan_pos;
                    continue;
                }
            }
            if (format_pending) {
                scan_pos = s;
                token_value.form = lex_format();
                format_pending = false;
                // lex_format may have read more lines into the buffer, so the positions from
                // before the call are replaced.
                token_start = prev_token_start = line_buffer->text;
                // Passes the byte where lex_format stopped, unless it stopped at the very end.
                return result(T_FORMLINES, scan_pos < line_end ? scan_pos + 1 : line_end,
                              EXPECT_TERM);
            }
            if (read_next_line()) {
                s = scan_pos;
                continue;
            }
            [[fallthrough]];
        // A control-D or control-Z in the text ends the script like the end of the file, and a
        // failed read arrives here as well.
        case 4:
        case 26:
            if (end_of_input()) {
                s = scan_pos;
                continue;
            }
            // Ends a last statement that was written without its ';'. The buffer is now empty and
            // the stream closed, so the next call returns 0.
            return single(';', line_buffer->text, -1);
        case ' ':
        case '\t':
        case '\v':
        case '\f':
        case '\r':
            s++;
            continue;
        case '#':
            // Taken for a line directive just at the start of a line under the preprocessor; other
            // '#' text is a comment.
            if (preprocess_mode && s == line_buffer->text && at(s + 1) == ' ' &&
                (lex_is_digit(at(s + 2)) || (line_end - s >= 7 && strncmp(s + 2, "line ", 5) == 0))) {
                line_directive(s);
                cut_buffer(s);
                continue;
            }
            [[fallthrough]];
        case '\n':
            // Read from a stream, the buffer holds one line, so the rest after a comment or
            // newline can be cut away.
            if (script_stream || eval_depth == 0) {
                cut_buffer(s);
                continue;
            } else {
                // The whole text of an eval is in the buffer: go on after the newline.
                char *nl = static_cast<char *>(memchr(s, '\n', (size_t)(line_end - s)));
                s = nl ? nl + 1 : line_end;
                if (format_pending) {
                    scan_pos = s;
                    token_value.form = lex_format();
                    format_pending = false;
                    return result(T_FORMLINES, scan_pos < line_end ? scan_pos + 1 : line_end,
                                  EXPECT_TERM);
                }
                // Lines of an eval text are not read through lex_read_line, so they are counted
                // here as their newlines are passed.
                if (nl) lex_line()++;
                continue;
            }
        case '!':
            if (at(s + 1) == '=') return with_op(T_EQUALITY, OP_NE, s + 2, EXPECT_TERM);
            if (at(s + 1) == '~') return single(T_NBIND, s + 2, EXPECT_TERM);
            return single('!', s + 1, EXPECT_TERM);
        case '=':
            if (at(s + 1) == '=') return with_op(T_EQUALITY, OP_EQ, s + 2, EXPECT_TERM);
            if (at(s + 1) == '~') return single(T_BIND, s + 2, EXPECT_TERM);
            return single('=', s + 1, EXPECT_TERM);
        case '<':
            if (expect != EXPECT_OPERATOR) {
                // Neither a here-document nor closed by a '>' on this line: after a named unary
                // operator it may have been meant as "less than".
                if (at(s + 1) != '<' && !memchr(s + 1, '>', (size_t)(line_end - s - 1)))
                    lex_warn_unary();
                lex_note_statement_line();
                char *after = lex_quoted(s, QUOTE_TERM);
                return result(T_TERM, after, EXPECT_OPERATOR);
            }
            if (at(s + 1) == '=') {
                // The longest form is tried first; testing "<=" alone would split "<=>" into two
                // tokens.
                if (at(s + 2) == '>') return with_op(T_EQUALITY, OP_NCMP, s + 3, EXPECT_TERM);
                return with_op(T_COMPARE, OP_LE, s + 2, EXPECT_TERM);
            }
            if (at(s + 1) == '<') return single(T_LSHIFT, s + 2, EXPECT_TERM);
            return with_op(T_COMPARE, OP_LT, s + 1, EXPECT_TERM);
        case '>':
            if (at(s + 1) == '>') return single(T_RSHIFT, s + 2, EXPECT_TERM);
            if (at(s + 1) == '=') return with_op(T_COMPARE, OP_GE, s + 2, EXPECT_TERM);
            return with_op(T_COMPARE, OP_GT, s + 1, EXPECT_TERM);
        case '|':
            if (at(s + 1) == '|') return single(T_LOGICAL_OR, s + 2, EXPECT_TERM);
            return single('|', s + 1, EXPECT_TERM);
        case '&':
            if (at(s + 1) == '&') return single(T_LOGICAL_AND, s + 2, EXPECT_TERM);
            if (expect == EXPECT_OPERATOR) return single('&', s + 1, EXPECT_TERM);
            {
                char *p = skip_spaces(s + 1);
                if (lex_is_alpha(at(p)) || at(p) == '_' || at(p) == '\'') {
                    // p[-1] is a space or the '&' itself, so there is always a byte to overwrite:
                    // "&foo" becomes "\foo" with scanning resumed at the backslash. The name is
                    // then a bare word even if it is spelled like a keyword.
                    p[-1] = '\\';
                    return single(T_AMPERSAND, p - 1, EXPECT_TERM);
                }
                lex_warn_unary();
                return single(T_AMPERSAND, p, EXPECT_TERM);
            }
        case '*':
            if (expect == EXPECT_OPERATOR) {
                if (at(s + 1) == '*') return single(T_POWER, s + 2, EXPECT_TERM);
                return with_op(T_MULTIPLY, OP_MULTIPLY, s + 1, EXPECT_TERM);
            }
            {
                lex_warn_unary();
                char *after = lex_ident(s, line_end, token_text);
                lex_note_statement_line();
                token_value.sym = variable(token_text);
                return result(T_GLOBVAR, after, EXPECT_OPERATOR);
            }
        case '%':
            if (expect == EXPECT_OPERATOR) return with_op(T_MULTIPLY, OP_MODULO, s + 1, EXPECT_TERM);
            {
                // "%" with a letter right behind it is plainly a hash, so no warning is needed
                // there.
                if (!lex_is_alpha(at(s + 1))) lex_warn_unary();
                char *after = lex_ident(s, line_end, token_text);
                lex_note_statement_line();
                token_value.sym = symbol_add_hash(variable(token_text));
                return result(T_HASHVAR, after, EXPECT_OPERATOR);
            }
        case '-':
            // A single letter, as in "-e"; with a second letter behind it, as in "-exp", the '-'
            // is a sign or a minus.
            if (lex_is_alpha(at(s + 1)) && !lex_is_alpha(at(s + 2))) {
                int token = file_test(s);
                if (token >= 0) return token;
            }
            [[fallthrough]];
        case '+':
            // expect is kept: after "$i++" an operator is still due, and after a leading "++"
            // still a term.
            if (at(s + 1) == c) return single(c == '-' ? T_DECR : T_INCR, s + 2, -1);
            if (expect == EXPECT_OPERATOR)
                return with_op(T_ADDITIVE, c == '-' ? OP_SUBTRACT : OP_ADD, s + 1, EXPECT_TERM);
            unary_sign_check(s);
            return single(c, s + 1, EXPECT_TERM);
        case '.':
            if (expect != EXPECT_OPERATOR && lex_is_digit(at(s + 1))) {
                lex_note_statement_line();
                char *after = lex_quoted(s, QUOTE_TERM);
                return result(T_TERM, after, EXPECT_OPERATOR);
            }
            if (at(s + 1) == '.') {
                // Both forms are T_RANGE; the value tells them apart, 0 for three dots and
                // FLAG_COMMON for two.
                if (at(s + 2) == '.') return with_op(T_RANGE, 0, s + 3, EXPECT_TERM);
                return with_op(T_RANGE, FLAG_COMMON, s + 2, EXPECT_TERM);
            }
            if (expect != EXPECT_OPERATOR) lex_warn_unary();
            return with_op(T_ADDITIVE, OP_CONCAT, s + 1, EXPECT_TERM);
        case '/':
        case '?':
            if (expect == EXPECT_OPERATOR) {
                if (c == '/') return with_op(T_MULTIPLY, OP_DIVIDE, s + 1, EXPECT_TERM);
                return single('?', s + 1, EXPECT_TERM);
            }
            {
                lex_warn_unary();
                lex_note_statement_line();
                char *after = lex_match(s);
                return result(T_MATCHPAT, after, EXPECT_OPERATOR);
            }
        case '(':
        case ',':
        case ':':
        case '[':
        case '^':
        case '~':
            return single(c, s + 1, EXPECT_TERM);
        case ')':
        case ']':
            // The bracketed part is complete and acts as an operand, so a '/' after it divides.
            lex_note_statement_line();
            return single(c, s + 1, EXPECT_OPERATOR);
        case ';':
            lex_note_statement_line();
            return single(';', s + 1, EXPECT_TERM);
        case '{':
            token_value.number = lex_line();
            // A block's first statement gets its own line; the end of the buffer counts
            // as white space (the -n/-p loop text ends with its brace).
            if (lex_is_space(at(s + 1)) || at(s + 1) == '#' || s + 1 >= line_end)
                statement_line = NO_LINE;
            return result('{', s + 1, EXPECT_STATEMENT);
        case '}':
            // Every block ends with an empty statement: ';' first, then the brace.
            *s = (char)MARKED_BRACE;
            // s is not advanced, so the next call meets the marked byte and returns the brace
            // itself.
            return single(';', s, -1);
        case MARKED_BRACE:
            *s = '}';
            return single('}', s + 1, -1);
        case MARKED_PAREN:
            *s++ = '(';
            continue;
        case '$': {
            if (at(s + 1) == '#' && (lex_is_alpha(at(s + 2)) || at(s + 2) == '_')) {
                // Starting at the '#' makes lex_ident treat it as the sigil, so "$#list" gives the
                // name list. "$#" without a name behind it is left to the general case below.
                char *after = lex_ident(s + 1, line_end, token_text);
                lex_note_statement_line();
                token_value.sym = symbol_add_array(variable(token_text));
                return result(T_LAST_INDEX, after, EXPECT_OPERATOR);
            }
            char *after = lex_ident(s, line_end, token_text);
            // s now points at the '(' put in place of the sigil, and continue scans the new text
            // from there: "${$x}" is read as "($$x)".
            if (rewrite_position && rewrite_braced(s, after)) continue;
            lex_note_statement_line();
            token_value.sym = variable(token_text);
            return result(T_SCALARVAR, after,
                          print_expects_term(after) ? EXPECT_TERM : EXPECT_OPERATOR);
        }
        case '@': {
            char *after = lex_ident(s, line_end, token_text);
            if (rewrite_position && rewrite_braced(s, after)) continue;
            lex_note_statement_line();
            token_value.sym = symbol_add_array(variable(token_text));
            return result(T_ARRAYVAR, after, EXPECT_OPERATOR);
        }
        case '"':
        case '\'':
        case '`':
        case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9': {
            lex_note_statement_line();
            char *after = lex_quoted(s, QUOTE_TERM);
            return result(T_TERM, after, EXPECT_OPERATOR);
        }
        case '\\':
            if (lex_is_alpha(at(s + 1)) || at(s + 1) == '_' || at(s + 1) == '\'') {
                // Needed for the call alone: a forced word returns from scan_word before __END__
                // is considered, so it stays false.
                bool rescan = false;
                int token = scan_word(s + 1, true, &rescan);
                (void)rescan;
                return token;
            }
            warn_message("Spurious backslash ignored");
            s++;
            continue;
        default:
            if (lex_is_alpha(c) || c == '_') {
                bool rescan = false;
                int token = scan_word(s, false, &rescan);
                if (!rescan) return token;
                // __END__: end of the text, as at the end of the file.
                if (eval_depth) return result(0, line_buffer->text, -1);
                // With -n or -p the loop opened in front of the script still has to be closed, so
                // scanning goes on in that text.
                if (end_of_input()) {
                    s = scan_pos;
                    continue;
                }
                return single(';', line_buffer->text, -1);
            }
            warn_message("Unrecognized character \\%03o ignored", c);
            s++;
            continue;
        }
    }
}
