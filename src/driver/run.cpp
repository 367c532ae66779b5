// The run phase of start-up, after a successful compilation: the special variables and
// standard handles, the -s switch variables, $0, @ARGV, %ENV and $$, the check of names
// used once, and the run of the main statement list with its goto return point.
// Special variables the script does not mention are created only when it may name them
// at run time (create_all_symbols); @ARGV, %ENV and the standard handles always exist.
#include <unistd.h>

#include <cstdlib>

#include "driver/driver.h"
#include "front/lexer.h"
#include "exec/exec.h"
#include "front/construct.h"
#include "front/parser.h"
#include "host/host.h"
#include "pal/pal.h"
#include "platform/platform.h"


static int lookup_mode() { return create_all_symbols ? SYMBOL_CREATE : 0; }

static Symbol *special(const char *name) { return symbol_lookup(name, lookup_mode()); }

void attach_name_magic(const char *name, const char *key, u32 key_length) {
    Symbol *sym = special(name);
    if (!sym) return;
    symbol_body(sym)->symbol_flags |= SYMBOL_VALUE_MAGIC;
    scalar_attach_magic(symbol_value(sym), sym, 0, key, key_length);
}

void attach_special_magic(const char *characters) {
    for (const char *c = characters; *c; c++) {
        char name[2] = {*c, '\0'};
        attach_name_magic(name, nullptr, 0);
    }
}

static void set_special_text(const char *name, const char *text, u32 n) {
    if (Symbol *sym = special(name)) scalar_set_text(symbol_value(sym), text, n);
}

static Symbol *not_a_typo(Symbol *sym) {
    sym->flags |= SCALAR_MULTI;
    return sym;
}

// A standard handle on a host stream, and its lower-case name sharing its FileHandle.
static FileHandle *standard_handle(const char *name, const char *alias, HostStream *in,
                                   HostStream *out) {
    Symbol *sym = not_a_typo(symbol_lookup(name, SYMBOL_CREATE));
    if (!symbol_file_handle(sym)) symbol_file_handle(sym) = filehandle_new();
    FileHandle *fh = symbol_file_handle(sym);
    fh->input = in;
    fh->output = out;
    Symbol *lower = not_a_typo(symbol_lookup(alias, SYMBOL_CREATE));
    // The script may have named the lower-case handle: the record made for it then is
    // replaced, before any stream was opened on it.
    if (FileHandle *old = symbol_file_handle(lower); old && old != fh) {
        mem_free(old->top_format_name);
        mem_free(old->format_name);
        mem_free(old);
    }
    symbol_file_handle(lower) = fh;
    return fh;
}

static void create_standard_handles() {
    standard_handle("STDIN", "stdin", host_stdin, nullptr);
    current_output = standard_handle("STDOUT", "stdout", host_stdout, host_stdout);
    current_output_symbol = symbol_lookup("STDOUT", 0);
    default_output_symbol = current_output_symbol;
    standard_handle("STDERR", "stderr", host_stderr, host_stderr);
}

// The 30 one-character special variables that get value magic.
static const char special_names[] = "!#?^~=-%.+&*()<>,\\/[|`':\004\011\020\024\027\006";

static void startup_variables() {
    if (Symbol *sig = special("SIG")) {
        symbol_add_hash(not_a_typo(sig));
        sig_symbol = sig;
    }
    attach_special_magic(special_names);
    pal_startup(create_all_symbols);
    match_variables_used = symbol_lookup("&", 0) || symbol_lookup("`", 0) || symbol_lookup("'", 0);
    // The break characters of format continuation fields, whether or not $: exists.
    break_characters = " \n-";
    set_special_text(":", " \n-", 3);
    if (special("\024")) start_time = host_time();
    if (Symbol *ff = special("\014")) {
        scalar_set_text(symbol_value(ff), "\f", 1);
        form_feed = symbol_value(ff);
    } else {
        form_feed = scalar_make("\f", 1);
    }
    set_special_text(";", "\034", 1);
    if (Symbol *version = special("]")) {
        Scalar *v = symbol_value(version);
        scalar_set_string(v, identification_text);
        v->value.number = atof(numeric_version);
        v->number_valid = 1;
    }
    scalar_set_text(symbol_value(symbol_lookup("\"", SYMBOL_CREATE)), " ", 1);
    create_standard_handles();
}

// The -0 separator becomes the one reading uses, and the text of $/.
static void startup_record_separator() {
    record_separator = switch_separator;
    record_separator.paragraph = switch_separator.length == 2;
    scalar_set_text(symbol_value(symbol_lookup("/", SYMBOL_CREATE)), switch_separator.text,
                    switch_separator.length);
}

// -s: leading -name and -name=value arguments become variables; returns the index of the
// first argument left for @ARGV.
static int switch_variables_from(int i) {
    for (; i < program_argc; i++) {
        const char *arg = program_argv[i];
        if (arg[0] != '-' || !arg[1]) break;  // a lone - names standard input
        if (strcmp(arg, "--") == 0) return i + 1;
        const char *equals = strchr(arg + 1, '=');
        if (equals) {
            char *name = copy_string_n(arg + 1, (u32)(equals - arg - 1));
            scalar_set_string(symbol_value(symbol_lookup(name, SYMBOL_CREATE)), equals + 1);
            mem_free(name);
        } else {
            scalar_set_number(symbol_value(symbol_lookup(arg + 1, SYMBOL_CREATE)), 1);
        }
    }
    return i;
}

static void startup_arguments(int script_index) {
    int i = script_index + 1;  // after the script name
    if (i > program_argc) i = program_argc;
    if (switch_variables) i = switch_variables_from(i);
    if (Symbol *zero = special("0")) {
        scalar_set_string(symbol_value(zero), script_path ? script_path : "");
        attach_name_magic("0", nullptr, 0);
    }
    if (Symbol *program = special("\030"))
        scalar_set_string(symbol_value(program), program_argc > 0 ? program_argv[0] : "");
    Symbol *argv = not_a_typo(symbol_lookup("ARGV", SYMBOL_CREATE));
    symbol_add_array(argv);
    array_clear(symbol_array(argv));
    for (; i < program_argc; i++) array_push(symbol_array(argv), scalar_make(program_argv[i], 0));
}

static void startup_environment() {
    Symbol *env = not_a_typo(symbol_lookup("ENV", SYMBOL_CREATE));
    symbol_add_hash(env);
    env_symbol = env;
    Hash *h = symbol_hash(env);
    hash_clear(h, false);
    // The environment children would see now: the one handed to the program unless the
    // program has already changed it.
    for (char **entry = environ; entry && *entry; entry++) {
        const char *equals = strchr(*entry, '=');
        if (!equals) continue;
        u32 n = (u32)(equals - *entry);
        Scalar *v = scalar_make(equals + 1, 0);
        scalar_attach_magic(v, env, 'E', *entry, n);
        hash_store(h, *entry, n, v, hash_code(h, *entry, n));
    }
}

void startup_special_symbols(int script_index) {
    startup_variables();
    startup_record_separator();
    if (undump_requested) host_abort();
    startup_arguments(script_index);
    startup_environment();
    scalar_set_number(symbol_value(symbol_lookup("$", SYMBOL_CREATE)), (double)getpid());
}

// The standard handle names never count as typos.
static bool standard_handle_name(const char *name) {
    static const char *const names[] = {"STDIN", "STDOUT", "STDERR", "stdin", "stdout", "stderr"};
    for (const char *n : names)
        if (strcmp(name, n) == 0) return true;
    return false;
}

void warn_possible_typos(int lo, int hi) {
    if (!main_package || !main_package->buckets) return;
    Command *statement = current_command ? current_command : &compile_position;
    u16 saved_line = statement->line;
    Command *saved_command = current_command;
    current_command = statement;
    for (int c = lo; c <= hi; c++) {
        if (c < 0 || c > main_package->max) continue;
        for (HashEntry *e = main_package->buckets[c]; e; e = e->next) {
            Symbol *sym = e->value;
            if (!is_symbol(sym) || (sym->flags & SCALAR_MULTI)) continue;
            if (standard_handle_name(symbol_name(sym))) continue;
            statement->line = symbol_body(sym)->line;
            warn_message("Possible typo: \"%s\"", symbol_name(sym));
        }
    }
    statement->line = saved_line;
    current_command = saved_command;
}

void startup_check_typos() {
    if (!warnings_enabled) return;
    warn_possible_typos('A', 'Z');
    warn_possible_typos('a', 'z');
}

void startup_run_main() {
    // What the run pushes on the save stack lies above what compilation left there.
    i32 run_save_depth = save_stack->fill;
    i32 run_temps_base = temps_base;
    const JumpBoundaries boundaries = jump_boundaries();
    for (;;) {
        try {
            cmd_exec(main_program, CONTEXT_SCALAR, -1);
            break;
        } catch (Unwind &u) {
            jump_boundaries_restore(boundaries);
            // Every other jump is taken by the loop or eval that pushed its target.
            if (u.target != UNWIND_TOP_LEVEL) fatal_error("panic: unwind_to");
            // goto: whatever ran is abandoned, and the main list runs again in search of
            // the label.
            loop_top = -1;
            eval_depth = 0;
            unwind_save_stack(run_save_depth);
            temps_base = run_temps_base;
            temps_free_to(run_temps_base);
        }
    }
    if (goto_target) fatal_error("Can't find label \"%s\"--aborting", goto_target);
    host_exit(0);
}
