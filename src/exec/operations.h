// The evaluator's own helpers for the larger operations (operations.cpp), shared by
// evaluate.cpp alone. Subjects are the Scalars the operation writes its result into;
// none of these runs set-magic unless it says so.
#pragma once

#include "exec/eval.h"

// The Array or Hash of a Symbol, created when it has none.
Array *symbol_array_of(Symbol *sym);
Hash *symbol_hash_of(Symbol *sym);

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

// Scalar context of a whole hash: 0, or the text "used/total" buckets; set-magic.
Scalar *hash_fill_text(Scalar *subject, Hash *h);
// The element of key fetched for a store, with the magic of %ENV, %SIG, dbm-bound and
// debugger line hashes; fatal when it cannot be created.
Scalar *hash_element_for_store(Symbol *sym, Scalar *key);
// delete: the removed value (temporary) or scalar_undef.
Scalar *hash_delete_key(Symbol *sym, Scalar *key);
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
// The text of a warn or die: the single value, or the values joined into subject; the
// default when it is empty.
const char *message_text(Scalar *subject, i32 *marks, const char *default_text);

// The file handle Symbol named by a handle operand (a bare word, or a value naming it).
Symbol *handle_symbol(OpNode *node, Scalar *value);
// select: the subject gets the current default output handle's name; a handle given
// becomes the default (and current) output handle. set-magic.
Scalar *select_output(Scalar *subject, Symbol *handle);
// Writes $, or $\ (a null or empty separator writes nothing and is no failure); false
// when the write failed (print.cpp).
bool print_separator(HostStream *stream, Scalar *separator);
// print and printf: 1 on success, 0 on failure.
int print_operation(OpNode *node, i32 *marks);

// The file handle operations open, close, eof, getc, tell, seek, read, sysread, recv,
// syswrite, send, fcntl, ioctl, fileno and binmode: the result goes at marks[0] + 1, whose
// index is returned (fileops.cpp).
i32 file_operation(OpNode *node, Scalar *subject, int context, i32 *marks);
