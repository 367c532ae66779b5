// What the lexer's three files share and nobody else needs: the character classes, the
// line counter, and the reading of one more script line by the scanners.
// Character tests work on signed bytes: a byte with the top bit set is never a letter,
// digit or space.
#pragma once

#include "front/lexer.h"

inline bool lex_is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool lex_is_digit(int c) { return c >= '0' && c <= '9'; }
inline bool lex_is_upper(int c) { return c >= 'A' && c <= 'Z'; }
// Letters, digits and _.
inline bool lex_is_alnum(int c) { return lex_is_alpha(c) || lex_is_digit(c) || c == '_'; }
// Identifier characters: letters, digits, _ and the package separator '.
inline bool lex_is_ident(int c) { return lex_is_alnum(c) || c == '\''; }
inline bool lex_is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The line of the text being compiled (the compile position's line).
u16 &lex_line();
// Lowers statement_line to the current line.
void lex_note_statement_line();
// Stores a copy of a script line in the file Symbol's array under -d.
void lex_store_debug_line(const char *text, u32 length);
// Counts one more line and reads it from script_stream into line_buffer, pointing the
// positions at it; false at end of input (or without a stream).
bool lex_read_line();
