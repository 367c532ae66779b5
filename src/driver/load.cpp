// Loading more program text while a script runs: eval of a string, do FILE and require
// (compile_and_run), and eval of an already compiled block (run_protected). Each pushes a
// "_EVAL_" loop entry as the target of every fatal error inside it; the message is left in
// $@. The caller's statement, temporaries, patterns, package, locals and lexer state are
// put back however the text ends. The eval cache holds the last text compiled at the
// outermost level and its list, which nothing else frees while it is cached.
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

#include "driver/driver.h"
#include "exec/exec.h"
#include "front/construct.h"
#include "front/lexer.h"
#include "front/parser.h"
#include "platform/platform.h"

static void set_eval_error_empty() {
    if (!at_symbol) at_symbol = symbol_lookup("@", SYMBOL_CREATE);
    scalar_set_text(symbol_value(at_symbol), "", 0);
}

i32 run_protected(Command *list, int context, i32 base) {
    Command *statement = current_command;
    i32 old_temps_base = temps_base;
    i32 save_fill = save_stack->fill;
    SearchPattern *pattern = current_pattern;
    SearchPattern *used = last_used_pattern;
    auto restore = [&] {
        eval_depth--;
        temps_base = old_temps_base;
        current_pattern = pattern;
        last_used_pattern = used;
        current_command = statement;
    };
    temps_base = temps_top;
    set_eval_error_empty();
    eval_depth++;
    i32 entry = loop_push(EVAL_LABEL, base);
    i32 top;
    bool caught = false;
    const JumpBoundaries boundaries = jump_boundaries();
    try {
        top = cmd_exec_protected(list, context, base, entry);
        if (pending_jump_target == entry) {
            // A die the block's own walks took by returning, with $@ set.
            pending_jump_target = -1;
            caught = true;
        } else {
            // The results may be the block's localised variables, which the unwinding
            // below puts back: they are copied first, as a subroutine's and an eval
            // string's are.
            Scalar **st = stack_vector();
            for (i32 k = base + 1; k <= top; k++)
                if (st[k]) st[k] = scalar_temp_copy(st[k]);
            // The block caught nothing: a message an eval inside it left is not the block's.
            set_eval_error_empty();
        }
    } catch (Unwind &u) {
        jump_boundaries_restore(boundaries);
        if (u.target != entry) {
            // A jump to a loop outside the block: it leaves the eval too; the loop that
            // catches it unwinds the save stack.
            restore();
            throw;
        }
        caught = true;
    }
    if (caught) {
        top = base;
        if (context != 1) {
            Scalar **st = stack_grow(top, 1);
            st[++top] = &scalar_undef;
        }
    }
    restore();
    if (loop_top >= entry) loop_top = entry - 1;
    unwind_save_stack(save_fill);
    return top;
}


// ---------------------------------------------------------------------------------------
// The eval cache: the text last compiled at the outermost level and its statement list.
// Only an eval string at depth 1 whose caller does not keep the tree reads or fills it, so
// the cached list never runs twice at once and is never freed while it runs.

static char *cached_text;
static u32 cached_length;
static Command *cached_list;

static void cache_empty(bool free_list) {
    mem_free(cached_text);
    cached_text = nullptr;
    cached_length = 0;
    if (free_list && cached_list) free_commands(cached_list);
    cached_list = nullptr;
}

// The list of a text may be empty (a text of only subroutine definitions): the text alone
// says whether the cache holds something.
static bool cache_holds(const char *text, u32 length) {
    return cached_text && cached_length == length && memcmp(cached_text, text, length) == 0;
}

// Lists that stay in memory after they ran: those of files loaded at the outermost level
// and those left by a jump out of the text.
static Command **retained_lists;
static i32 retained_count;

static void retain_list(Command *list) {
    if (!list) return;
    retained_lists = static_cast<Command **>(
        mem_realloc(retained_lists, sizeof(Command *) * (size_t)(retained_count + 1)));
    retained_lists[retained_count++] = list;
}

// Set by compile_and_run with the keep flag when the text compiled (eval_tree then holds
// its list, which may be empty).
static bool tree_kept;

// ---------------------------------------------------------------------------------------
// Finding a file for do and require

// A name that starts with "/", "./" or "../" is a path of its own; any other is searched
// in @INC.
static bool explicit_path(const char *name) {
    return name[0] == '/' || (name[0] == '.' && name[1] == '/') ||
           (name[0] == '.' && name[1] == '.' && name[2] == '/');
}

// Opens a file for reading. A directory opens on this host but reads nothing; it counts
// as a failure, as it would where directories cannot be opened as files.
static HostStream *open_for_loading(const char *path) {
    HostStream *stream = stream_open(path, "r");
    struct stat st;
    if (stream && fstat(stream->fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        stream_close(stream);
        errno = EISDIR;
        return nullptr;
    }
    return stream;
}

// Opens the file a load names; *path receives the path messages will show (the name
// itself when nothing opened). The error number of the last open attempt is left in errno.
static HostStream *open_load_file(const char *name, char **path) {
    *path = copy_string(name);
    if (explicit_path(name)) return open_for_loading(name);
    Array *dirs = symbol_array(inc_symbol);
    i32 count = dirs ? dirs->fill + 1 : 0;
    for (i32 i = 0; i < count; i++) {
        const char *dir = scalar_to_string(array_fetch(dirs, i, true));
        size_t n = strlen(dir) + strlen(name) + 2;
        char *candidate = static_cast<char *>(mem_alloc(n));
        snprintf(candidate, n, "%s/%s", dir, name);
        HostStream *stream = open_for_loading(candidate);
        if (stream) {
            mem_free(*path);
            *path = copy_string(candidate[0] == '.' && candidate[1] == '/' ? candidate + 2
                                                                            : candidate);
            mem_free(candidate);
            return stream;
        }
        mem_free(candidate);
    }
    return nullptr;
}

static bool ends_with(const char *text, const char *suffix) {
    size_t n = strlen(text), m = strlen(suffix);
    return n >= m && strcmp(text + n - m, suffix) == 0;
}

[[noreturn]] static void cannot_locate(const char *name) {
    Scalar *message = scalar_make("Can't locate ", 0);
    scalar_append_string(message, name);
    scalar_append_string(message, " in @INC");
    // The hints name the usual mistakes with header files.
    if (ends_with(name, ".h")) scalar_append_string(message, " (change .h to .wh maybe?)");
    if (ends_with(name, ".wh")) scalar_append_string(message, " (did you run h2wh?)");
    scalar_mark_temp(message);
    fatal_error("%s", scalar_to_string(message));
}

static bool already_loaded(const char *name, u32 length) {
    Hash *loaded = symbol_hash(inc_symbol);
    return loaded && hash_fetch(loaded, name, length, false) != &scalar_undef;
}

// Under the debugger the lines of an eval text become elements 1, 2, ... of its file
// Symbol's array, each with its newline.
static void store_debug_lines(Symbol *file, const char *text, u32 length) {
    Array *lines = symbol_array(file);
    if (!lines) return;
    i32 index = 1;
    for (u32 start = 0; start < length; index++) {
        const char *nl = static_cast<const char *>(memchr(text + start, '\n', length - start));
        u32 end = nl ? (u32)(nl - text) + 1 : length;
        Scalar *line = scalar_new(end - start);
        scalar_set_text(line, text + start, end - start);
        array_store(lines, index, line);
        start = end;
    }
}

// ---------------------------------------------------------------------------------------
// compile_and_run

i32 compile_and_run(Scalar *source, int op, SymbolTable *package, bool keep, int context,
                    i32 base) {
    Command *statement = current_command;
    i32 old_temps_base = temps_base;
    i32 save_fill = save_stack->fill;
    bool debugger = debugger_enabled;
    bool was_compiling = compiling;
    SearchPattern *pattern = current_pattern;
    SearchPattern *used = last_used_pattern;
    // The text is copied before $@ is emptied (so that eval $@ compiles what $@ held) and
    // before the loaded text runs (which may change the name's variable). The copy is a
    // temporary of the caller's statement.
    const char *source_text = scalar_to_string(source);
    u32 length = source->length;
    Scalar *copy = scalar_new(length);
    scalar_set_text(copy, source_text, length);
    scalar_mark_temp(copy);
    const char *text = copy->text;
    temps_base = temps_top;
    compiling = true;
    if (package && package != current_package) {
        // The text compiles in the caller's package; unwinding the save stack puts the
        // compiler's own package back.
        save_hash_slot(&current_package);
        current_package = package;
        save_scalar_value(current_package_name);
        scalar_set_string(current_package_name, package->package_name ? package->package_name
                                                                       : "main");
    }
    set_eval_error_empty();
    if (statement && statement->line == 0) debugger_enabled = false;
    current_command = &compile_position;
    // The compiler's state (lexer, compile position, error count) is put back once the text
    // is compiled, or when the load ends early.
    CompileState saved_state;
    compile_state_save(&saved_state);
    bool compile_restored = false;
    auto restore_compile = [&] {
        if (compile_restored) return;
        compile_restored = true;
        // A compilation that stopped early leaves the file open.
        if (script_stream) stream_close(script_stream);
        script_stream = nullptr;
        compile_state_restore(&saved_state);
    };

    // Puts back what the load changed before anything was compiled or run.
    auto restore_caller = [&] {
        restore_compile();
        current_command = statement;
        temps_base = old_temps_base;
        debugger_enabled = debugger;
        compiling = was_compiling;
    };

    HostStream *stream = nullptr;
    if (op == OP_EVAL) {
        compile_position.file = symbol_for_file("(eval)");
        compile_position.line = 1;
    } else {
        if (cached_text && eval_depth == 0) cache_empty(true);
        if (op == OP_REQUIRE && already_loaded(text, length)) {
            restore_caller();
            unwind_save_stack(save_fill);
            Scalar **st = stack_grow(base, 1);
            st[base + 1] = &scalar_yes;
            return base + 1;
        }
        char *path;
        stream = open_load_file(text, &path);
        compile_position.file = symbol_for_file(path);
        mem_free(path);
        if (!stream) {
            int err = errno;
            restore_caller();
            unwind_save_stack(save_fill);
            errno = err;
            if (op == OP_REQUIRE) cannot_locate(text);
            if (context == CONTEXT_LIST) return base;
            Scalar **st = stack_grow(base, 1);
            st[base + 1] = &scalar_undef;
            return base + 1;
        }
        compile_position.line = 0;  // the lexer counts the lines it reads from here
    }

    eval_depth++;
    statement_line = NO_LINE;
    if (op == OP_EVAL) {
        scalar_set_text(line_buffer, text, length);
        scalar_append_text(line_buffer, ";\n;\n", 4);
        if (debugger_enabled) store_debug_lines(compile_position.file, line_buffer->text,
                                                line_buffer->length);
    } else {
        script_stream = stream;
    }
    lex_point_at_buffer();
    i32 entry = loop_push(EVAL_LABEL, base);
    eval_tree = nullptr;

    Command *tree = nullptr;
    bool parsed = false;
    bool failed = false;
    bool caching = op == OP_EVAL && eval_depth == 1 && !keep;
    tree_kept = false;
    i32 top = base;
    const JumpBoundaries boundaries = jump_boundaries();
    try {
        if (caching && cache_holds(text, length)) {
            tree = cached_list;
        } else {
            if (caching) {
                cache_empty(true);
                cached_text = copy_string_n(text, length);
                cached_length = length;
            }
            int result = parse();
            tree = eval_tree;
            failed = result != PARSE_ACCEPTED || syntax_error_count != 0;
            if (caching && !failed) cached_list = tree;
        }
        parsed = true;
        restore_compile();
        if (!failed) {
            top = cmd_exec(tree, context, base);
            // The results may be targets of the list's nodes, which may be freed below.
            Scalar **st = stack_vector();
            for (i32 k = base + 1; k <= top; k++) st[k] = scalar_temp_copy(st[k]);
            // Nothing was caught: an eval inside the text may have left its message.
            set_eval_error_empty();
        }
    } catch (Unwind &u) {
        jump_boundaries_restore(boundaries);
        if (!parsed) tree = eval_tree;
        restore_compile();
        if (u.target != entry) {
            // A jump to a loop or the top level outside the text leaves the load too; the
            // catcher unwinds the save stack. The list is left alone: the value a `last`
            // carries out may live in it.
            eval_depth--;
            if (caching && !parsed) cache_empty(true);
            if (tree != cached_list) retain_list(tree);
            eval_tree = nullptr;
            restore_caller();
            current_pattern = pattern;
            last_used_pattern = used;
            throw;
        }
        failed = true;
    }
    if (failed) {
        top = base;
        if (context != CONTEXT_LIST) {
            Scalar **st = stack_grow(top, 1);
            st[++top] = &scalar_undef;
        }
        // A list that failed is never reused: the cache forgets it. A text that failed to
        // compile never became the cached list, so its statements are freed here too.
        bool cached = caching && tree == cached_list;
        if (caching) cache_empty(true);
        if (!cached) free_commands(tree);
        tree = nullptr;
        tree_kept = false;
        eval_tree = nullptr;
    } else if (keep) {
        eval_tree = tree;  // the caller takes the list over
        tree_kept = true;
    } else {
        // At depth 1 the list is the cached one or that of a file loaded at the outermost
        // level, which stays in memory.
        if (tree != cached_list) {
            if (eval_depth > 1) free_commands(tree);
            else retain_list(tree);
        }
        eval_tree = nullptr;
    }

    debugger_enabled = debugger;
    compiling = was_compiling;
    eval_depth--;
    if (loop_top >= entry) loop_top = entry - 1;
    temps_base = old_temps_base;
    current_pattern = pattern;
    last_used_pattern = used;
    // The eval's statements may be freed already: what the restores report, or record as
    // the current line, belongs to the calling statement. A call's frame left on the save
    // stack by an error inside the text puts back its caller, one of those statements: the
    // calling statement is made current again after the unwinding.
    current_command = statement;
    unwind_save_stack(save_fill);
    current_command = statement;

    if (op != OP_EVAL) {
        if (failed) {
            if (op == OP_REQUIRE) fatal_error("%s", scalar_to_string(symbol_value(at_symbol)));
            return top;
        }
        Scalar **st = stack_vector();
        bool loaded = context == CONTEXT_LIST ? top > base : top > base && scalar_truth(st[top]);
        if (loaded) {
            Symbol *file = statement ? statement->file : compile_position.file;
            Scalar *value = file ? scalar_duplicate(symbol_value(file)) : scalar_make("", 0);
            hash_store(symbol_hash(inc_symbol), text, length, value, 0);
        } else if (op == OP_REQUIRE) {
            fatal_error("%s did not return a true value", text);
        }
    }
    return top;
}

i32 load_operation(OpNode *node, int context, i32 *marks) {
    i32 base = marks[0];
    Scalar *source = has_first_operand(node)
                         ? stack_vector()[base + 1]
                         : symbol_value(symbol_lookup("_", SYMBOL_CREATE));
    SymbolTable *package = current_command ? current_command->package : current_package;
    if (node->op != OP_EVALONCE)
        return compile_and_run(source, node->op, package, false, context, base);

    // A constant text is compiled once: its list replaces the text and the node becomes
    // an eval block.
    i32 top = compile_and_run(source, OP_EVAL, package, true, context, base);
    Command *tree = eval_tree;
    eval_tree = nullptr;
    // An empty list counts too: compiling the text again would define its subroutines
    // again.
    if (!tree_kept) return top;
    tree_kept = false;
    if (node->op != OP_EVALONCE) {
        // The text evaluated itself again while it ran, and that inner run was first.
        free_commands(tree);
        return top;
    }
    scalar_free(node->arg[1].p.str);
    node->arg[1].p.cmd = tree;
    node->arg[1].kind = A_CMD | A_HELD;
    node->op = OP_TRY;
    return top;
}
