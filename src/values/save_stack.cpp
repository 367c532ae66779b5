// The save stack: what local, package, blocks and subroutine calls must put back, newest
// first. Each entry is a Scalar whose state byte is its kind; a local'd scalar takes two
// entries (the Scalar, then a copy of its old contents). A call frame, and the body of
// fresh *name slots a clearing entry took over, live in their entry's own text buffer;
// every other kind uses the text field for an address only.
#include "exec/frame.h"
#include "values/values.h"

Array *save_stack;

Scalar *save_push_entry(u8 kind) {
    Scalar *e = scalar_new(0);
    if (e->text) {
        mem_free(e->text);  // the text field carries an address from here on
        e->text = nullptr;
        e->size = 0;
    }
    e->state = kind;
    array_push(save_stack, e);
    return e;
}

// A Symbol (local(*x)) keeps a copy of its body itself, which never leaves the save stack:
// its slots then have two users, as after an alias.
void save_scalar_value(Scalar *s) {
    array_push(save_stack, s);
    Scalar *copy = scalar_new(0);
    if (is_symbol(s)) {
        symbol_body(s)->symbol_flags |= SYMBOL_SHARED;
        scalar_set_text(copy, s->text, s->length);
        copy->value = s->value;
        reinterpret_cast<SymbolBody *>(copy->text)->symbol_flags |= SYMBOL_SHARED;
    } else {
        scalar_copy(copy, s);
    }
    array_push(save_stack, copy);
}

void save_int16(i16 *address) {
    Scalar *e = save_push_entry(SAVE_INT16);
    e->text = reinterpret_cast<char *>(address);
    e->value.count = *address;
}

void save_int32(i32 *address) {
    Scalar *e = save_push_entry(SAVE_INT32);
    e->text = reinterpret_cast<char *>(address);
    e->value.count = *address;
}

void save_scalar_slot(Scalar **address) {
    Scalar *e = save_push_entry(SAVE_SCALAR_SLOT);
    e->text = reinterpret_cast<char *>(address);
    e->magic = *address;
}

void save_pointer_slot(void **address) { save_scalar_slot(reinterpret_cast<Scalar **>(address)); }

void save_hash_slot(Hash **address) {
    Scalar *e = save_push_entry(SAVE_HASH_SLOT);
    e->text = reinterpret_cast<char *>(address);
    e->value.pointer = *address;
}

void save_array_slot(Array **address) {
    Scalar *e = save_push_entry(SAVE_ARRAY_SLOT);
    e->text = reinterpret_cast<char *>(address);
    e->value.pointer = *address;
}

// *name = "" gives the name fresh slots, which this entry clears when the block ends (the
// assignment records the fresh value Scalar in the entry's value field). The slots the name
// loses are dropped (other names and saved values may still use them), with one exception:
// when a recent clearing entry of this name recorded the very slots the name still has,
// they are the fresh slots of an earlier run of the same assignment (a loop repeats it) and
// would otherwise be lost. That entry keeps a copy of the body in its buffer and releases
// those slots when it is restored: after everything saved later, which may still refer to
// them, has been put back.
// How far below the top of the save stack the earlier clearing entry is looked for.
constexpr i32 RENEWAL_SEARCH = 64;

// The body the Symbol's buffer still holds: the store action runs after the Symbol took
// the assigned text (which overwrote the first byte at most) or lost its valid text.
static SymbolBody *body_in_buffer(Symbol *sym) {
    if (!sym->text || sym->size <= SYMBOL_BODY_SIZE || memcmp(sym->text + 1, "tB", 3) != 0)
        return nullptr;
    return reinterpret_cast<SymbolBody *>(sym->text);
}

// Whether the Symbol holds slots of its own that no other name or value shares, which a
// clearing may release. After `*x = *y` inside the block it holds y's slots instead, and
// after `*z = *x` z uses x's: those stay where they are.
static bool holds_own_slots(Symbol *sym) {
    return is_symbol(sym) && symbol_body(sym)->effective == sym &&
           !(symbol_body(sym)->symbol_flags & SYMBOL_SHARED);
}

// Gives the Symbol empty slots of its own again, without releasing the ones it holds.
static void renew_symbol(Symbol *sym) {
    if (is_symbol(sym)) symbol_make_body(sym, symbol_name(sym), symbol_name_length(sym), nullptr);
}

// The empty slots a clearing just gave a Symbol: its own body, holding nothing but an
// empty scalar. Nothing can refer to them yet when the Symbol's saved body comes back.
static bool holds_untouched_slots(Scalar *sym, Scalar *saved) {
    if (!is_symbol(sym) || !saved->flags || !is_symbol_body(saved->text, saved->length))
        return false;
    SymbolBody *body = symbol_body(sym);
    SymbolBody *old = reinterpret_cast<SymbolBody *>(saved->text);
    Scalar *v = body->value;
    return body->effective == sym && !(body->symbol_flags & SYMBOL_SHARED) && v &&
           v != old->value && !v->flags && !v->number_valid &&
           !v->magic && !body->array && !body->hash && !body->file_handle && !body->format &&
           !body->subroutine;
}

static Scalar *fresh_slots_entry(Symbol *sym) {
    SymbolBody *body = body_in_buffer(sym);
    if (!body || body->effective != sym) return nullptr;
    Scalar *value = body->value;
    i32 lowest = save_stack->fill - RENEWAL_SEARCH;
    for (i32 k = save_stack->fill; k >= 0 && k > lowest; k--) {
        Scalar *e = save_stack->elements[k];
        if (!e || e->state != SAVE_SYMBOL_CLEAR || e->magic != sym) continue;
        bool own = value && e->value.pointer == value && e->length != SYMBOL_BODY_SIZE;
        return own ? e : nullptr;
    }
    return nullptr;
}

void schedule_symbol_clear(Symbol *sym) {
    if (Scalar *earlier = fresh_slots_entry(sym)) {
        earlier->text = (char *)mem_alloc(SYMBOL_BODY_SIZE + 1);
        earlier->size = SYMBOL_BODY_SIZE + 1;
        memcpy(earlier->text, sym->text, SYMBOL_BODY_SIZE);
        earlier->length = SYMBOL_BODY_SIZE;
    }
    Scalar *e = save_push_entry(SAVE_SYMBOL_CLEAR);
    e->magic = sym;
}

// Restores one entry of a kind other than a saved scalar value; the entry is released.
static void restore_entry(Scalar *e) {
    switch (e->state) {
    case SAVE_ARRAY: {
        Symbol *sym = static_cast<Symbol *>(e->value.pointer);
        array_free(symbol_array(sym));
        symbol_array(sym) = reinterpret_cast<Array *>(e->text);
        break;
    }
    case SAVE_HASH: {
        Symbol *sym = static_cast<Symbol *>(e->value.pointer);
        hash_free(symbol_hash(sym), false);  // the dbm file itself is left alone
        symbol_hash(sym) = reinterpret_cast<Hash *>(e->text);
        break;
    }
    case SAVE_INT16:
        *reinterpret_cast<i16 *>(e->text) = (i16)e->value.count;
        break;
    case SAVE_INT32:
        *reinterpret_cast<i32 *>(e->text) = (i32)e->value.count;
        break;
    case SAVE_SCALAR_SLOT:
        *reinterpret_cast<Scalar **>(e->text) = e->magic;
        e->magic = nullptr;
        break;
    case SAVE_HASH_SLOT:
        *reinterpret_cast<Hash **>(e->text) = static_cast<Hash *>(e->value.pointer);
        break;
    case SAVE_ARRAY_SLOT:
        *reinterpret_cast<Array **>(e->text) = static_cast<Array *>(e->value.pointer);
        break;
    case SAVE_SYMBOL_CLEAR:
        if (e->text && e->length == SYMBOL_BODY_SIZE) {
            // The fresh slots of this entry's assignment, which a later run of it replaced.
            SymbolBody *earlier = reinterpret_cast<SymbolBody *>(e->text);
            if (!(earlier->symbol_flags & SYMBOL_SHARED)) symbol_release_slots(e->magic, earlier);
            if (holds_own_slots(e->magic))
                symbol_clear(e->magic);
            else
                renew_symbol(e->magic);
            e->magic = nullptr;
            e->length = 0;
            e->state = 0;
            scalar_free(e);
            return;
        }
        if (holds_own_slots(e->magic))
            symbol_clear(e->magic);
        else
            renew_symbol(e->magic);
        e->magic = nullptr;
        break;
    case SAVE_FRAME:  // the frame is the entry's own buffer, released with it
        frame_restore(e);
        e->state = 0;
        scalar_free(e);
        return;
    default:
        fatal_error("panic: restorelist inconsistency");
    }
    e->text = nullptr;  // it held an address, not a buffer of its own
    e->size = 0;
    e->state = 0;
    scalar_free(e);
}

// local(*x) ends: the saved body is copied back into the Symbol's own buffer rather
// than swapped in with its buffer, because a foreach loop running around the local may
// hold the address of the value slot in that buffer. Consumes the saved copy.
static bool restore_body_in_place(Scalar *sym, Scalar *saved) {
    if (!saved->flags || !is_symbol_body(saved->text, saved->length) || !body_in_buffer(sym))
        return false;
    scalar_undo_cut(sym);
    memcpy(sym->text, saved->text, SYMBOL_BODY_SIZE + 1);
    sym->length = SYMBOL_BODY_SIZE;
    sym->flags = saved->flags;
    sym->number_valid = saved->number_valid;
    sym->value = saved->value;
    scalar_free(saved);
    return true;
}

void unwind_save_stack(i32 depth) {
    if (depth < -1) fatal_error("panic: corrupt saved stack index");
    if (internal_checks && depth > save_stack->fill)
        fatal_error("panic: save stack restored to a depth above its top");
    while (save_stack->fill > depth) {
        Scalar *e = array_pop(save_stack);
        if (e->state == SAVE_SCALAR || e->state == 1) {
            Scalar *s = array_pop(save_stack);
            if (!s) fatal_error("panic: restorelist inconsistency");
            // local(*x) ends: the empty slots its clearing left would be lost under the
            // body that comes back.
            if (holds_untouched_slots(s, e)) symbol_release_slots(s, symbol_body(s));
            if (!restore_body_in_place(s, e)) scalar_take(s, e);  // consumes the copy
            if (is_symbol(s)) symbol_note_placed_body(s);  // the body it had comes back
            if (s->magic) magic_set(s->magic, s);
            continue;
        }
        restore_entry(e);
    }
}
