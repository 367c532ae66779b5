// Releasing compiled trees: statement lists, expressions, patterns, subroutines and format
// chains, each with everything it owns. Also the call-back the value layer uses to free the
// tree of a compiled interpolated string and the subroutine and format of a Symbol.
#pragma once

struct Command;
struct OpNode;
struct SearchPattern;
struct Subroutine;
struct FormatLine;

void free_commands(Command *list);
// Releases an expression tree with everything it owns.
void free_expression(OpNode *node);
void free_pattern(SearchPattern *p);
// Releases a Subroutine record with its body and saved-names list (a program-supplied
// one has neither).
void subroutine_free(Subroutine *sub);
// Releases a Symbol's format chain: every FormatLine's expression, values text, literal.
void format_free(FormatLine *lines);
