// The lexer: the token scanner over line_buffer (lexer.cpp), the scanners of quoted
// constructs, patterns, substitutions, transliterations and format bodies (scan.cpp), and
// the compiler of interpolated strings (interp.cpp).
// Positions are pointers into the text the lexer is pointed at (normally line_buffer's);
// whoever replaces that text points the positions at the new one (lex_point_at_buffer).
#pragma once

#include "tree/tree.h"
#include "front/tokens.h"

// ---------------------------------------------------------------------------------------
// Lexer state (lexer.cpp)

constexpr int TOKEN_TEXT_SIZE = 260;  // identifiers, keywords, numbers, <...> texts

// Meta bytes the lexer writes into the buffer and later restores itself.
constexpr u8 MARKED_PAREN = 0xA8;  // a '(' already handed out in front of a list operator
constexpr u8 MARKED_BRACE = 0xFD;  // a '}' whose implicit ';' has been returned

// The text being compiled, set by the driver and by nested compilations.
extern char *script_path;          // the script's name as messages show it
extern HostStream *script_stream;  // the lexer reads the script from here
extern Scalar *line_buffer;        // the lexer's current line
extern Scalar *subroutine_name;    // "main", or the sub being compiled

extern int expect;               // EXPECT_OPERATOR, EXPECT_TERM or EXPECT_STATEMENT
extern char *scan_pos;           // where the next token scan begins
extern char *token_start;        // where the current token began
extern char *prev_token_start;   // where the previous token began
extern char *line_end;           // end of the valid text
extern char token_text[TOKEN_TEXT_SIZE];
extern char *unary_start;        // token_start of the last named unary without parens
extern char *rewrite_position;   // set by lex_ident when a ${...} holds more than a name
extern bool format_pending;      // `format` seen: the next end of line scans the body
extern bool first_line_pending;  // the -n/-p/-d wrapping has not happened yet
extern bool line_end_chop_pending;  // -l: the next chop statement is the one the loop text added
// The last quoted construct's lines and delimiters, for the runaway-string hint.
extern u16 string_start_line;
extern u16 string_end_line;
extern char string_open_char;
extern char string_close_char;
// The line where the subroutine being compiled started; 0 outside a subroutine body.
// Saved on the save stack by `sub` and restored when the definition is reduced.
extern i32 subroutine_line;
// statement_line (construct.h, defined in command.cpp) is lowered by the lexer for the
// tokens of a statement.

// Returns the next token code (0 end of input, 1 a failed pattern scan, a character, or a
// T_* code) and sets token_value.
int lex_token();
// Reads the identifier after the sigil at from into out (TOKEN_TEXT_SIZE bytes), never
// reading at or past limit for a braced name; returns the position after it.
const char *lex_ident(const char *from, const char *limit, char *out);
inline char *lex_ident(char *from, const char *limit, char *out) {
    return const_cast<char *>(lex_ident(static_cast<const char *>(from), limit, out));
}
// The "No comma allowed after %s" check after print, printf (what = "filehandle") and
// sort (what = "subroutine name"); position is just after the keyword.
void lex_check_comma(const char *position, const char *word, const char *what);
// Warns when the previous token was a named unary operator written without parentheses.
void lex_warn_unary();

// Points the positions at line_buffer's text (start, previous token starts, end).
void lex_point_at_buffer();

// Everything a nested compilation (require, do FILE, eval STRING, an interpolated list, a
// look-ahead scan) must put back, as one record: the lexer's text, stream, positions and
// pending states, the compile position, the syntax-error count and the line of a
// subroutine being compiled. compile_state_save gives the lexer a fresh empty line_buffer
// and no stream and starts a new count of syntax errors; compile_state_restore frees that
// buffer and reinstates everything saved.
struct CompileState {
    Scalar *buffer;
    HostStream *stream;
    char *scan_pos, *token_start, *prev_token_start, *line_end;
    char *unary_start;
    int expect;
    u16 statement_line;
    bool format_pending;
    TokenValue value;
    Symbol *file;  // compile_position's file and line
    u16 line;
    int syntax_errors;
    i32 subroutine_line;
};
void compile_state_save(CompileState *saved);
void compile_state_restore(const CompileState *saved);
// The compiler as before the first token of a fresh text (the test set-ups use it): an
// empty line_buffer (made when there is none) and no stream, a statement expected, nothing
// pending (statement line, format body, -n/-p wrapping), no syntax errors, no
// interpolation mode, the compile position at line 1.
void compile_state_reset();

// ---------------------------------------------------------------------------------------
// Quoted constructs, patterns and format bodies (scan.cpp)

// lex_quoted modes: bit 1 a transliteration list, bit 2 a substitution replacement.
enum : int { QUOTE_TERM = 0, QUOTE_TRANSLIT = 1, QUOTE_REPLACEMENT = 2 };

// Each returns the position after the construct and sets token_value: an ITEM OpNode for
// lex_quoted and lex_trans, a MATCH or SUBST OpNode for lex_match and lex_subst (none
// after a reported error). lex_quoted also reads numbers: lex_quoted("1", 0) is the
// constant 1. lex_match may be pointed at a text outside the buffer when line_end is set
// to its end.
char *lex_quoted(char *from, int mode);
char *lex_match(char *from);
char *lex_subst(char *from);
char *lex_trans(char *from);
// Reads a format body from the line after the `format NAME =` line. The values text of
// each picture line, "(...,$$);", records in its value.pointer the SymbolTable that was
// current, the package in which it is compiled later.
FormatLine *lex_format();
// Check-string selection of a SearchPattern: the constant prefix of a pattern text, and
// the choice between it and the strings the regex compiler found. Used again when a
// compile-once run-time pattern is first compiled.
void pattern_constant_prefix(SearchPattern *pattern, const char *text, u32 length);
void pattern_choose_check(SearchPattern *pattern);

// ---------------------------------------------------------------------------------------
// Interpolated strings (interp.cpp)

// The characters that make a `$` before them literal (a regex end anchor): "|)" while a
// run-time pattern is interpolated, "" otherwise. Non-empty also keeps the backslashes
// that protect regex characters and turns on the subscript heuristics.
extern const char *pattern_mode;

// Compiles the string in place into a template and a list expression (Scalar flag
// SCALAR_INTERP); the tree hangs in value.pointer, none when nothing is interpolated.
void interp_compile(Scalar *string);
// Parses "( ... );" text as one statement and returns its LIST expression.
OpNode *parse_list(Scalar *text);
