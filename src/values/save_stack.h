// The save stack: what local, package, blocks and subroutine calls must put back when a
// block ends, newest first. Each entry is a Scalar whose state byte is its kind.
// Entries are restored in reverse order of pushing; a depth is an index into save_stack.
#pragma once

#include "values/symbol.h"

extern Array *save_stack;

// Save-stack kinds (kept in each entry's state byte).
enum : u8 {
    SAVE_SCALAR = 0,
    SAVE_ARRAY = 2,
    SAVE_HASH = 3,
    SAVE_INT16 = 4,
    SAVE_INT32 = 5,
    SAVE_SCALAR_SLOT = 6,
    SAVE_HASH_SLOT = 7,
    SAVE_SYMBOL_CLEAR = 8,
    SAVE_FRAME = 9,
    SAVE_ARRAY_SLOT = 10,
};

// Pushes a new entry of the given kind whose text field is free to carry an address.
Scalar *save_push_entry(u8 kind);
void save_scalar_value(Scalar *s);
void save_int16(i16 *address);
void save_int32(i32 *address);
void save_scalar_slot(Scalar **address);
void save_hash_slot(Hash **address);
void save_array_slot(Array **address);
void schedule_symbol_clear(Symbol *sym);
void save_pointer_slot(void **address);  // the last-read handle saved by local($.)
void unwind_save_stack(i32 depth);
