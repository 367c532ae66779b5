// Building an interpolated string's value: its template with the values of its list
// expression (evaluated above the given stack top), the \U \L \u \l case regions applied.
// A string not compiled yet is compiled first, in the package of the running statement.
#include "exec/exec.h"
#include "front/lexer.h"

static void append(Scalar *s, const char *text, size_t n) {
    if (n) scalar_append_text(s, text, (u32)n);
}

static void append_byte(Scalar *s, char c) { scalar_append_text(s, &c, 1); }

enum CaseMode : u8 { CASE_NONE, CASE_UPPER, CASE_LOWER };

struct CaseRegion {
    u32 start = 0;
    CaseMode whole = CASE_NONE;
    CaseMode first = CASE_NONE;
};

static void change_case(char *from, char *to, CaseMode mode) {
    if (mode == CASE_UPPER) text_upper_case(from, to);
    else if (mode == CASE_LOWER) text_lower_case(from, to);
}

// Applies the region's modes to the text written since it began; an empty region keeps
// its modes for the next one.
static void finish_region(Scalar *d, CaseRegion &r) {
    if (d->length <= r.start) return;
    change_case(d->text + r.start, d->text + d->length, r.whole);
    change_case(d->text + r.start, d->text + r.start + 1, r.first);
    r.first = CASE_NONE;
}

static void open_region(Scalar *d, CaseRegion &r, char letter) {
    finish_region(d, r);
    r.start = d->length;
    switch (letter) {
    case 'U': r.whole = CASE_UPPER; break;
    case 'L': r.whole = CASE_LOWER; break;
    case 'u': r.first = CASE_UPPER; break;
    case 'l': r.first = CASE_LOWER; break;
    default: r.whole = r.first = CASE_NONE; break;
    }
}

Scalar *interp_run(Scalar *destination, Scalar *string, i32 top) {
    if (destination == &scalar_undef) return nullptr;
    if (!(string->flags & SCALAR_INTERP)) {
        i32 depth = save_stack->fill;
        save_hash_slot(&current_package);
        if (current_command && current_command->package) current_package = current_command->package;
        interp_compile(string);
        unwind_save_stack(depth);
    }
    OpNode *list = static_cast<OpNode *>(string->value.pointer);
    i32 last = top;
    if (list) last = evaluate(list, CONTEXT_LIST, top);
    i32 next = top + 1;
    scalar_set_text(destination, "", 0);
    const char *s = string->text, *end = s + string->length;
    CaseRegion region;
    while (s < end) {
        const char *dollar = static_cast<const char *>(memchr(s, '$', (size_t)(end - s)));
        if (!dollar) dollar = end;
        append(destination, s, (size_t)(dollar - s));
        s = dollar;
        if (s >= end) break;
        if (s + 1 >= end) {  // a final $ is itself
            append_byte(destination, '$');
            break;
        }
        switch (s[1]) {
        case 'a':
            if (next <= last) scalar_append_scalar(destination, stack_vector()[next++]);
            s += 2;
            break;
        case 'b':
            if (s + 2 < end) append_byte(destination, s[2]);
            s = s + 3 < end ? s + 3 : end;
            break;
        case 'c':
            if (s + 2 < end) open_region(destination, region, s[2]);
            s = s + 3 < end ? s + 3 : end;
            break;
        default:
            fatal_error("panic: unknown interp cookie\n");
        }
    }
    return destination;
}
