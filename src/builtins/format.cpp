// Formats and write: the values lines compiled on first use, the filling of picture
// pieces into an output record, and the paging of records on a handle.
// Invariants: a record is filled by index (its buffer may move while values are being
// evaluated); a record being filled is never handed to a nested write, which gets a record
// of its own; a ^ field changes only a variable that may be assigned to.
#include <cstdio>

#include "builtins/format.h"
#include "exec/exec.h"
#include "front/construct.h"
#include "front/free.h"
#include "front/lexer.h"
#include "platform/platform.h"

// ---------------------------------------------------------------------------------------
// The output record

// An output record: the filled text (NUL-terminated, length bytes) and its line count.
// The buffer grows as needed up to the 16-bit size limit and is reused.
struct FormatRecord {
    char *text;
    u32 length;
    u32 size;
    i32 lines;
};

static void record_room(FormatRecord *r, u32 n) {
    u64 need = (u64)r->length + n + 1;
    if (need <= r->size) return;
    // The record's size is 16-bit, as for every text: a larger record (a ~~ line whose
    // values never run out, for one) stops the program instead of growing forever.
    if (need > TEXT_SIZE_LIMIT) allocation_too_large((unsigned long)need);
    u32 size = r->size ? r->size : 256;
    while (size < need) size = size * 2 > TEXT_SIZE_LIMIT ? TEXT_SIZE_LIMIT : size * 2;
    r->text = static_cast<char *>(mem_realloc(r->text, size));
    r->size = size;
}

static void put(FormatRecord *r, const char *t, u32 n) {
    record_room(r, n);
    memcpy(r->text + r->length, t, n);
    r->length += n;
}

static void put_spaces(FormatRecord *r, i32 n) {
    if (n <= 0) return;
    record_room(r, (u32)n);
    memset(r->text + r->length, ' ', (size_t)n);
    r->length += (u32)n;
}

static void put_char(FormatRecord *r, char c) { put(r, &c, 1); }

// The current line's start: after the last newline, or the record's start.
static u32 line_begin(const FormatRecord *r) {
    u32 k = r->length;
    while (k > 0 && r->text[k - 1] != '\n') k--;
    return k;
}

static void trim_line_end(FormatRecord *r) {
    while (r->length > 0 && (r->text[r->length - 1] == ' ' || r->text[r->length - 1] == '\t'))
        r->length--;
}

// ---------------------------------------------------------------------------------------
// Compiling a values line

// Swaps in the package and line of a values line while it is parsed; put back on every
// exit, a fatal error included.
struct ValuesScope {
    SymbolTable *package;
    Command *command;
    Command position;
    ValuesScope(FormatLine *first) : package(current_package), command(current_command) {
        position = current_command ? *current_command : compile_position;
        position.line = first->line;
        current_package = static_cast<SymbolTable *>(first->values_text->value.pointer);
        if (!current_package) current_package = package;
        current_command = &position;
    }
    ~ValuesScope() {
        current_package = package;
        current_command = command;
    }
};

// Whether an item can be the variable of a ^ field; its operand is made assignable when
// `convert` is set.
static bool chop_operand(Operand &o, bool convert) {
    u16 held = o.kind & (u16)~A_MASK;
    switch (operand_kind(o)) {
    case A_STAB:
    case A_LVAL:
        if (convert) o.kind = (u16)(A_LVAL | held);
        return true;
    case A_ARYSTAB:  // an element with a constant subscript
    case A_LARYSTAB:
        if (convert) o.kind = (u16)(A_LARYSTAB | held);
        return true;
    case A_EXPR:
    case A_LEXPR:
        if (!convert) return true;
        o.kind = (u16)(A_LEXPR | held);
        o.flags &= (u16)~FLAG_LIST;
        // Elements are created for the store, as for any assignment target.
        if (o.p.node->op == OP_AELEM) o.p.node->op = OP_LAELEM;
        if (o.p.node->op == OP_HELEM) o.p.node->op = OP_LHELEM;
        return true;
    default:
        return false;
    }
}

// The message a values line gives, or none: each item takes the next field piece of the
// line, and a ^ field needs an lvalue.
static const char *values_fault(OpNode *list, FormatLine *first) {
    FormatLine *piece = first;
    for (int i = 1; i < list->count; i++) {  // the last item, $$, only ends the list
        if (!piece || piece->kind == 0) return "Too many field values";
        if ((piece->flags & FORM_CHOP) && !chop_operand(list->arg[i], false))
            return "^ field requires scalar lvalue";
        piece = piece->next;
    }
    if (piece && piece->kind != 0) return "Not enough field values";
    return nullptr;
}

static void format_compile_values(FormatLine *first) {
    ValuesScope scope(first);  // messages name the values line
    OpNode *list = parse_list(first->values_text);
    if (const char *fault = values_fault(list, first)) {
        free_expression(list);
        fatal_error("%s", fault);
    }
    FormatLine *piece = first;
    for (int i = 1; i < list->count; i++, piece = piece->next) {
        OpNode *item = op_alloc(1);
        item->op = OP_ITEM;
        item->arg[1] = list->arg[i];
        list->arg[i] = Operand{};
        if (piece->flags & FORM_CHOP) chop_operand(item->arg[1], true);
        piece->value_expr = item;
    }
    free_expression(list);
    scalar_free(first->values_text);
    first->values_text = nullptr;
}

// ---------------------------------------------------------------------------------------
// Filling

// The value of a field. A ^ field yields its variable itself (writable unless it is one
// of the shared constants), every other field a copy.
static Scalar *field_value(FormatLine *f, i32 sp, bool *writable) {
    bool chop = f->flags & FORM_CHOP;
    i32 top = evaluate(f->value_expr, chop ? CONTEXT_LIST : CONTEXT_SCALAR, sp);
    Scalar *v = top > sp ? stack_vector()[sp + 1] : &scalar_undef;
    if (!v) v = &scalar_undef;
    if (!chop)
        *writable = v == f->value_expr->target;  // the field's own copy
    else
        *writable = v != &scalar_undef && v != &scalar_yes && v != &scalar_no &&
                    !glob_value_symbol(v);
    return v;
}

static bool is_break(char c) {
    return c && strchr(break_characters ? break_characters : " \n-", c) != nullptr;
}

static bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

static bool ends_line(const FormatLine *f) {
    return f->next && f->next->literal_length && f->next->literal[0] == '\n';
}

// A text field (left, right or centred): copies what fits from the value, keeps a ^ field
// to whole words, and takes the printed part off its variable.
static void text_field(FormatRecord *r, FormatLine *f, i32 sp, bool *blank) {
    bool writable;
    Scalar *s = field_value(f, sp, &writable);
    bool chop = f->flags & FORM_CHOP;
    char *text = scalar_to_string(s);
    u32 len = s->flags && s->text ? s->length : 0;
    char *p = text, *end = text + len;
    u32 start = r->length;
    i32 width = f->width;
    char *chophere = nullptr;
    while (width > 0 && p < end && *p != '\n') {
        char c = *p;
        if (c == '\t') {
            c = ' ';
            if (writable) *p = ' ';
        }
        if (c != ' ') *blank = false;
        put_char(r, c);
        width--;
        p++;
        if (is_break(c)) chophere = p;
        // A ^ field runs on across the variable's line breaks.
        if (chop && writable && p < end && *p == '\n') *p = ' ';
    }
    if (width > 0 || p >= end || (chophere && is_break(*p))) chophere = p;
    if (chop) {
        if (!chophere) chophere = p;
        u32 back = (u32)(p - chophere);
        r->length -= back;
        width += (i32)back;
        u32 rest = (u32)(end - chophere);
        if ((f->flags & FORM_ELLIPSIS) && f->kind == 1 && rest && !(rest == 1 && *chophere == '\n')) {
            while (width < 3 && r->length > start) {
                r->length--;
                width++;
            }
            while (r->length > start && r->text[r->length - 1] == ' ') {
                r->length--;
                width++;
            }
            i32 dots = width < 3 ? width : 3;
            put(r, "...", (u32)dots);
            width -= dots;
        }
        while (chophere < end && is_break(*chophere) && is_white(*chophere)) chophere++;
        if (writable && chophere > text) {
            scalar_cut_front(s, chophere);
            scalar_set_magic(s);
        }
    }
    if (f->kind == 1) {
        if (!ends_line(f)) put_spaces(r, width);
        return;
    }
    // Right and centred: the padding goes in front of the copied text.
    i32 before = f->kind == 2 ? width : width - width / 2;
    i32 after = f->kind == 2 ? 0 : width / 2;
    u32 copied = r->length - start;
    record_room(r, (u32)before);
    memmove(r->text + start + before, r->text + start, copied);
    memset(r->text + start, ' ', (size_t)before);
    r->length += (u32)before;
    if (!ends_line(f)) put_spaces(r, after);
}

// @*: the value's lines as they are, ended by a newline.
static void multi_line_field(FormatRecord *r, FormatLine *f, i32 sp) {
    bool writable;
    Scalar *s = field_value(f, sp, &writable);
    const char *t = scalar_to_string(s);
    u32 len = s->flags && s->text ? s->length : 0;
    put(r, t, len);
    i32 newlines = 0;
    for (u32 i = 0; i < len; i++) newlines += t[i] == '\n';
    r->lines += newlines - 1;
    if (len && t[len - 1] != '\n') {
        put_char(r, '\n');
        r->lines++;
    }
}

// @##.##: the number in exactly the field's width (a wider one loses its right end).
static void numeric_field(FormatRecord *r, FormatLine *f, i32 sp, bool *blank) {
    bool writable;
    Scalar *v = field_value(f, sp, &writable);
    if ((f->flags & FORM_CHOP) && !scalar_defined(v)) {
        put_spaces(r, f->width);
        return;
    }
    double x = scalar_to_number(v);
    int width = f->width, decimals = f->decimals;
    bool point = f->flags & FORM_DECIMAL_POINT;
    char small[128];
    int n = point ? snprintf(small, sizeof small, "%#*.*f", width, decimals, x)
                  : snprintf(small, sizeof small, "%*.0f", width, x);
    if (n < 0) n = 0;
    const char *text = small;
    char *big = nullptr;
    if (n >= (int)sizeof small) {
        big = static_cast<char *>(mem_alloc((size_t)n + 1));
        if (point)
            snprintf(big, (size_t)n + 1, "%#*.*f", width, decimals, x);
        else
            snprintf(big, (size_t)n + 1, "%*.0f", width, x);
        text = big;
    }
    put(r, text, (u32)(n < width ? n : width));
    mem_free(big);
    *blank = false;
}

static void format_fill(FormatRecord *r, FormatLine *first, i32 sp) {
    r->length = 0;
    r->lines = 0;
    record_room(r, 1);
    bool blank = true;  // nothing but spaces from fields on this line so far
    FormatLine *line_start = first;
    for (FormatLine *f = first; f;) {
        FormatLine *next = f->next;
        for (u32 i = 0; i < f->literal_length; i++) {
            char c = f->literal[i];
            if (c != '\n') {
                put_char(r, c);
                continue;
            }
            if (blank && (f->flags & (FORM_SUPPRESS_BLANK | FORM_REPEAT)))
                r->length = line_begin(r);  // the whole line goes, its literal text too
            else
                trim_line_end(r);
            if (f->flags & FORM_SUPPRESS_BLANK) {
                if (blank || r->length == 0 || r->text[r->length - 1] == '\n') {
                    r->lines--;
                    line_start = f->next;
                    break;
                }
                if (f->flags & FORM_REPEAT) {  // the line is filled again
                    next = line_start;
                    blank = true;
                    put_char(r, '\n');
                    continue;
                }
            }
            line_start = f->next;
            blank = true;
            put_char(r, '\n');
        }
        if (f->values_text) format_compile_values(f);
        switch (f->kind) {
        case 0:
            r->lines++;
            break;
        case 1:
        case 2:
        case 3:
            text_field(r, f, sp, &blank);
            break;
        case 4:
            multi_line_field(r, f, sp);
            line_start = f->next;
            break;
        default:
            numeric_field(r, f, sp, &blank);
            break;
        }
        f = next;
    }
    r->text[r->length] = '\0';
}

// ---------------------------------------------------------------------------------------
// Paging and write

// The records of write and of the top of page. A write reached while they are being
// filled (a value that itself calls write) gets fresh ones, released when it ends.
static FormatRecord shared_body, shared_top;
static bool records_busy;

struct RecordScope {
    FormatRecord own_body{}, own_top{};
    FormatRecord *body, *top;
    bool owner;
    RecordScope() : owner(!records_busy) {
        body = owner ? &shared_body : &own_body;
        top = owner ? &shared_top : &own_top;
        records_busy = true;
    }
    ~RecordScope() {
        mem_free(own_body.text);
        mem_free(own_top.text);
        if (owner) records_busy = false;
    }
};

static bool put_record(HostStream *out, const FormatRecord *r) {
    return r->length == 0 || (stream_write(r->text, r->length, out) > 0 && !stream_error(out));
}

// The top-of-page format of a handle (fh), or none; a handle without one never pages.
static Symbol *top_format(Symbol *handle, FileHandle *fh) {
    if (fh->top_format_symbol) return fh->top_format_symbol;
    if (!fh->top_format_name) {
        if (!fh->format_name) fh->format_name = copy_string(symbol_name(handle));
        Scalar *name = scalar_temp_copy(&scalar_no);
        scalar_set_string(name, fh->format_name);
        scalar_append_string(name, "_TOP");
        Symbol *own = symbol_lookup(name->text, 0);
        fh->top_format_name = copy_string(own && symbol_format(own) ? name->text : "top");
    }
    Symbol *top = symbol_lookup(fh->top_format_name, 0);
    if (!top || !symbol_format(top)) return nullptr;
    fh->top_format_symbol = top;
    return top;
}

// Prints a filled record, starting a new page first when it does not fit.
static bool page_and_print(FormatRecord *r, FormatRecord *top_record, Symbol *handle,
                           FileHandle *fh, i32 sp) {
    HostStream *out = fh->output;
    bool ok = true;
    if (fh->lines_left < r->lines) {
        Symbol *top = top_format(handle, fh);
        if (!top) {
            fh->lines_left = 100000000;  // no top of page: the page never ends
        } else {
            if (fh->lines_left >= 0 && fh->page_number > 0 && form_feed)
                ok = scalar_length(form_feed) == 0 ||
                     (stream_write(scalar_to_string(form_feed), form_feed->length, out) > 0 &&
                      !stream_error(out));
            fh->lines_left = fh->page_length;
            fh->page_number++;
            format_fill(top_record, symbol_format(top), sp);
            ok = put_record(out, top_record) && ok;
            fh->lines_left -= top_record->lines;
        }
    }
    ok = put_record(out, r) && ok;
    fh->lines_left -= r->lines;
    return ok;
}

bool format_write_handle(Symbol *handle, i32 sp) {
    if (!handle) handle = default_output_symbol;
    FileHandle *fh = handle ? symbol_file_handle(handle) : nullptr;
    if (!fh) return false;
    // The handle becomes the current output handle: $% $= $- $^ $~ in its formats (and
    // after the write) are the handle's own.
    current_output_symbol = handle;
    current_output = fh;
    FormatLine *form = fh->format_symbol ? symbol_format(fh->format_symbol) : symbol_format(handle);
    if (!form || !fh->output) {
        if (warnings_enabled)
            warn_message(!form ? "No format for filehandle"
                         : fh->input ? "Filehandle only opened for input"
                                     : "Write on closed filehandle");
        return false;
    }
    RecordScope records;
    format_fill(records.body, form, sp);
    bool ok = page_and_print(records.body, records.top, handle, fh, sp);
    if ((fh->flags & FH_FLUSH) && stream_flush(fh->output) < 0) ok = false;
    return ok;
}
