// Values and storage: the Scalar, Array, Hash and Symbol records, magic, the message and
// fatal-error routines and the byte-string utilities that every subsystem uses.
// Lengths and sizes of texts are 16-bit (65535 bytes at most); array positions and counts
// are 32-bit; hash codes are 16-bit with wrap-around arithmetic.
#pragma once

#include <cstdarg>

#include "wick.h"

// ---------------------------------------------------------------------------------------
// Scalar (scalar.cpp)

// Scalar flag bits.
enum : u8 {
    SCALAR_TEXT_VALID = 0x01,   // any non-zero flags byte counts as valid text
    SCALAR_FAST_SEARCH = 0x02,  // compiled for fast search: skip table after the text
    SCALAR_STUDIED = 0x04,
    SCALAR_FOLD = 0x08,         // fast search folds case
    SCALAR_INTERP = 0x10,       // compiled interpolated string: value.tree holds the tree
    SCALAR_TAIL = 0x20,         // fast search string must end the text
    SCALAR_MULTI = 0x40,        // on a Symbol: its name was used more than once
    SCALAR_TEMP = 0x80,         // temporary: a copy may take over its buffer
};

// Scalar state byte values.
enum : u8 {
    STATE_NORMAL = 0,
    STATE_CUT = 1,        // text advanced past a cut-off front; value.count = bytes cut
    STATE_HASH_LVALUE = 253,
    STATE_ARRAY_LVALUE = 254,
    STATE_FREE = 255,
};

union ScalarValue {
    double number;
    i64 count;       // front-cut count, iteration index, saved integers
    void *pointer;   // saved pointers, Symbol of a magic record, compiled trees
};

struct Scalar {
    char *text;       // buffer; NUL follows a valid text; null when nothing allocated
    u16 size;         // bytes allocated at text
    ScalarValue value;
    u16 length;       // text length (texts may hold NUL bytes)
    Scalar *magic;    // magic record, or next free Scalar while on the free list
    u8 flags;
    u8 number_valid;
    u8 magic_kind;    // magic kind; on a fast-search string its rarest character
    u8 state;         // see STATE_*; save-stack entry kinds 2..10; rarest position
};

extern Scalar scalar_undef;  // the undefined value: never modified, never freed
extern Scalar scalar_yes;    // "1"
extern Scalar scalar_no;     // ""

inline bool scalar_text_valid(const Scalar *s) { return s->flags != 0; }
inline bool scalar_defined(const Scalar *s) { return s->flags != 0 || s->number_valid; }
// Truth of a value: a valid text is true unless it is empty or "0"; otherwise a valid
// number is true unless it is 0.0; otherwise (also for none) false.
inline bool scalar_truth(const Scalar *s) {
    if (!s) return false;
    if (s->flags) return s->length > 1 || (s->length == 1 && s->text[0] != '0');
    return s->number_valid && s->value.number != 0.0;
}

Scalar *scalar_new(u32 n);
Scalar *scalar_make(const char *text, u32 length);  // length 0: up to the NUL
Scalar *scalar_make_number(double x);
Scalar *scalar_duplicate(Scalar *s);
void scalar_free(Scalar *s);
char *scalar_grow(Scalar *s, u32 m);
// The conversions and the number store are called for nearly every operand: their
// common cases (text or number already valid, a plain record) are answered inline and the
// rest goes to the out-of-line routines.
char *scalar_to_string_slow(Scalar *s);
double scalar_to_number_slow(Scalar *s);
void scalar_set_number_slow(Scalar *s, double x);
inline char *scalar_to_string(Scalar *s) {
    if (s && s->flags && s->text) return s->text;
    return scalar_to_string_slow(s);
}
inline double scalar_to_number(Scalar *s) {
    if (s && s->number_valid) return s->value.number;
    return scalar_to_number_slow(s);
}
u32 scalar_length(Scalar *s);
void scalar_set_text(Scalar *s, const char *t, u32 n);
void scalar_set_string(Scalar *s, const char *t);
// A record in state 0 that is no fast-search string needs no undoing of a cut or of
// search data before it takes a number.
inline void scalar_set_number(Scalar *s, double x) {
    if (s->state != STATE_NORMAL || (s->flags & SCALAR_FAST_SEARCH) || s == &scalar_undef) {
        scalar_set_number_slow(s, x);
        return;
    }
    s->flags = 0;
    s->value.number = x;
    s->number_valid = 1;
}
void scalar_copy_slow(Scalar *d, Scalar *s);
// A source holding only a number is copied inline.
inline void scalar_copy(Scalar *d, Scalar *s) {
    if (s && !s->flags && s->number_valid && d != s && d != &scalar_undef) {
        scalar_set_number(d, s->value.number);
        return;
    }
    scalar_copy_slow(d, s);
}
void scalar_take(Scalar *d, Scalar *s);
void scalar_cut_front(Scalar *s, char *p);
void scalar_undo_cut(Scalar *s);
void scalar_append_text(Scalar *s, const char *t, u32 n);
void scalar_append_string(Scalar *s, const char *t);
void scalar_append_scalar(Scalar *d, Scalar *s);
const char *scalar_append_until(Scalar *s, const char *from, const char *end, int delim,
                                const char *keep);
void str_insert(Scalar *s, u32 offset, u32 len, const char *t, u32 tlen);
void scalar_attach_magic(Scalar *s, Symbol *sym, int kind, const char *key, u32 n);
void scalar_increment(Scalar *s);
void scalar_decrement(Scalar *s);
int scalar_equal(Scalar *a, Scalar *b);
int scalar_compare(Scalar *a, Scalar *b);
char *scalar_read_line(Scalar *s, HostStream *stream, int append_offset);
void text_upper_case(char *from, char *to);
void text_lower_case(char *from, char *to);
Scalar *scalar_temp_copy(Scalar *s);
Scalar *scalar_mark_temp(Scalar *s);
// Format a number the way the interpreter prints numbers ("%.20g"); returns the length.
int scalar_format_number(char *buf, size_t size, double x);

// Temporaries list: Scalars made during one statement, freed back to a saved depth.
extern Scalar **temps;
extern i32 temps_top;   // -1 when empty
extern i32 temps_base;  // entries at or below this index belong to callers
void temps_free_to(i32 depth);

// Run-time input separator used by scalar_read_line (set by $/ and -0).
struct InputSeparator {
    char *text;
    u32 length;
    int character;   // last byte of the separator, or 511 when nothing matches
    bool paragraph;
};
extern InputSeparator record_separator;

// ---------------------------------------------------------------------------------------
// Array (array.cpp)

enum : u8 { ARRAY_OWNING = 0x01 };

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

// ---------------------------------------------------------------------------------------
// Hash (hash.cpp)

struct HashEntry {
    HashEntry *next;
    char *key;      // private copy with a terminating zero byte
    Scalar *value;  // a Symbol in a symbol table
    u16 hash;
    u16 key_length;
};

struct Hash {
    HashEntry **buckets;  // max + 1 chain heads; null until first needed
    i32 max;              // bucket count - 1 (a mask)
    i32 split_threshold;
    i32 fill;             // non-empty buckets
    i32 iter_bucket;      // -1 when no iteration is under way
    HashEntry *iter_entry;
    SearchPattern *patterns;  // symbol tables: patterns compiled in this package
    char *package_name;       // symbol tables: the package's name
    DbmFile *dbm;
    u8 coefficients;          // 128 for an ordinary Hash, 0 for a symbol table
};

// Largest bucket count a Hash may split to.
constexpr i32 HASH_MAX_BUCKETS = 65536;

Hash *hash_new(int coefficients);
u16 hash_code(Hash *h, const char *key, u32 len);
Scalar *hash_fetch(Hash *h, const char *key, u32 len, bool create);
int hash_store(Hash *h, const char *key, u32 len, Scalar *value, u16 code);
Scalar *hash_delete(Hash *h, const char *key, u32 len);
void hash_clear(Hash *h, bool clear_dbm);
void hash_free(Hash *h, bool clear_dbm);
i32 hash_iter_init(Hash *h);
HashEntry *hash_iter_next(Hash *h);
char *hash_iter_key(HashEntry *e, u32 *len);
Scalar *hash_iter_value(Hash *h, HashEntry *e);
void hash_split(Hash *h);


// ---------------------------------------------------------------------------------------
// Symbols, packages and magic (symbol.cpp, magic.cpp)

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
inline bool is_symbol(const Scalar *s) {
    return s->flags && is_symbol_body(s->text, s->length);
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
Symbol *symbol_for_file(const char *name);
Symbol *symbol_generate();
void symbol_full_name(Scalar *dest, Symbol *sym);
void symbol_effective_full_name(Scalar *dest, Symbol *sym);
void symbol_clear(Symbol *sym);
// Frees the slots of body, a body of sym's (its current one or one it had), and empties
// them: the value, array, hash (a package table stays), file handle and subroutine.
void symbol_release_slots(Symbol *sym, SymbolBody *body);
void symbol_check_typos(int lo, int hi);
void symbol_make_body(Symbol *sym, const char *name, u32 len, SymbolTable *table);
Scalar *magic_get(Scalar *magic_record);
u32 magic_length(Scalar *magic_record);
void magic_set(Scalar *magic_record, Scalar *stored);
int signal_number(const char *name);
void signal_handler(int sig);  // sig: the table's number (index of signal_names)
void reset_variables(const char *list, SymbolTable *table);
FileHandle *filehandle_new();

extern const char *const signal_names[];  // 23 entries indexed by signal number
constexpr int SIGNAL_NAME_COUNT = 23;
// Puts back the default action of every signal a %SIG store has changed (list assignment
// to %SIG and undef %SIG).
void signal_reset_all();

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
extern FileHandle *current_output;       // select()'s handle
extern Symbol *current_output_symbol;
extern Symbol *env_symbol;               // %ENV
extern Symbol *sig_symbol;               // %SIG
extern Symbol *at_symbol;                // $@ (created when first needed)
extern bool localizing;                  // a local() is saving values

// ---------------------------------------------------------------------------------------
// Messages and fatal errors (message.cpp)

// Completes a message with the script position: " at FILE line N", ", <FH> line N", ".\n"
// unless the text ends with a newline. The result stays valid until the next message.
const char *build_message(const char *format, ...);
const char *build_message_v(const char *format, va_list ap);
[[noreturn]] void fatal_error(const char *format, ...);
void warn_message(const char *format, ...);
// Prints "Allocation too large: %lx\n" and exits with status 1 (not catchable).
[[noreturn]] void allocation_too_large(unsigned long m);
// Deletes the -e temporary script, if any, before the process ends.
void remove_temporary_script();

// ---------------------------------------------------------------------------------------
// String utilities (strutil.cpp)

extern const u8 fold_table[256];       // other-case letter for ASCII letters
extern const u8 frequency_table[256];  // rank of how common a byte is in text
extern const char hex_digits[];        // "0123456789abcdef0123456789ABCDEFx"

const char *find_substring(const char *text, const char *pattern);
const char *find_substring_n(const char *s, const char *end, const char *p, const char *pend);
const char *find_last_substring_n(const char *s, const char *end, const char *p,
                                  const char *pend);
void fast_search_compile(Scalar *s, bool fold);
const char *fast_search(const char *start, const char *end, Scalar *s);
const char *studied_search(Scalar *big, Scalar *little);
char *copy_string(const char *s);
char *copy_string_n(const char *s, u32 n);
const char *copy_until(char *to, const char *from, const char *end, int delim, u32 *out_len);
void grow_buffer(char **p, u32 *size, u32 n);
void copy_repeated(char *to, const char *from, u32 len, u32 count);
void *move_bytes(const void *from, void *to, size_t count);
u32 read_octal(const char *text, int max, int *count);
u32 read_hex(const char *text, int max, int *count);
u16 swap16(u16 v);
u32 swap32(u32 v);
void set_environment(const char *name, const char *value);
void environment_clear();
int environment_index(const char *name);
void record_child_status(i32 pid, i32 status);

// Study tables of the last studied Scalar (filled by study, read by studied_search).
extern Scalar *studied_scalar;
extern i32 *study_first;  // 256 entries: first position of each byte, -1 when absent
extern i32 *study_next;   // per position: distance to the next occurrence, 0 for none
