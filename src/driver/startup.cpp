// The start-up sequence: shared run-time structures, switches, include path, script
// opening, compilation, and the phases that follow it. Each phase runs once, in order; a
// script is compiled whole before anything of it runs.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "driver/driver.h"
#include "exec/exec.h"
#include "front/construct.h"
#include "front/lexer.h"
#include "front/parser.h"
#include "host/host.h"
#include "platform/platform.h"

char identification_text[96];
char numeric_version[16];

void make_version_texts() {
    static const char stored[] =
        "$RCSfile: wick,v $$Revision: 4.0.1.8 $$Date: 1993/02/05 19:39:30 $\nPatch level: ###\n";
    memcpy(identification_text, stored, sizeof stored);
    // The patch level is printed over the first '#', which ends the text there.
    char *mark = strchr(identification_text, '#');
    snprintf(mark, sizeof identification_text - (size_t)(mark - identification_text), "%d\n",
             PATCH_LEVEL);
    snprintf(numeric_version, sizeof numeric_version, "%3.3s%2.2d",
             strchr(identification_text, '4'), PATCH_LEVEL);
}

// Creates the main package and the Symbols every later phase relies on.
static void create_packages() {
    line_buffer = scalar_new(80);
    scalar_set_text(line_buffer, "", 0);
    include_options = scalar_make("", 0);
    main_package = hash_new(0);
    current_package = main_package;
    compiling = true;
    current_package_name = scalar_make("main", 0);
    Symbol *main_symbol = symbol_lookup("_main", SYMBOL_CREATE);
    symbol_hash(main_symbol) = main_package;
    main_package->package_name = copy_string("main");
    inc_symbol = symbol_lookup("INC", SYMBOL_CREATE);
    symbol_add_array(inc_symbol);
    symbol_add_hash(inc_symbol);
    inc_symbol->flags |= SCALAR_MULTI;
}

// The debugger's package DB and the Symbols the executor and subroutine calls read in it.
// A -d on the script's #! line asks for them once the script has been compiled, when the
// script may have made the package already.
static bool debugger_symbols_made;

static void create_debugger_symbols() {
    debugger_symbols_made = true;
    Symbol *holder = symbol_lookup("_DB", SYMBOL_CREATE);
    SymbolTable *table = symbol_hash(holder);
    if (!table) {
        table = hash_new(0);
        symbol_hash(holder) = table;
    }
    if (!table->package_name) table->package_name = copy_string("DB");
    SymbolTable *saved_package = current_package;
    current_package = table;
    const int mode = SYMBOL_CREATE | SYMBOL_MULTI;
    // @args aliases the arguments of the frame the debugger looks at: it owns nothing.
    symbol_array(symbol_add_array(symbol_lookup("args", mode)))->flags &= u8(~ARRAY_OWNING);
    symbol_lookup("DB", mode);
    symbol_lookup("dbline", mode);
    symbol_add_hash(symbol_lookup("sub", mode));
    symbol_lookup("single", mode);
    symbol_lookup("trace", mode);
    symbol_lookup("signal", mode);
    current_package = saved_package;
}

// A stack Array made with room for 64 entries, so that the first pushes do not reallocate.
static Array *new_stack(bool owning) {
    Array *a = array_new(nullptr);
    if (!owning) a->flags &= u8(~ARRAY_OWNING);
    array_set_length(a, 63);
    array_set_length(a, -1);
    return a;
}

static void create_run_stacks() {
    save_stack = new_stack(true);
    // The value stack holds borrowed pointers.
    value_stack = new_stack(false);
}

// Compiles the whole script; a text with errors is never run.
static void compile_script() {
    syntax_error_count = 0;
    int result = parse();
    if (result != PARSE_ACCEPTED || syntax_error_count != 0) {
        // A text with errors asked for no host operation: the exit status is not the error
        // number some internal probe may have left behind.
        errno = 0;
        fatal_error(syntax_check_only ? "%s had compilation errors.\n"
                                      : "Execution of %s aborted due to compilation errors.\n",
                    script_path);
    }
}

// The loop stack for the run, the main package current again, and the -e file removed.
static void finish_compilation() {
    if (!loop_stack) {
        loop_capacity = 128;
        loop_stack = static_cast<LoopEntry *>(mem_alloc(sizeof(LoopEntry) * 128));
    }
    current_package = main_package;
    preprocess_mode = false;
    if (temporary_script) {
        script_stream = nullptr;
        remove_temporary_script();
    }
}

void startup_run(int argc, char **argv) {
    program_argc = argc;
    program_argv = argv;
    make_version_texts();
    create_packages();
    int script_index = parse_switches(argc, argv);
    const char *name = script_index < argc ? argv[script_index] : nullptr;
    if (temporary_script) {
        // The -e lines are the script; the argument taken as its name is a script argument.
        complete_e_switch();
        name = temporary_script;
        script_index--;
    }
    build_include_path();
    // $<, $>, $( and $) start as the process's own ids.
    host_process_ids(&user_id, &effective_user_id, &group_id, &effective_group_id);
    scalar_set_text(&scalar_yes, "1", 1);
    scalar_set_text(&scalar_no, "", 0);
    choose_script(name);
    open_script();
    extract_script();
    symbol_lookup("_", SYMBOL_CREATE);
    subroutine_name = scalar_make("main", 0);
    if (debugger_enabled) create_debugger_symbols();
    lex_point_at_buffer();
    create_run_stacks();
    compile_script();
    if (debugger_enabled && !debugger_symbols_made) create_debugger_symbols();
    finish_compilation();
    startup_special_symbols(script_index);
    startup_check_typos();
    if (syntax_check_only) {
        stream_puts(script_path, host_stderr);
        stream_puts(" syntax OK\n", host_stderr);
        host_exit(0);
    }
    startup_run_main();
}
