// Symbols, packages and magic: a name's slots, the package tables, the store and read actions
// of magic records, and the interpreter settings the special variables read and write.
// A Symbol is a Scalar whose text is a SymbolBody; its name lives in its '*' magic record.
#pragma once

#include "values/array.h"
#include "values/hash.h"
#include "values/scalar.h"

// The record behind a Symbol's file handle slot (the io_* operations of host/ work on it).
enum : u8 { FH_ARGV = 0x01, FH_START = 0x02, FH_FLUSH = 0x04 };

struct FileHandle {
    HostStream *input;
    HostStream *output;
    DirHandle *directory;
    i32 line_number;
    i32 page_number;
    i32 page_length;
    i32 lines_left;
    char *top_format_name;
    Symbol *top_format_symbol;
    char *format_name;
    Symbol *format_symbol;
    char type;  // '<' '>' 'a' '|' '-' ' ' or 0 when new
    u8 flags;
};

// SYMBOL_SHARED: the body's slots were copied to another name or value (an alias), so
// clearing the name at the end of a block must not release them.
enum : u8 { SYMBOL_VALUE_MAGIC = 0x01, SYMBOL_SHARED = 0x02 };

struct SymbolBody {
    char header[4];          // "StB" and a NUL
    Scalar *value;           // $name
    FileHandle *file_handle;
    FormatLine *format;
    Array *array;
    Hash *hash;              // %name; for _p symbols the package table
    Symbol *effective;       // the Symbol this one stands for
    Subroutine *subroutine;
    SymbolTable *package;    // the table the Symbol lives in
    i16 common_check_mark;
    u16 line;
    u8 symbol_flags;
};

constexpr u16 SYMBOL_BODY_SIZE = sizeof(SymbolBody);

inline bool is_symbol_body(const char *text, u32 length) {
    return length == SYMBOL_BODY_SIZE && text && memcmp(text, "StB", 4) == 0;
}
// A Symbol carries its own '*' record, which only the interpreter attaches: the bytes of a
// text alone never make a Symbol, whatever a script or a file put in them.
inline bool is_symbol_scalar(const Scalar *s) {
    return s->magic && s->magic->magic_kind == '*' && s->magic->value.pointer == s;
}
inline bool is_symbol(const Scalar *s) {
    return s->flags && is_symbol_scalar(s) && is_symbol_body(s->text, s->length);
}
// The Symbol a *name value stands for: a Symbol itself, or a copy of one, which has the
// text "*package'name" (no addresses) and an 'X' record naming the Symbol and holding that
// text. A copy whose text was changed since, and any other value, is plain text: null.
Symbol *glob_value_symbol(Scalar *s);
// The text of a *name value: "*", the package, a quote and the name of sym's effective
// Symbol.
void symbol_glob_text(Scalar *dest, Symbol *sym);
// The interpreter has just put a Symbol's body into sym's text (an alias copied in, a
// local restored): the store action that follows takes the text as that alias only while
// it is exactly that body; any other text it reads as a name.
void symbol_note_placed_body(Symbol *sym);
bool symbol_take_placed_body(Symbol *sym);
// A value read from a hash: a package table's element is a Symbol, read as a *name copy
// (a temporary), so that the addresses in its body never reach a script.
inline Scalar *symbol_read_as_value(Scalar *v) {
    return v && is_symbol(v) ? scalar_temp_copy(v) : v;
}
inline SymbolBody *symbol_body(Symbol *s) { return reinterpret_cast<SymbolBody *>(s->text); }
// Accessors named after the Symbol's slots.
inline Scalar *&symbol_value(Symbol *s) { return symbol_body(s)->value; }
inline Array *&symbol_array(Symbol *s) { return symbol_body(s)->array; }
inline Hash *&symbol_hash(Symbol *s) { return symbol_body(s)->hash; }
inline FileHandle *&symbol_file_handle(Symbol *s) { return symbol_body(s)->file_handle; }
inline Subroutine *&symbol_subroutine(Symbol *s) { return symbol_body(s)->subroutine; }
inline FormatLine *&symbol_format(Symbol *s) { return symbol_body(s)->format; }
// The Symbol's name (without package), from its '*' magic record.
inline const char *symbol_name(Symbol *s) { return s->magic ? s->magic->text : ""; }
inline u32 symbol_name_length(Symbol *s) { return s->magic ? s->magic->length : 0; }

enum : int { SYMBOL_CREATE = 0x01, SYMBOL_MULTI = 0x02 };

Symbol *symbol_lookup(const char *name, int mode);
Symbol *symbol_add_array(Symbol *sym);
Symbol *symbol_add_hash(Symbol *sym);
// The Array or Hash of a Symbol, created when it has none.
Array *symbol_array_of(Symbol *sym);
Hash *symbol_hash_of(Symbol *sym);
Symbol *symbol_for_file(const char *name);
Symbol *symbol_generate();
void symbol_full_name(Scalar *dest, Symbol *sym);
void symbol_effective_full_name(Scalar *dest, Symbol *sym);
void symbol_clear(Symbol *sym);
// Frees the slots of body, a body of sym's (its current one or one it had), and empties
// them: the value, array, hash (a package table stays), file handle and subroutine.
void symbol_release_slots(Symbol *sym, SymbolBody *body);
void symbol_make_body(Symbol *sym, const char *name, u32 len, SymbolTable *table);
Scalar *magic_get(Scalar *magic_record);
// The value of a Symbol's scalar, refreshed through its value magic (a special variable
// reads its setting); may be null when the Symbol has no scalar.
inline Scalar *symbol_scalar(Symbol *sym) {
    Scalar *v = symbol_value(sym);
    if (v && v->magic && (symbol_body(sym)->symbol_flags & SYMBOL_VALUE_MAGIC)) {
        if (Scalar *fresh = magic_get(v->magic)) v = fresh;
    }
    return v;
}
u32 magic_length(Scalar *magic_record);
void magic_set(Scalar *magic_record, Scalar *stored);
// Runs the store action of s's magic, when it has magic.
inline void scalar_set_magic(Scalar *s) {
    if (s->magic) magic_set(s->magic, s);
}
FileHandle *filehandle_new();

// The target Scalar of a substr or vec lvalue is allocated with room for the piece of the
// string it stands for, right after the record; the 's' and 'v' store actions read it.
struct LvalueTarget {
    Scalar scalar;
    u16 offset;
    u16 length;
};
inline u16 &lvalue_offset(Scalar *s) { return reinterpret_cast<LvalueTarget *>(s)->offset; }
inline u16 &lvalue_length(Scalar *s) { return reinterpret_cast<LvalueTarget *>(s)->length; }

// Program-supplied variables: a value-magic record whose text holds one of these.
struct MagicAccess {
    void (*get)(int index, Scalar *value);
    void (*set)(int index, Scalar *value);
    int index;
};
void magic_attach_access(Symbol *sym, const MagicAccess &access);

// Packages.
extern SymbolTable *main_package;     // the main package's table

// The Symbol of $_ (created on first use). Every call looks it up twice: the lookup is
// kept while the main package's table stays the same.
extern Symbol *underscore_cached;
extern SymbolTable *underscore_table;
Symbol *underscore_lookup();
inline Symbol *underscore_symbol() {
    return underscore_cached && underscore_table == main_package ? underscore_cached
                                                                 : underscore_lookup();
}

extern SymbolTable *current_package;  // the package being compiled
extern Scalar *current_package_name;
extern bool compiling;                // names resolve in current_package while set

// Interpreter settings read and written through special variables.
extern Scalar *output_field_separator;   // $, (null: none)
extern Scalar *output_record_separator;  // $\ (null: none)
extern Scalar *numeric_format;           // $# (null: "%.20g")
extern bool multiline_matching;          // $*
extern i32 array_base;                   // $[
extern const char *break_characters;     // $:
extern i32 child_status;                 // $?
extern i32 max_system_fd;                // $^F
extern i32 user_id, effective_user_id, group_id, effective_group_id;
extern i32 start_time;                   // $^T
extern int delay_id_changes;             // pending-change bits while a list assignment runs
extern Symbol *last_read_handle;         // for $. and messages
// The current output handle, whose paging state and flush flag $% $= $- $^ $~ $| read and
// set: select()'s handle, or the handle of the last write since.
extern FileHandle *current_output;
extern Symbol *current_output_symbol;
// select()'s handle: print, printf, close and write without a handle go to it.
extern Symbol *default_output_symbol;
extern Symbol *env_symbol;               // %ENV
extern Symbol *sig_symbol;               // %SIG
extern Symbol *at_symbol;                // $@ (created when first needed)
extern bool localizing;                  // a local() is saving values

// The hashes of Symbols (hash.cpp): their elements carry the magic of %ENV, %SIG, a dbm
// file or the debugger's DB'dbline. The magic kind an element of h (sym's) gets when it is
// fetched for a store, 0 for none:
int hash_element_magic(Symbol *sym, Hash *h);
// Scalar context of a whole hash: 0, or the text "used/total" buckets; set-magic.
Scalar *hash_fill_text(Scalar *subject, Hash *h);
// The element of key fetched for a store, with the magic of %ENV, %SIG, dbm-bound and
// debugger line hashes; fatal when it cannot be created.
Scalar *hash_element_for_store(Symbol *sym, Scalar *key);
// delete: the removed value (temporary) or scalar_undef.
Scalar *hash_delete_key(Symbol *sym, Scalar *key);
