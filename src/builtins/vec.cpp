// vec: bit fields of strings. Fields of 8, 16 and 32 bits are whole bytes, most significant
// first; fields of 1 to 7 bits lie within one byte, from its low bits up, and bits that
// would pass the byte's end read as 0 and are never written. A binding made for a store
// serves that one store and is then undone.
#include "tree/tree.h"
#include "builtins/vec.h"
#include "exec/operations.h"

// Where a bound field lies: the byte in the lvalue offset; the width in the low byte of
// the lvalue length and, for widths up to 7, the bit within the byte in its high byte.
// (A bit position would not fit 16 bits for fields past the 8th kilobyte.)
static u16 field_code(i64 width, i64 bit) { return (u16)(width | (bit << 8)); }

// The string's bytes changed under it: its number and search data no longer hold.
static void text_changed(Scalar *s) {
    if (s->flags & SCALAR_FAST_SEARCH) s->state = STATE_NORMAL;
    s->flags = SCALAR_TEXT_VALID;
    s->number_valid = 0;
}

// Grows s with zero bytes to at least need bytes.
static void grow_zeroed(Scalar *s, u32 need) {
    if (s->length >= need) return;
    u32 old = s->length;
    scalar_grow(s, need + 1);
    memset(s->text + old, 0, need - old);
    s->length = (u16)need;
    s->text[need] = '\0';
    text_changed(s);
}

static double field_value(const u8 *b, i64 width, i64 bit) {
    switch (width) {
    case 8: return b[0];
    case 16: return (double)((u32)b[0] << 8 | b[1]);
    case 32: return (double)((u32)b[0] << 24 | (u32)b[1] << 16 | (u32)b[2] << 8 | b[3]);
    default:
        if (width > 7) return 0;
        return (double)((b[0] >> bit) & ((1u << width) - 1));
    }
}

Scalar *vec_get(OpNode *node, Scalar *subject, Scalar *s, Scalar *offset_value,
                Scalar *width_value) {
    // A *name value's text is its Symbol's slots: a field of it is never bound for a
    // store, which would overwrite the slots' addresses.
    bool lvalue = s == subject && s != &scalar_undef;
    if (lvalue) {
        subject = node->target;
        subject->magic = nullptr;  // an earlier binding that was never stored through
    }
    i64 offset = number_to_int16(scalar_to_number(offset_value));
    i64 width = number_to_int16(scalar_to_number(width_value));
    scalar_to_string(s);
    // The (int) conversions keep the Part's 16-bit arguments; their product, a bit
    // position, is taken in full so that every byte of a string can be reached.
    i64 pos = offset * width;
    double value = 0;
    if (pos >= 0 && width >= 1 && !(lvalue && glob_value_symbol(s))) {
        i64 need = (pos + width + 7) / 8;
        if (lvalue && need > TEXT_SIZE_LIMIT) allocation_too_large((unsigned long)need + 1);
        if (lvalue) grow_zeroed(s, (u32)need);
        if (s->length >= need) {
            i64 byte = pos / 8, bit = pos % 8;
            value = field_value(reinterpret_cast<const u8 *>(s->text) + byte, width, bit);
            if (lvalue) {
                subject->magic = s;
                s->magic_kind = 'v';
                lvalue_offset(subject) = (u16)byte;
                lvalue_length(subject) = field_code(width, width > 7 ? 0 : bit);
            }
        }
    }
    scalar_set_number(subject, value);
    return subject;
}

void vec_store(Scalar *s, Scalar *stored) {
    u32 value = (u32)number_to_int32(scalar_to_number(stored));
    s->magic_kind = 0;
    stored->magic = nullptr;
    if (s->state == STATE_FREE || s == &scalar_undef || glob_value_symbol(s)) return;
    u32 byte = lvalue_offset(stored);
    u32 width = lvalue_length(stored) & 0xff, bit = lvalue_length(stored) >> 8;
    u32 bytes = width == 8 ? 1 : width == 16 ? 2 : width == 32 ? 4 : width < 8 ? 1 : 0;
    if (!bytes) return;
    // The value side of the assignment may have shortened the string since the binding.
    scalar_to_string(s);
    grow_zeroed(s, byte + bytes);
    u8 *b = reinterpret_cast<u8 *>(s->text) + byte;
    switch (width) {
    case 8: b[0] = (u8)value; break;
    case 16: b[0] = (u8)(value >> 8); b[1] = (u8)value; break;
    case 32:
        b[0] = (u8)(value >> 24);
        b[1] = (u8)(value >> 16);
        b[2] = (u8)(value >> 8);
        b[3] = (u8)value;
        break;
    default: {
        u32 mask = ((1u << width) - 1) << bit;  // bits past the byte's end drop out
        b[0] = (u8)((b[0] & ~mask) | ((value << bit) & mask));
        break;
    }
    }
    text_changed(s);
}
