// The Array: a growable vector of Scalars with spare room at the front.
// An owning Array frees its elements; an alias Array (such as @_) never does.
#pragma once

#include "values/scalar.h"

enum : u8 {
    ARRAY_OWNING = 0x01,
    // The hidden array a foreach over a list copies its list into: no name of the script
    // reaches its elements, so a new list may reuse them in place.
    ARRAY_HIDDEN = 0x02,
};

struct Array {
    Scalar **elements;  // slot 0 of the live elements
    Scalar **base;      // start of the allocated block; elements - base = spare front room
    Scalar *length_scalar;  // $#name, carrying '#' magic bound to the Array's Symbol
    i32 max;   // highest index usable from elements without reallocating; -1: none
    i32 fill;  // last index; -1 when empty
    u8 flags;
};

Array *array_new(Symbol *sym);
Array *array_alias(Symbol *sym, i32 n, Scalar **list);
Scalar *array_fetch(Array *a, i32 key, bool create);
// An element of a by its script subscript: minus $[, a negative index then counts from the
// end; out of range gives scalar_undef (never created, also with create).
Scalar *array_element(Array *a, double subscript, bool create);
int array_store(Array *a, i32 key, Scalar *value);
int array_push_slow(Array *a, Scalar *value);
// Pushing into an empty slot within the block is a store and nothing else.
inline int array_push(Array *a, Scalar *value) {
    if (a->fill < a->max && !a->elements[a->fill + 1]) {
        a->elements[++a->fill] = value;
        return 0;
    }
    return array_push_slow(a, value);
}
Scalar *array_pop(Array *a);
Scalar *array_shift(Array *a);
void array_unshift(Array *a, i32 n);
i32 array_length(Array *a);
void array_set_length(Array *a, i32 newfill);
void array_clear(Array *a);
void array_free(Array *a);
