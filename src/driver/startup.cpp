// The start-up sequence: shared run-time structures, switches, include path, script
// opening, and the phases that follow compilation. Each phase runs once, in order.
#include <cstdio>
#include <cstdlib>

#include "driver/driver.h"
#include "exec/exec.h"
#include "front/front.h"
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
    scalar_set_text(&scalar_yes, "1", 1);
    scalar_set_text(&scalar_no, "", 0);
    pipe_process_table = array_new(nullptr);
    finished_process_table = hash_new(128);
    choose_script(name);
    open_script();
    extract_script();
    symbol_lookup("_", SYMBOL_CREATE);
    subroutine_name = scalar_make("main", 0);
    // Compilation and the run are not built yet: the script is opened and checked, the
    // temporary -e file removed, and the process ends.
    if (temporary_script) remove_temporary_script();
    (void)script_index;
    host_exit(0);
}
