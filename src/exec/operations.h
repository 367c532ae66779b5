// The operations the evaluator's dispatch hands out (operations.cpp): the larger
// operations on arrays, hashes, strings and lists, and the jumps. Subjects are the Scalars the operation writes its result into;
// none of these runs set-magic unless it says so.
#pragma once

#include "exec/exec.h"

// Slices: kind 2 a list slice (operand 3's values), 1 an array slice, 0 a hash slice;
// with lvalue the elements are created for a list assignment.
i32 take_slice(Symbol *sym, Scalar *subject, int kind, bool lvalue, int context, i32 *marks);
// Appends copies of operand 2's values to a; the last new Scalar or scalar_undef.
Scalar *push_values(Array *a, i32 *marks);
void unshift_values(Array *a, i32 *marks);
// (list) x count.
i32 repeat_list(i32 *marks);
// lo .. hi in list context: numbers, or magic string increments.
i32 do_range(int context, i32 *marks);
// Joins the values after operand 1 with operand 1's value as separator into subject.
void join_list(Scalar *subject, i32 *marks);
// chop of one value (or of every element behind an array or hash lvalue marker); the
// target receives the character removed.
void chop_value(Scalar *target, Scalar *s);
// &, | and ^ of two texts as bit strings, into subject.
void string_bit_op(int code, Scalar *subject, Scalar *l, Scalar *r);

// a % b with the divisor taken as unsigned 32-bit; fatal for a zero divisor.
u32 modulo_of(double a, double b);
// The 15-bit generator behind rand and srand.
int random_next();
void random_seed(u16 seed);

// x with a count: the subject becomes the text of l repeated; set-magic.
void repeat_string(Scalar *subject, Scalar *l, Scalar *r);
// substr: the piece of s into the subject (in lvalue mode, s being the subject, the node's
// target is bound to s so that a store replaces the piece). Returns the result Scalar.
Scalar *substring(OpNode *node, Scalar *subject, Scalar *s, Scalar *offset, Scalar *length);
// index and rindex: the position (with $[) or $[ - 1.
double index_of(Scalar *big, Scalar *little, Scalar *start);
double rindex_of(Scalar *big, Scalar *little, Scalar *end);
// oct: octal, or hexadecimal after an x.
u32 octal_value(const char *text);

// The first run of a constant list-context range: the list is built once into a hidden
// array and the node becomes a plain ARRAY of it.
i32 range_into_array(OpNode *node, i32 *marks);
// The start or end test of a flip-flop operand.
bool flip_test(Operand &op, Scalar *value);
// undef of a plain value: its buffer is released and it becomes undefined; set-magic.
void undefine_value(Scalar *s);

// return: records the value(s) in the executor's last-result record.
void record_return(i32 *marks);
// next, last, redo (and return through "_SUB_"): leaves by the loop entry of the label.
[[noreturn]] void loop_jump(int code, const char *label);
// loop_jump for an evaluation whose frames return at once on a pending jump: true when the
// jump was left pending (the caller returns); otherwise it unwinds.
bool loop_jump_passing(int code, const char *label);
// The text of a warn or die: the single value, or the values joined into subject; the
// default when it is empty.
const char *message_text(Scalar *subject, i32 *marks, const char *default_text);

// The file handle Symbol named by a handle operand (a bare word, or a value naming it).
Symbol *handle_symbol(OpNode *node, Scalar *value);
// select: the subject gets the current default output handle's name; a handle given
// becomes the default (and current) output handle. set-magic.
Scalar *select_output(Scalar *subject, Symbol *handle);

// reset: with an empty list the table's ?...? patterns match again; otherwise the scalars,
// arrays and hashes of the table whose names start with a byte of the list (ranges such
// as a-z allowed) are emptied.
void reset_variables(const char *list, SymbolTable *table);
