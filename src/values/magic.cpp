// Magic: the special variables and the interpreter settings behind them, and the store
// actions of every magic kind (the %SIG store hands the host layer its new action).
// A value-magic record's `value` holds the Symbol of the variable; magic_get refreshes that
// Symbol's scalar from the setting, magic_set runs after every store into a Scalar that has
// a magic record.
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "builtins/match_vars.h"
#include "builtins/vec_store.h"
#include "dbm/dbm_file.h"
#include "exec/signal.h"
#include "platform/platform.h"
#include "tree/statement.h"
#include "values/values.h"

Scalar *output_field_separator;
Scalar *output_record_separator;
Scalar *numeric_format;
bool multiline_matching;
i32 array_base;
const char *break_characters;
i32 child_status;
i32 max_system_fd = 2;
i32 user_id, effective_user_id, group_id, effective_group_id;
i32 start_time;
int delay_id_changes;
Symbol *last_read_handle;
FileHandle *current_output;
Symbol *current_output_symbol;
Symbol *default_output_symbol;
Symbol *env_symbol;
Symbol *sig_symbol;
Symbol *at_symbol;
bool localizing;

// Pending-change bits of the ids while a list assignment delays them.
enum : int { PENDING_UID = 1, PENDING_EUID = 2, PENDING_GID = 16, PENDING_EGID = 32 };

// ---------------------------------------------------------------------------------------
// Conversions

// Settings are 16-bit or 32-bit integers: the low bits of the truncated number.
static i32 int_value(Scalar *s) { return number_to_int16(scalar_to_number(s)); }
static i32 long_value(Scalar *s) { return number_to_int32(scalar_to_number(s)); }

static Symbol *record_symbol(Scalar *record) {
    Scalar *s = static_cast<Scalar *>(record->value.pointer);
    return s && is_symbol(s) ? s : nullptr;
}

static void set_undefined(Scalar *v) { scalar_copy(v, &scalar_undef); }

static void set_from(Scalar *v, Scalar *setting) {
    if (setting && setting->flags)
        scalar_set_text(v, setting->text, setting->length);
    else
        scalar_set_text(v, "", 0);
}

// The key of a magic record (an environment name, a signal name, a dbm key).
static const char *record_key(Scalar *record) {
    return record->flags && record->text ? record->text : "";
}

// ---------------------------------------------------------------------------------------
// Match variables

// The group a match variable reads: its number for $1, $2, ..., 0 for $&, the last closed
// group for $+; -1 for every other name.
static int group_of(const char *name, u32 len) {
    if (len == 1 && name[0] == '&') return 0;
    if (len == 1 && name[0] == '+') return match_last_group();
    if (name[0] < '1' || name[0] > '9') return -1;
    long n = 0;
    for (u32 i = 0; i < len && name[i] >= '0' && name[i] <= '9' && n < 1000; i++)
        n = n * 10 + (name[i] - '0');
    return int(n);
}

// ---------------------------------------------------------------------------------------
// The current output handle

// The FileHandle of the current output Symbol, created when the Symbol has none.
static FileHandle *output_handle() {
    if (!current_output && current_output_symbol && is_symbol(current_output_symbol)) {
        FileHandle *&fh = symbol_file_handle(current_output_symbol);
        if (!fh) fh = filehandle_new();
        current_output = fh;
    }
    return current_output;
}

static void output_handle_name(Scalar *v, const char *suffix) {
    if (current_output_symbol && is_symbol(current_output_symbol))
        scalar_set_text(v, symbol_name(current_output_symbol),
                        symbol_name_length(current_output_symbol));
    else
        scalar_set_text(v, "", 0);
    scalar_append_string(v, suffix);
}

// ---------------------------------------------------------------------------------------
// Program-supplied variables

// The record's text holds the accessors; any other record has none.
static bool access_of(Scalar *record, MagicAccess *access) {
    if (!record->flags || !record->text || record->length != sizeof *access) return false;
    memcpy(access, record->text, sizeof *access);
    return true;
}

static void access_get(Scalar *record, Scalar *v) {
    MagicAccess access;
    if (access_of(record, &access) && access.get) access.get(access.index, v);
}

static void access_set(Scalar *record, Scalar *stored) {
    MagicAccess access;
    if (access_of(record, &access) && access.set) access.set(access.index, stored);
}

void magic_attach_access(Symbol *sym, const MagicAccess &access) {
    symbol_body(sym)->symbol_flags |= SYMBOL_VALUE_MAGIC;
    scalar_attach_magic(symbol_value(sym), sym, 0, reinterpret_cast<const char *>(&access),
                        sizeof access);
}

// ---------------------------------------------------------------------------------------
// Reading special variables

Scalar *magic_get(Scalar *record) {
    Symbol *sym = record_symbol(record);
    if (!sym) return nullptr;
    Scalar *v = symbol_value(sym);
    if (record->magic_kind != 0) return v;
    const char *name = symbol_name(sym);
    u32 len = symbol_name_length(sym);
    if (len == 0) return v;

    int group = group_of(name, len);
    if (group >= 0) {
        if (!match_recorded()) return v;  // no successful match yet: the stored value
        const char *s;
        u32 n;
        if (match_group_text(group, &s, &n))
            scalar_set_text(v, s, n);
        else
            set_undefined(v);
        return v;
    }
    if (len != 1) {
        access_get(record, v);
        return v;
    }

    FileHandle *out;
    switch (u8(name[0])) {
    case '\004':  // $^D
    case '*':
    case '/':
    case '0':
    case ':':
        break;
    case '\006':  // $^F
        scalar_set_number(v, max_system_fd);
        break;
    case '\011':  // $^I
        if (inplace_extension)
            scalar_set_string(v, inplace_extension);
        else
            set_undefined(v);
        break;
    case '\020':  // $^P
        scalar_set_number(v, debugger_enabled ? 1 : 0);
        break;
    case '\024':  // $^T
        scalar_set_number(v, start_time);
        break;
    case '\027':  // $^W
        scalar_set_number(v, warnings_enabled ? 1 : 0);
        break;
    case '!': {
        // Both values at once: the number in numeric context, the message as text.
        int err = errno;
        scalar_set_string(v, err ? host_error_text(err) : "");
        v->value.number = err;
        v->number_valid = 1;
        errno = err;
        break;
    }
    case '#':
        set_from(v, numeric_format);
        break;
    case '`':
    case '\'': {
        if (!match_recorded()) break;
        const char *s;
        u32 n;
        match_side_text(name[0] == '`', &s, &n);
        scalar_set_text(v, s, n);
        break;
    }
    case '(':
    case ')': {
        char text[24];
        snprintf(text, sizeof text, "%ld", long(name[0] == '(' ? group_id : effective_group_id));
        scalar_set_string(v, text);
        break;
    }
    case '<':
        scalar_set_number(v, user_id);
        break;
    case '>':
        scalar_set_number(v, effective_user_id);
        break;
    case ',':
        set_from(v, output_field_separator);
        break;
    case '\\':
        set_from(v, output_record_separator);
        break;
    case '.':
        if (last_read_handle && is_symbol(last_read_handle) &&
            symbol_file_handle(last_read_handle))
            scalar_set_number(v, symbol_file_handle(last_read_handle)->line_number);
        break;
    case '?':
        scalar_set_number(v, child_status);
        break;
    case '[':
        scalar_set_number(v, array_base);
        break;
    case '%':
        if ((out = output_handle())) scalar_set_number(v, out->page_number);
        break;
    case '=':
        if ((out = output_handle())) scalar_set_number(v, out->page_length);
        break;
    case '-':
        if ((out = output_handle())) scalar_set_number(v, out->lines_left);
        break;
    case '|':
        if ((out = output_handle())) scalar_set_number(v, (out->flags & FH_FLUSH) ? 1 : 0);
        break;
    case '^':
        if (!(out = output_handle())) break;
        if (out->top_format_name)
            scalar_set_string(v, out->top_format_name);
        else
            output_handle_name(v, "_TOP");
        break;
    case '~':
        if (!(out = output_handle())) break;
        if (out->format_name)
            scalar_set_string(v, out->format_name);
        else
            output_handle_name(v, "");
        break;
    default:
        access_get(record, v);
        break;
    }
    return v;
}

u32 magic_length(Scalar *record) {
    Symbol *sym = record_symbol(record);
    if (!sym) return 0;
    const char *name = symbol_name(sym);
    u32 len = symbol_name_length(sym);
    if (record->magic_kind == 0 && len > 0) {
        int group = group_of(name, len);
        const char *s;
        u32 n;
        if (group >= 0 && match_recorded()) return match_group_text(group, &s, &n) ? n : 0;
        if (len == 1 && (name[0] == '`' || name[0] == '\'') && match_recorded()) {
            match_side_text(name[0] == '`', &s, &n);
            return n;
        }
        if (len == 1 && name[0] == ',')
            return output_field_separator ? scalar_length(output_field_separator) : 0;
        if (len == 1 && name[0] == '\\')
            return output_record_separator ? scalar_length(output_record_separator) : 0;
    }
    return scalar_length(magic_get(record));
}

// ---------------------------------------------------------------------------------------
// Storing into special variables

// Texts the settings hold; each is released only when it is still the one set here (the
// switches may have set the same setting to text they own).
static char *owned_separator;
static char *owned_extension;

static void set_record_separator(Scalar *stored) {
    if (!stored->flags) {
        record_separator.character = 511;  // matches no byte: whole files are read
        record_separator.length = 1;
        record_separator.paragraph = false;
        return;
    }
    const char *text = stored->text;
    u32 n = stored->length;
    record_separator.paragraph = n == 0;
    if (n == 0) {
        text = "\n\n";
        n = 2;
    }
    char *copy = copy_string_n(text, n);
    if (record_separator.text == owned_separator) mem_free(owned_separator);
    owned_separator = copy;
    record_separator.text = copy;
    record_separator.length = n;
    record_separator.character = u8(copy[n - 1]);
}

static void set_setting_text(Scalar **setting, Scalar *stored) {
    scalar_to_string(stored);
    if (!*setting) *setting = scalar_new(0);
    scalar_set_text(*setting, stored->text, stored->length);
}

static void set_format_name(char **name, Symbol **format, Scalar *stored) {
    const char *text = scalar_to_string(stored);
    mem_free(*name);
    *name = copy_string_n(text, stored->length);
    *format = symbol_lookup(*name, SYMBOL_CREATE);
}

// The argument area: from the start of the program's path to the end of the last string
// of the argument vector (and of the environment) that follows it without a gap. $0 keeps
// no more than that much text; the area itself is never written.
static long argument_area = -1;  // -1: not measured yet

static void measure_argument_area() {
    argument_area = 0;
    if (!program_argv || !program_argv[0]) return;
    char *start = program_argv[0];
    char *end = start + strlen(start);
    for (int i = 1; i < program_argc; i++)
        if (program_argv[i] == end + 1) end = program_argv[i] + strlen(program_argv[i]);
    if (host_environment && host_environment[0] == end + 1)
        for (int i = 0; host_environment[i]; i++)
            if (host_environment[i] == end + 1)
                end = host_environment[i] + strlen(host_environment[i]);
    argument_area = long(end - start);
}

static void set_program_name(Scalar *stored) {
    if (argument_area < 0) measure_argument_area();
    if (!program_argv) return;  // no argument vector: nothing to measure against
    scalar_to_string(stored);
    if (long(stored->length) >= argument_area) {
        stored->length = u16(argument_area);
        stored->text[argument_area] = '\0';
        stored->number_valid = 0;
    }
}

static void set_output_setting(char which, Scalar *stored) {
    FileHandle *out = output_handle();
    if (!out) return;
    switch (which) {
    case '%':
        out->page_number = int_value(stored);
        break;
    case '=':
        out->page_length = int_value(stored);
        break;
    case '-': {
        i32 left = int_value(stored);
        out->lines_left = left < 0 ? 0 : left;
        break;
    }
    case '|':
        out->flags &= ~FH_FLUSH;
        if (scalar_to_number(stored) != 0) out->flags |= FH_FLUSH;
        break;
    case '^':
        set_format_name(&out->top_format_name, &out->top_format_symbol, stored);
        break;
    case '~':
        set_format_name(&out->format_name, &out->format_symbol, stored);
        break;
    }
}

// $< $> $( $): an id may only be set to the value of its counterpart (real and effective
// ids cannot be told apart here); a list assignment collects the changes and makes them
// at its end.
static void set_id(char which, Scalar *stored) {
    i32 id = long_value(stored);
    switch (which) {
    case '<':
        user_id = id;
        if (delay_id_changes) {
            delay_id_changes |= PENDING_UID;
            return;
        }
        if (id != effective_user_id) fatal_error("setruid() not implemented");
        user_id = i32(getuid());
        break;
    case '>':
        effective_user_id = id;
        if (delay_id_changes) {
            delay_id_changes |= PENDING_EUID;
            return;
        }
        if (id != user_id) fatal_error("seteuid() not implemented");
        effective_user_id = i32(geteuid());
        break;
    case '(':
        group_id = id;
        if (delay_id_changes) {
            delay_id_changes |= PENDING_GID;
            return;
        }
        if (id != effective_group_id) fatal_error("setrgid() not implemented");
        group_id = i32(getgid());
        break;
    case ')':
        effective_group_id = id;
        if (delay_id_changes) {
            delay_id_changes |= PENDING_EGID;
            return;
        }
        if (id != group_id) fatal_error("setegid() not implemented");
        effective_group_id = i32(getegid());
        break;
    }
}

static void set_debugger_flag(Scalar *stored) {
    bool on = int_value(stored) != 0;
    match_debugger_switch(on);
    debugger_enabled = on;
}

static void set_special(Scalar *record, Scalar *stored) {
    Symbol *sym = record_symbol(record);
    // A debugger line hook keeps its Command where a Symbol would be: no store action.
    if (!sym) return;
    const char *name = symbol_name(sym);
    u32 len = symbol_name_length(sym);
    if (len == 0 || group_of(name, len) >= 0) return;  // the match variables
    if (len != 1) {
        access_set(record, stored);
        return;
    }
    switch (u8(name[0])) {
    case '\004':  // $^D
        break;
    case '\006':  // $^F
        max_system_fd = int_value(stored);
        break;
    case '\011': {  // $^I
        char *copy = nullptr;
        if (scalar_defined(stored)) {
            const char *text = scalar_to_string(stored);
            copy = copy_string_n(text, stored->length);
        }
        if (inplace_extension == owned_extension) mem_free(owned_extension);
        owned_extension = copy;
        inplace_extension = copy;
        break;
    }
    case '\020':  // $^P
        set_debugger_flag(stored);
        break;
    case '\024':  // $^T
        start_time = long_value(stored);
        break;
    case '\027':  // $^W
        warnings_enabled = int_value(stored) != 0;
        break;
    case '!':
        errno = int_value(stored);
        break;
    case '#':
        set_setting_text(&numeric_format, stored);
        break;
    case '*':
        multiline_matching = int_value(stored) != 0;
        break;
    case ',':
        set_setting_text(&output_field_separator, stored);
        break;
    case '\\':
        set_setting_text(&output_record_separator, stored);
        break;
    case '.':
        if (localizing) save_pointer_slot(reinterpret_cast<void **>(&last_read_handle));
        break;
    case '/':
        set_record_separator(stored);
        break;
    case '0':
        set_program_name(stored);
        break;
    case ':':
        break_characters = scalar_to_string(stored);
        break;
    case '?':
        child_status = long_value(stored);
        break;
    case '[':
        array_base = long_value(stored);
        break;
    case '%':
    case '=':
    case '-':
    case '|':
    case '^':
    case '~':
        set_output_setting(name[0], stored);
        break;
    case '<':
    case '>':
    case '(':
    case ')':
        set_id(name[0], stored);
        break;
    case '`':
    case '\'':
        break;
    default:
        access_set(record, stored);
        break;
    }
}

// ---------------------------------------------------------------------------------------
// Store actions of the other kinds

// *name = value: a *name value makes the name an alias already (the copy placed the other
// name's body); a text aliases the name it names, even one whose bytes look like a body; the
// empty text gives the name fresh slots until the block ends. The slots the name had before
// are left as they are, never freed: other names aliased to them, local's save entries, @_
// and foreach variables may still point at them, and nothing records when the last of those
// lets go. Only fresh slots given by the same assignment earlier in the block go back to the
// save stack (save_stack.cpp).
static void assign_symbol(Symbol *sym) {
    const char *text = sym->flags && sym->text ? sym->text : "";
    u32 n = sym->flags ? sym->length : 0;
    if (symbol_take_placed_body(sym)) return;
    if (n) {
        char *name = copy_string_n(text, n);
        // Until the other name's body comes in, sym must not read as a Symbol with the
        // addresses of a stored text: the lookup may meet sym itself.
        sym->text[0] = '\0';
        Symbol *other = symbol_lookup(name, SYMBOL_CREATE);
        mem_free(name);
        symbol_add_array(other);
        symbol_add_hash(other);
        if (!symbol_file_handle(other)) symbol_file_handle(other) = filehandle_new();
        scalar_copy(sym, other);
        symbol_take_placed_body(sym);  // no store action follows this copy
        return;
    }
    schedule_symbol_clear(sym);
    symbol_make_body(sym, symbol_name(sym), symbol_name_length(sym), nullptr);
    // The clearing entry knows the fresh slots by their value Scalar: a repeated
    // assignment hands them back to the save stack instead of losing them.
    save_stack->elements[save_stack->fill]->value.pointer = symbol_value(sym);
}

// A store into a *name copy: unless the value still has the copy's text, it changed (chop,
// s///, tr, .=, substr, read, a number) and is plain text from now on; its record goes.
static void check_glob_mark(Scalar *record, Scalar *stored) {
    if (glob_value_symbol(stored)) return;
    stored->magic = nullptr;
    scalar_free(record);
}

// $#name = n: the array's last index becomes n - $[.
static void set_array_length(Scalar *record, Scalar *stored) {
    Symbol *sym = record_symbol(record);
    if (!sym) return;
    symbol_add_array(sym);
    // In 32-bit arithmetic, as every position counted from $[ is: an extreme base wraps.
    array_set_length(symbol_array(sym), (i32)((i64)long_value(stored) - array_base));
}

static void set_breakpoint(Scalar *record, Scalar *stored) {
    bool on = scalar_truth(stored);
    Symbol *file = record_symbol(record);
    Array *lines = file ? symbol_array(file) : nullptr;
    Scalar *line = lines ? array_fetch(lines, i32(atol(record_key(record))), false) : nullptr;
    if (line && line->magic && line->magic->value.pointer) {
        statement_set_breakpoint(static_cast<Command *>(line->magic->value.pointer), on);
    } else {
        warn_message("Can't break at that line\n");
    }
}

// substr(...) = value: the target string takes the new text in place of the piece.
static void store_substring(Scalar *target, Scalar *stored) {
    target->magic_kind = 0;
    stored->magic = nullptr;
    const char *text = scalar_to_string(stored);
    str_insert(target, lvalue_offset(stored), lvalue_length(stored), text, stored->length);
}

static void store_dbm_element(Scalar *record, Scalar *stored) {
    Symbol *sym = record_symbol(record);
    Hash *h = sym ? symbol_hash(sym) : nullptr;
    if (!h || !h->dbm) return;
    const char *text = scalar_to_string(stored);
    DbmDatum key{record_key(record), record->flags ? record->length : 0u};
    int result = dbm_store(h->dbm, key, DbmDatum{text, stored->length});
    if (result >= 0) return;
    int err = errno;
    if (err == EPERM) fatal_error("No write permission to dbm file");
    warn_message("dbm store returned %d, errno %d, key \"%s\"", result, err, key.bytes);
}

static void set_signal(Scalar *record, Scalar *stored);

void magic_set(Scalar *record, Scalar *stored) {
    if (!record) return;
    switch (record->magic_kind) {
    case 0:
        set_special(record, stored);
        break;
    case '*':
        assign_symbol(stored);
        break;
    case '#':
        set_array_length(record, stored);
        break;
    case 'E':
        set_environment(record_key(record), scalar_to_string(stored));
        break;
    case 'S':
        set_signal(record, stored);
        break;
    case 'D':
        store_dbm_element(record, stored);
        break;
    case 'L':
        set_breakpoint(record, stored);
        break;
    case 's':
        store_substring(record, stored);
        break;
    case 'v':
        vec_store(record, stored);
        break;
    case 'X':
        check_glob_mark(record, stored);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------
// Signals

// $SIG{NAME} = value: IGNORE, DEFAULT (or empty), or the name of a handler subroutine,
// which means main's subroutine unless it is qualified.
static void set_signal(Scalar *record, Scalar *stored) {
    const char *key = record_key(record);
    int number = signal_number(key);
    if (number == 0 && (warnings_enabled || strcmp(key, "ALARM") == 0))
        warn_message("No such signal: SIG%s", key);
    const char *text = scalar_to_string(stored);
    u32 n = stored->length;
    if (strcmp(text, "IGNORE") == 0) {
        signal_set_action(number, SIGNAL_IGNORE, nullptr);
    } else if (n == 0 || strcmp(text, "DEFAULT") == 0) {
        signal_set_action(number, SIGNAL_DEFAULT, nullptr);
    } else {
        signal_set_action(number, SIGNAL_CATCH, signal_handler);
        if (!memchr(text, '\'', n)) {
            Scalar *qualified = scalar_make("main'", 5);
            scalar_append_text(qualified, text, n);
            scalar_set_text(stored, qualified->text, qualified->length);
            scalar_free(qualified);
        }
    }
}
