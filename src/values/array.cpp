// The Array record: a vector of Scalar slots with spare room in front left by shifts.
// Invariants: elements - base is the spare front room and those slots are empty; the block
// holds at least spare + max + 1 slots; fill <= max; an owning Array releases its Scalars
// (also the stale ones above fill) when it overwrites, clears or frees them, an alias never
// does. Freed aliases wait in a small pool for the next array_alias, never read meanwhile.
#include "values/values.h"

// Highest position an Array can hold: 2^31 - 1 elements.
constexpr i32 ARRAY_MAX_INDEX = INT32_MAX - 1;

static i64 spare_room(const Array *a) { return a->elements - a->base; }

static void empty_slots(Scalar **from, i64 count) {
    if (count > 0) memset(from, 0, (size_t)count * sizeof(Scalar *));
}

static Scalar *new_length_scalar(Symbol *sym) {
    Scalar *s = scalar_new(0);
    // Only a named Array has a $#name; an anonymous list has nothing to bind to.
    if (sym) scalar_attach_magic(s, sym, '#', nullptr, 0);
    return s;
}

// Resizes the block (which starts at elements) to newmax + 1 slots, emptying the new ones.
static void resize_block(Array *a, i64 newmax) {
    if (newmax > ARRAY_MAX_INDEX) newmax = ARRAY_MAX_INDEX;
    a->base = (Scalar **)mem_realloc(a->base, (size_t)(newmax + 1) * sizeof(Scalar *));
    a->elements = a->base;
    empty_slots(a->base + a->max + 1, newmax - a->max);
    a->max = (i32)newmax;
}

// Moves the live slots down over the spare front room.
static void fold_front_room(Array *a) {
    i64 spare = spare_room(a);
    if (spare == 0) return;
    memmove(a->base, a->elements, (size_t)(a->max + 1) * sizeof(Scalar *));
    empty_slots(a->base + a->max + 1, spare);
    a->max = (i32)(a->max + spare);
    a->elements = a->base;
}

// Makes room for key > max.
static void make_room(Array *a, i32 key) {
    if (key > ARRAY_MAX_INDEX) allocation_too_large((unsigned long)key + 1);
    if (spare_room(a) == 0) {
        if (!a->base) {
            i32 newmax = key > 3 ? key : 4;
            a->base = a->elements =
                (Scalar **)mem_calloc((size_t)newmax + 1, sizeof(Scalar *));
            a->max = newmax;
        } else {
            resize_block(a, (i64)key + a->max / 5);
        }
        return;
    }
    fold_front_room(a);
    // The folded-back room is used alone while the key stays well below the new end.
    if (key > a->max - 10) resize_block(a, (i64)key + a->max);
}

Array *array_new(Symbol *sym) {
    Array *a = (Array *)mem_alloc(sizeof(Array));
    a->elements = a->base = nullptr;
    a->length_scalar = new_length_scalar(sym);
    a->max = a->fill = -1;
    a->flags = ARRAY_OWNING;
    return a;
}

// Freed alias Arrays (the @_ of finished calls) keep their record, block and length
// Scalar here for the next array_alias: a call would otherwise allocate all three.
// A kept Array's elements start at its base and its block holds at least max + 1 slots.
constexpr int ALIAS_POOL_SIZE = 16;
static Array *alias_pool[ALIAS_POOL_SIZE];
static int alias_pool_count;

static bool keep_alias(Array *a) {
    if ((a->flags & ARRAY_OWNING) || alias_pool_count == ALIAS_POOL_SIZE || !a->base ||
        !a->length_scalar)
        return false;
    alias_pool[alias_pool_count++] = a;
    return true;
}

// A kept Array for n aliases of sym's elements; its length Scalar is made as good as new.
static Array *reuse_alias(Symbol *sym, i32 n) {
    if (alias_pool_count == 0) return nullptr;
    Array *a = alias_pool[--alias_pool_count];
    if (a->max + 1 < n) {
        a->base = (Scalar **)mem_realloc(a->base, ((size_t)n + 1) * sizeof(Scalar *));
        a->elements = a->base;
    }
    Scalar *ls = a->length_scalar;
    Scalar *m = ls->magic;
    bool bound_right = sym ? m && m->magic_kind == '#' : !m;
    if (ls->state != STATE_NORMAL || !bound_right) {
        scalar_free(ls);
        a->length_scalar = new_length_scalar(sym);
    } else {
        ls->flags = 0;
        ls->number_valid = 0;
        ls->value.count = 0;
        if (m) m->value.pointer = sym;
    }
    return a;
}

Array *array_alias(Symbol *sym, i32 n, Scalar **list) {
    if (n < 0) n = 0;
    Array *a = reuse_alias(sym, n);
    if (!a) {
        a = (Array *)mem_alloc(sizeof(Array));
        a->base = a->elements = (Scalar **)mem_calloc((size_t)n + 1, sizeof(Scalar *));
        a->length_scalar = new_length_scalar(sym);
    }
    a->max = a->fill = n - 1;
    a->flags = 0;
    for (i32 i = 0; i < n; i++) {
        a->base[i] = list[i];
        if (list[i]) list[i]->flags &= (u8)~SCALAR_TEMP;
    }
    return a;
}

Scalar *array_element(Array *a, double subscript, bool create) {
    i64 index = (i64)number_to_int32(subscript) - array_base;
    if (index < 0) index += (i64)a->fill + 1;
    if (index < 0 || index > ARRAY_MAX_INDEX) return &scalar_undef;
    return array_fetch(a, (i32)index, create);
}

Scalar *array_fetch(Array *a, i32 key, bool create) {
    if (key < 0 || key > a->fill) {
        if (!create || key < 0) return &scalar_undef;
        Scalar *s = (a->flags & ARRAY_OWNING) ? scalar_new(0) : scalar_temp_copy(&scalar_undef);
        array_store(a, key, s);
        return s;
    }
    Scalar *s = a->elements[key];
    if (s) return s;
    if (!create) return &scalar_undef;
    s = scalar_new(0);
    array_store(a, key, s);
    return s;
}

int array_store(Array *a, i32 key, Scalar *value) {
    if (key < 0) return 0;
    if (key > a->max) make_room(a, key);
    int released = 0;
    if (a->flags & ARRAY_OWNING) {
        // Slots passed on the way up may hold Scalars left behind by a shortening.
        for (i64 i = (i64)a->fill + 1; i < key; i++) {
            scalar_free(a->elements[i]);
            a->elements[i] = nullptr;
        }
        if (a->fill < key) a->fill = key;
        Scalar *old = a->elements[key];
        if (old && old != value) {
            scalar_free(old);
            released = 1;
        }
    }
    a->elements[key] = value;
    return released;
}

int array_push_slow(Array *a, Scalar *value) {
    if (a->fill >= ARRAY_MAX_INDEX) allocation_too_large((unsigned long)a->fill + 2);
    a->fill++;
    return array_store(a, a->fill, value);
}

Scalar *array_pop(Array *a) {
    if (a->fill < 0) return nullptr;
    Scalar *s = a->elements[a->fill];
    a->elements[a->fill] = nullptr;
    a->fill--;
    return s;
}

Scalar *array_shift(Array *a) {
    if (a->fill < 0) return nullptr;
    Scalar *s = a->elements[0];
    a->elements[0] = nullptr;
    a->elements++;
    a->max--;
    a->fill--;
    return s;
}

void array_unshift(Array *a, i32 n) {
    if (n <= 0) return;
    if (spare_room(a) >= n) {
        a->max += n;
        a->fill += n;
        a->elements -= n;
        empty_slots(a->elements, n);
        return;
    }
    i32 old_fill = a->fill;
    i64 new_fill = (i64)old_fill + n;
    if (new_fill > ARRAY_MAX_INDEX) allocation_too_large((unsigned long)new_fill + 1);
    array_store(a, (i32)new_fill, nullptr);
    a->fill = (i32)new_fill;
    memmove(a->elements + n, a->elements, (size_t)(old_fill + 1) * sizeof(Scalar *));
    empty_slots(a->elements, n);
}

i32 array_length(Array *a) { return a->fill; }

void array_set_length(Array *a, i32 newfill) {
    if (newfill < 0) newfill = -1;
    if (newfill <= a->max) a->fill = newfill;
    else array_store(a, newfill, nullptr);
}

// Releases every Scalar in the slots (after folding the front room back).
static void release_elements(Array *a) {
    for (i64 i = 0; i <= a->max; i++) {
        scalar_free(a->elements[i]);
        a->elements[i] = nullptr;
    }
}

void array_clear(Array *a) {
    if (!a || !(a->flags & ARRAY_OWNING) || a->max < 0) return;
    a->max = (i32)(a->max + spare_room(a));
    a->elements = a->base;
    release_elements(a);
    a->fill = -1;
}

void array_free(Array *a) {
    if (!a) return;
    if (a->base) {
        a->max = (i32)(a->max + spare_room(a));
        a->elements = a->base;
    }
    if (keep_alias(a)) return;
    if (a->flags & ARRAY_OWNING) release_elements(a);
    scalar_free(a->length_scalar);
    mem_free(a->base);
    mem_free(a);
}
