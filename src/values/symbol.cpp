// Symbols and packages: name lookup with package qualification, the package tables, file
// and generated Symbols, the single-use name check and reset of variables.
// A Symbol is a Scalar whose text is a SymbolBody ("StB" header, length SYMBOL_BODY_SIZE,
// flags 1); its magic record (kind '*') holds its name and, after the name's NUL, the table
// it lives in, so the name and package survive whatever is assigned over the body.
#include <cstdio>
#include <unistd.h>

#include "front/free.h"
#include "host/close.h"
#include "platform/platform.h"
#include "tree/statement.h"
#include "values/values.h"

SymbolTable *main_package;
SymbolTable *current_package;
Scalar *current_package_name;
bool compiling;


static bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Names that always live in the main package, whatever the current package.
static bool forced_into_main(const char *name) {
    static const char *const forced[] = {"ARGV", "ARGVOUT", "ENV",    "INC",
                                         "SIG",  "STDIN",   "STDOUT", "STDERR"};
    for (const char *f : forced)
        if (strcmp(name, f) == 0) return true;
    return false;
}

// The table recorded in a '*' record (or its 'X' copy) after the name.
static SymbolTable *record_table(Scalar *record) {
    SymbolTable *table = nullptr;
    if (record && (record->magic_kind == '*' || record->magic_kind == 'X') && record->text &&
        record->size >= record->length + 1 + sizeof table)
        memcpy(&table, record->text + record->length + 1, sizeof table);
    return table;
}

static void attach_symbol_record(Symbol *sym, const char *name, u32 len, SymbolTable *table) {
    if (is_symbol_scalar(sym)) return;
    // A table slot assigned a value before it became a Symbol may carry that value's record
    // (a *name copy's 'X'): the Symbol's own record takes its place.
    scalar_free(sym->magic);
    sym->magic = nullptr;
    scalar_attach_magic(sym, sym, '*', name, len);
    Scalar *record = sym->magic;
    scalar_grow(record, len + 1 + sizeof table);
    record->text[len] = '\0';
    memcpy(record->text + len + 1, &table, sizeof table);
}

// Makes sym a Symbol with empty slots. A Symbol that already has its record keeps its
// name and the table recorded there (table may then be null).
void symbol_make_body(Symbol *sym, const char *name, u32 len, SymbolTable *table) {
    if (!table) table = record_table(sym->magic);
    // One byte more than the body keeps the NUL every valid text has after it, so copying
    // a Symbol never has to reallocate the body. A buffer that already has that room is
    // used again in place: a foreach loop keeps the address of the value slot in it to put
    // the loop variable back, also after `*x = ""` renewed the body inside the loop.
    SymbolBody *body;
    if (sym->text) scalar_undo_cut(sym);
    if (sym->text && sym->size >= SYMBOL_BODY_SIZE + 1) {
        body = reinterpret_cast<SymbolBody *>(sym->text);
        memset(body, 0, SYMBOL_BODY_SIZE + 1);
    } else {
        mem_free(sym->text);
        body = static_cast<SymbolBody *>(mem_calloc(1, SYMBOL_BODY_SIZE + 1));
    }
    memcpy(body->header, "StB", 4);
    body->value = scalar_new(0);
    body->effective = sym;
    body->package = table;
    body->line = position_line();
    sym->text = reinterpret_cast<char *>(body);
    sym->size = SYMBOL_BODY_SIZE + 1;
    sym->length = SYMBOL_BODY_SIZE;
    sym->flags = SCALAR_TEXT_VALID;
    sym->number_valid = 0;
    sym->state = STATE_NORMAL;
    attach_symbol_record(sym, name, len, table);
    // $1, $2, ... read the groups of the last successful match.
    if (len && name[0] >= '1' && name[0] <= '9') {
        body->symbol_flags |= SYMBOL_VALUE_MAGIC;
        scalar_attach_magic(body->value, sym, 0, nullptr, 0);
    }
}

// The table of package pkg (len bytes, the part before the last quote): the hash slot of
// the Symbol "_pkg" in main, or, for a nested a'b, of the Symbol "_b" in package a.
static SymbolTable *package_table(const char *pkg, u32 len) {
    char *name = static_cast<char *>(mem_alloc(len + 2));
    const char *earlier = nullptr;
    for (const char *p = pkg; p < pkg + len; p++)
        if (*p == '\'') earlier = p;
    if (earlier) {
        u32 head = u32(earlier - pkg) + 1;
        memcpy(name, pkg, head);
        name[head] = '_';
        memcpy(name + head + 1, earlier + 1, len - head);
    } else {
        name[0] = '_';
        memcpy(name + 1, pkg, len);
    }
    name[len + 1] = '\0';
    Symbol *holder = symbol_lookup(name, SYMBOL_CREATE);
    mem_free(name);
    if (!symbol_hash(holder)) symbol_hash(holder) = hash_new(0);
    SymbolTable *table = symbol_hash(holder);
    if (!table->package_name) table->package_name = copy_string_n(pkg, len);
    return table;
}

Symbol *symbol_lookup(const char *name, int mode) {
    const char *last_quote = nullptr;
    const char *end = name;
    for (; *end; end++)
        if (*end == '\'' && end[1]) last_quote = end;

    SymbolTable *table;
    if (last_quote == name) {
        // 'x names main's x.
        table = main_package;
        name++;
        last_quote = nullptr;
    } else if (!is_letter(u8(*name)) || forced_into_main(name)) {
        table = main_package;
    } else if (!compiling && position_package()) {
        table = position_package();
    } else {
        table = current_package;
    }
    if (last_quote) {
        table = package_table(name, u32(last_quote - name));
        name = last_quote + 1;
    }

    u32 len = u32(end - name);
    Scalar *s = hash_fetch(table, name, len, (mode & SYMBOL_CREATE) != 0);
    if (s == &scalar_undef) return nullptr;
    if (is_symbol(s)) {
        s->flags |= SCALAR_MULTI;
        return s;
    }
    symbol_make_body(s, name, len, table);
    if (mode & SYMBOL_MULTI) s->flags |= SCALAR_MULTI;
    return s;
}

Symbol *symbol_add_array(Symbol *sym) {
    if (!symbol_array(sym)) symbol_array(sym) = array_new(sym);
    return sym;
}

Symbol *symbol_add_hash(Symbol *sym) {
    if (!symbol_hash(sym)) symbol_hash(sym) = hash_new(128);
    return sym;
}

// The Symbol "_<name" in main. It is fetched from the table directly rather than through
// symbol_lookup, so that a quote inside a file name never reads as a package qualifier.
Symbol *symbol_for_file(const char *name) {
    u32 n = u32(strlen(name));
    char *key = static_cast<char *>(mem_alloc(n + 3));
    key[0] = '_';
    key[1] = '<';
    memcpy(key + 2, name, n + 1);
    Symbol *sym = hash_fetch(main_package, key, n + 2, true);
    if (!is_symbol(sym)) symbol_make_body(sym, key, n + 2, main_package);
    sym->flags |= SCALAR_MULTI;
    mem_free(key);
    scalar_set_text(symbol_value(sym), name, n);
    if (debugger_enabled) {
        symbol_add_array(sym);
        symbol_add_hash(sym);
    }
    return sym;
}

Symbol *symbol_generate() {
    static int counter;
    char name[32];
    snprintf(name, sizeof name, "_GEN_%d", counter++);
    return symbol_lookup(name, SYMBOL_CREATE);
}

void symbol_full_name(Scalar *dest, Symbol *sym) {
    SymbolTable *table = record_table(sym->magic);
    if (!table && is_symbol(sym)) table = symbol_body(sym)->package;
    const char *package = table && table->package_name ? table->package_name : "";
    scalar_set_string(dest, package);
    scalar_append_text(dest, "'", 1);
    scalar_append_text(dest, symbol_name(sym), symbol_name_length(sym));
}

void symbol_effective_full_name(Scalar *dest, Symbol *sym) {
    Symbol *effective = is_symbol(sym) ? symbol_body(sym)->effective : nullptr;
    symbol_full_name(dest, effective ? effective : sym);
}

Symbol *glob_value_symbol(Scalar *s) {
    if (!s) return nullptr;
    if (is_symbol(s)) return s;
    Scalar *record = s->magic;
    if (!s->flags || !record || record->magic_kind != 'X' || !record->flags) return nullptr;
    if (s->length != record->length || memcmp(s->text, record->text, s->length) != 0)
        return nullptr;
    Symbol *sym = static_cast<Symbol *>(record->value.pointer);
    return sym && is_symbol(sym) ? sym : nullptr;
}

void symbol_glob_text(Scalar *dest, Symbol *sym) {
    Scalar *full = scalar_new(0);
    symbol_effective_full_name(full, sym);
    scalar_set_text(dest, "*", 1);
    scalar_append_scalar(dest, full);
    scalar_free(full);
}

// One alias is placed and taken at a time: the store action runs right after the copy.
// The body is kept too, so that a note left by a copy without a store action never vouches
// for a text changed since.
static Symbol *placed_in;
static char placed_body[SYMBOL_BODY_SIZE];

void symbol_note_placed_body(Symbol *sym) {
    placed_in = is_symbol(sym) ? sym : nullptr;
    if (placed_in) memcpy(placed_body, sym->text, SYMBOL_BODY_SIZE);
}

bool symbol_take_placed_body(Symbol *sym) {
    bool placed = placed_in == sym && is_symbol(sym) &&
                  memcmp(placed_body, sym->text, SYMBOL_BODY_SIZE) == 0;
    placed_in = nullptr;
    return placed;
}

// Releases the array, hash, scalar and file handle of the Symbol and leaves it a fresh
// empty body, so that compiled code that still names it finds valid (empty) slots.
// The Subroutine record is only dropped from the body: its release belongs to the
// subroutine layer, which owns the record's layout.
void symbol_release_slots(Symbol *sym, SymbolBody *body) {
    array_free(body->array);
    // A package table is never freed: compiled code holds pointers to its Symbols.
    if (body->hash && body->hash->coefficients != 0) hash_free(body->hash, false);
    scalar_free(body->value);
    if (FileHandle *fh = body->file_handle) {
        if (fh->input) {
            // The closing goes through the Symbol, which for a body it no longer has
            // carries the body's handle for the moment.
            SymbolBody *own = symbol_body(sym);
            FileHandle *current = own->file_handle;
            own->file_handle = fh;
            io_close(sym, false);
            own->file_handle = current;
        }
        dir_close(fh->directory);
        mem_free(fh->top_format_name);
        mem_free(fh->format_name);
        mem_free(fh);
    }
    subroutine_free(body->subroutine);
    body->array = nullptr;
    body->hash = nullptr;
    body->value = nullptr;
    body->file_handle = nullptr;
    body->subroutine = nullptr;
}

void symbol_clear(Symbol *sym) {
    if (!is_symbol(sym)) return;
    symbol_release_slots(sym, symbol_body(sym));
    symbol_make_body(sym, symbol_name(sym), symbol_name_length(sym), nullptr);
}


FileHandle *filehandle_new() {
    FileHandle *fh = static_cast<FileHandle *>(mem_calloc(1, sizeof(FileHandle)));
    fh->page_length = 60;
    return fh;
}

Symbol *underscore_cached;
SymbolTable *underscore_table;

Symbol *underscore_lookup() {
    underscore_cached = symbol_lookup("_", SYMBOL_CREATE);
    underscore_table = main_package;
    return underscore_cached;
}

Array *symbol_array_of(Symbol *sym) {
    if (!symbol_array(sym)) symbol_add_array(sym);
    return symbol_array(sym);
}

Hash *symbol_hash_of(Symbol *sym) {
    if (!symbol_hash(sym)) symbol_add_hash(sym);
    return symbol_hash(sym);
}
