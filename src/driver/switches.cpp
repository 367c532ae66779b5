// Command line switches, the -e temporary script, the include path, and finding, opening
// and extracting the script. The switch handler also serves the switches written on the
// script's #! line, so it keeps no state of its own beyond the settings it changes.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "driver/driver.h"
#include "exec/exec.h"
#include "front/lexer.h"
#include "host/host.h"
#include "platform/platform.h"
#include "platform/tempfiles.h"


// Gathers the -I options as text for the preprocessor command. create_packages makes it before
// parse_switches appends to it, and open_script frees it and sets it to null, so nothing may
// append to it after that.
Scalar *include_options;
Symbol *inc_symbol;

// Null until the first -e and again after complete_e_switch; add_e_line takes null as the sign
// that the file has yet to be created.
static HostStream *e_stream;   // the -e temporary file while lines are written to it
// An empty string here means standard input. script_path keeps the printable "-" for messages.
static char *script_name;      // the name taken from the command line, then the path used

static const char usage_head[] =
    "\nUsage: %s [-acdnpsSvw] [-Dnumber] [-i[extension]] [-Idirectory]\n"
    "            [-e \"command\"] [-x[directory]] [filename] [arguments]\n";
static const char usage_short[] =
    "\n  -a  autosplit mode with -n or -p\n  -c  syntaxcheck only\n"
    "  -d  run scripts under debugger\n"
    "  -n  assume 'while (<>) { ...script... }' loop arround your script\n"
    "  -p  assume loop like -n but print line also like sed\n"
    "  -s  enable some switch parsing for switches after script name\n"
    "  -S  look for the script using PATH environment variable";
static const char usage_long[] =
    "\n  -v  print version number and patchlevel of wick\n"
    "  -w  turn warnings on for compilation of your script\n\n"
    "  -Dnumber        set debugging flags\n"
    "  -i[extension]   edit <> files in place (make backup if extension supplied)\n"
    "  -Idirectory     specify include directory in conjunction with -P\n"
    "  -e command      one line of script, multiple -e options are allowed\n"
    "                  [filename] can be ommitted, when -e is used\n"
    "  -x[directory]   strip off text before #!wick line and perhaps cd to directory\n";

static bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A len of 0 means that dir is NUL-terminated and gets measured, so a caller passing a slice of a
// longer text must rule out the empty slice first.
static void push_include(const char *dir, u32 len) {
    array_push(symbol_array(inc_symbol), scalar_make(dir, len ? len : (u32)strlen(dir)));
}

// Splits at ';' and skips empty entries: "a;;b" adds a, then b. A null list, as getenv gives for
// an unset variable, adds nothing.
void add_include_dirs(const char *list) {
    if (!list) return;
    while (*list) {
        const char *end = strchr(list, ';');
        if (!end) end = list + strlen(list);
        if (end > list) push_include(list, (u32)(end - list));
        list = *end ? end + 1 : end;
    }
}

void print_usage(const char *program_path) {
    const char *name = program_path;
    // Each pass searches only what the previous one left, so "/usr/bin/wick" is cut to "wick"
    // whichever separators the path uses.
    for (char sep : {'/', '\\', ':'}) {
        const char *p = strrchr(name, sep);
        if (p) name = p + 1;
    }
    char *head = nullptr;
    int n = asprintf(&head, usage_head, name);
    if (n < 0) fatal_error("Out of memory!");
    stream_write(head, (size_t)n, host_stdout);
    free(head);
    stream_puts(usage_short, host_stdout);
    stream_puts(usage_long, host_stdout);
}

// Callers count on host_exit not returning: case 'v' of process_switch has no return of its own
// and would run on into 'w'.
void print_version_and_exit() {
    stream_puts("\nThis is wick, version 4.0\n\n", host_stdout);
    stream_puts(identification_text, host_stdout);
    print_usage(program_argv[0]);
    host_exit(0);
}

// The text of a one-byte -0 separator. The setting owns this buffer and every later -0
// rewrites it in place, so repeated switches (command line and #! line) allocate nothing.
static char one_byte_separator[2];

// Sets the -0 separator to the one byte v.
static void set_one_byte(InputSeparator *sep, u32 v) {
    char *t = one_byte_separator;
    t[0] = (char)v;
    t[1] = '\0';
    sep->text = t;
    sep->length = 1;
    // The mask keeps the value in 0 to 255, whereas the char stored in the text may be negative
    // for bytes above 127.
    sep->character = (int)(v & 0xff);
    sep->paragraph = false;
}

// Handles the one switch at s and returns where the next letter of the cluster starts, or null
// when the rest of the argument or line is used up. Both parse_switches and process_line_switches
// loop on that result.
const char *process_switch(const char *s) {
    int count;
    switch (*s) {
    case '0': {
        // Reading starts at the '0' of the switch itself, so count includes it. -0 gives v 0 with
        // count 1, a NUL byte as separator; -00 gives v 0 with count 2, paragraph mode; -012 gives
        // 10, a newline; -0777 gives 511, which is above 255 and so matches no byte.
        u32 v = read_octal(s, 4, &count);
        if (v > 255) {
            switch_separator.text = const_cast<char *>("");
            switch_separator.length = 0;
            switch_separator.character = (int)v;  // above 255: no byte ends a record
            switch_separator.paragraph = false;
        } else if (v == 0 && count >= 2) {
            switch_separator.text = const_cast<char *>("\n\n");
            switch_separator.length = 2;
            switch_separator.character = '\n';
            switch_separator.paragraph = true;
        } else {
            set_one_byte(&switch_separator, v);
        }
        return s + count;
    }
    case 'a': autosplit_mode = true; return s + 1;
    case 'c': syntax_check_only = true; return s + 1;
    case 'd': debugger_enabled = true; return s + 1;
    case 'D':
        warn_message("Recompile wick with -DDEBUGGING to use -D switch\n");
        // The digits are skipped so that letters after them still count as switches, as the w in
        // -D14w.
        for (s++; *s >= '0' && *s <= '9'; s++) {}
        return s;
    case 'i': {
        // The extension runs to the first blank because on a #! line more text, at least the
        // newline, may follow it.
        const char *e = s + 1;
        while (*e && !is_blank((u8)*e)) e++;
        mem_free(inplace_extension);
        inplace_extension = copy_string_n(s + 1, (u32)(e - s - 1));
        return nullptr;
    }
    // parse_switches handles -I itself, so this case serves process_line_switches. Only the @INC
    // array grows: when extract_script reads the #! line, open_script has already freed
    // include_options.
    case 'I': {
        const char *e = s + 1;
        while (*e && !is_blank((u8)*e)) e++;
        if (e == s + 1) fatal_error("No space allowed after -I");
        push_include(s + 1, (u32)(e - s - 1));
        return nullptr;
    }
    case 'l': {
        line_end_mode = true;
        if (s[1] >= '0' && s[1] <= '9') {
            // A leading zero allows one digit more, so -l012 and -l12 both give 10, a newline.
            u32 v = read_octal(s + 1, s[1] == '0' ? 4 : 3, &count);
            if (!output_record_separator) output_record_separator = scalar_new(0);
            char c = (char)v;
            scalar_set_text(output_record_separator, &c, 1);
            return s + 1 + count;
        }
        if (!output_record_separator) output_record_separator = scalar_new(0);
        // Without digits the separator is copied as it stands now, so order matters: a -0 given
        // after -l no longer changes the output separator.
        scalar_set_text(output_record_separator, switch_separator.text, switch_separator.length);
        return s + 1;
    }
    case 'n': loop_mode = true; return s + 1;
    case 'p': print_loop_mode = true; return s + 1;
    case 'u': undump_requested = true; return s + 1;
    case 'U': unsafe_unlink = true; return s + 1;
    case 'v': print_version_and_exit();
    case 'w': warnings_enabled = true; return s + 1;
    // A blank ends the cluster, and null must be returned for the NUL too, since
    // process_line_switches stops on null alone and would otherwise read past the end of the line.
    case ' ': case '\t': case '\n': case '\r':
    case '\0':  // a #! line that ends the file without a newline
        return nullptr;
    default:
        // Letters that only parse_switches knows, such as e, s, S, P and x, end up here when they
        // stand on a #! line.
        fatal_error("Switch meaningless after -x: -%s", s);
    }
}

void process_line_switches(const char *line) {
    // The six characters of "wick -" are skipped to reach the first switch letter; a line without
    // that text changes no setting.
    const char *at = find_substring(line, "wick -");
    if (!at) return;
    for (const char *s = at + 6; s;) s = process_switch(s);
}

// -e: the first use creates the temporary script; each use adds one line.
static void add_e_line(const char *line) {
    if (!e_stream) {
        // The name must be a writable array, since host_make_temp changes it in place. An emptied
        // name means that none could be made; a failed open with a name left is caught by the
        // e_stream test below.
        char name[] = "wkXXXXXX";
        int fd = host_make_temp(name);
        if (fd < 0 && name[0] == '\0') fatal_error("Can't mktemp()");
        if (fd >= 0) e_stream = stream_fdopen(fd, "w");
        if (!e_stream) fatal_error("Cannot open temporary file");
        temporary_script = copy_string(name);
        host_temp_register(name);
    }
    // A trailing -e without an argument passes null and still adds an empty line.
    if (line) stream_write(line, strlen(line), e_stream);
    stream_write("\n", 1, e_stream);
}

// Returns the index of the first argument that is not a switch, which startup_run takes as the
// script name; it can equal argc. A lone "-" stops the loop and is left as the name for standard
// input.
int parse_switches(int argc, char **argv) {
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1]; i++) {
        const char *s = argv[i] + 1;
        bool end_parsing = false;
        while (s && *s) {
            switch (*s) {
            case '0': case 'D': case 'U': case 'a': case 'c': case 'd': case 'i':
            case 'l': case 'n': case 'p': case 'u': case 'v': case 'w':
                s = process_switch(s);
                continue;
            case 'e':
                // The code is the next whole argument, and whatever follows the e in its own
                // cluster is dropped: in -ne, n is set first and then the next argument becomes a
                // line.
                if (i + 1 < argc) add_e_line(argv[++i]);
                else add_e_line(nullptr);
                s = nullptr;
                continue;
            case 'I': {
                // s still points at the I, so -Ilib appends "-Ilib " and a separate -I lib appends
                // "-I lib ". The trailing space keeps the options apart in the command.
                scalar_append_string(include_options, "-");
                scalar_append_string(include_options, s);
                scalar_append_string(include_options, " ");
                if (s[1]) {
                    push_include(s + 1, 0);
                } else if (i + 1 < argc) {
                    i++;
                    push_include(argv[i], 0);
                    scalar_append_string(include_options, argv[i]);
                    scalar_append_string(include_options, " ");
                }
                s = nullptr;
                continue;
            }
            case 'P': preprocess_mode = true; s++; continue;
            case 's': switch_variables = true; s++; continue;
            case 'S': path_search = true; s++; continue;
            case 'x':
                extract_mode = true;
                if (s[1]) {
                    mem_free(extract_directory);
                    extract_directory = copy_string(s + 1);
                }
                s = nullptr;
                continue;
            case '-':
                end_parsing = true;
                s = nullptr;
                continue;
            default:
                fatal_error("Unrecognized switch: -%s", s);
            }
        }
        if (end_parsing) {
            // The break skips the loop's own increment, so "--" has to be stepped over here.
            i++;
            break;
        }
    }
    return i;
}

// Must run before open_script reads the temporary file, because written lines may still sit in the
// stream's buffer.
void complete_e_switch() {
    if (!e_stream) return;
    int failed = stream_flush(e_stream) != 0 || stream_error(e_stream);
    // Saved at once, since closing the stream can overwrite errno; an error from the close is
    // reported only if nothing failed earlier.
    int err = errno;
    if (stream_close(e_stream) != 0 && !failed) {
        failed = 1;
        err = errno;
    }
    e_stream = nullptr;
    if (failed) fatal_error("Can't write to temp file for -e: %s", host_error_text(err));
}

// The built-in library folder: the installed one, or the source tree's lib/ for the
// interpreter that still stands in its build folder, so that -d and require find the
// library files before anything is installed.
static const char *library_dir() {
#if defined(WICK_BUILD_BINARY) && defined(WICK_SOURCE_LIBRARY_DIR)
    const char *self = host_executable_path();
    if (self && strcmp(self, WICK_BUILD_BINARY) == 0) return WICK_SOURCE_LIBRARY_DIR;
#endif
    return WICK_LIBRARY_DIR;
}

// Searched in the order pushed: -I directories from the command line are already there, then
// WICKLIB, the library and the current directory. An -I on the #! line comes after all of these.
void build_include_path() {
    add_include_dirs(getenv("WICKLIB"));
    push_include(library_dir(), 0);
    push_include(".", 0);
}

// Whether a path is a regular file its owner may read and execute.
static bool runnable_script(const char *path, bool *exists) {
    struct stat st;
    *exists = stat(path, &st) == 0;
    // st is filled only when stat succeeded, so the test of *exists must come first.
    return *exists && S_ISREG(st.st_mode) && (st.st_mode & S_IRUSR) && (st.st_mode & S_IXUSR);
}

// -S: look for the script in the directories of PATH (split at this host's ':').
static char *search_path(const char *name, const char *path) {
    // Remembers the first candidate that exists but cannot be run. The search goes on, and the
    // final error names that file rather than the bare name.
    std::string first_failure;
    bool have_failure = false;
    const char *p = path;
    for (;;) {
        const char *end = strchr(p, ':');
        if (!end) end = p + strlen(p);
        std::string candidate(p, (size_t)(end - p));
        // An empty PATH entry means the current directory, so it gets no slash: with "/bin::/opt",
        // x is tried as "/bin/x", "x" and "/opt/x".
        if (!candidate.empty() && candidate.back() != '/') candidate += '/';
        candidate += name;
        bool exists;
        if (runnable_script(candidate.c_str(), &exists)) return copy_string(candidate.c_str());
        if (exists && !have_failure) {
            first_failure = candidate;
            have_failure = true;
        }
        if (!*end) break;
        p = end + 1;
    }
    fatal_error("Can't execute %s", have_failure ? first_failure.c_str() : name);
}

void choose_script(const char *name) {
    if (!name) {
        // With no script name and a terminal on standard input, the version and usage are shown
        // instead of waiting for typed code.
        if (host_is_terminal(0)) print_version_and_exit();
        name = "-";
    }
    const char *path = getenv("PATH");
    // A name containing a slash is used as given, even with -S.
    if (path_search && !strchr(name, '/') && path) script_name = search_path(name, path);
    else script_name = copy_string(name);
    script_path = copy_string(script_name);
    compile_position.file = symbol_for_file(script_name);
    current_command = &compile_position;
    // Emptied only now, after script_path and compile_position have taken the "-"; open_script
    // tests for the empty name.
    if (strcmp(script_name, "-") == 0) script_name[0] = '\0';
}

// Quotes a text for the POSIX shell, so that a file name is passed as one word and
// nothing in it is run.
static std::string shell_quote(const char *s) {
    std::string q = "'";
    for (; *s; s++) {
        // Inside single quotes only the quote itself is special, so it closes the quoting, adds an
        // escaped quote and reopens: it's becomes 'it'\''s'.
        if (*s == '\'') q += "'\\''";
        else q += *s;
    }
    return q + "'";
}

static std::string preprocessor_command() {
    // The library folder goes last, after the user's directories, and relies on the space that
    // each earlier option left behind it.
    scalar_append_string(include_options, "-I");
    scalar_append_string(include_options, library_dir());
    std::string cmd = "sed ";
    cmd += extract_mode ? "-e \"1,/^#/d\n\"" : "";
    // Each b expression passes a line through unchanged: those not starting with # and those
    // holding a listed directive. The last expression empties the remaining # lines instead of
    // deleting them, so line numbers stay the same.
    cmd += " -e \"/^[^#]/b\"  -e \"/^#[ \t]*include[ \t]/b\"  -e \"/^#[ \t]*define[ \t]/b\""
           "  -e \"/^#[ \t]*if[ \t]/b\"  -e \"/^#[ \t]*ifdef[ \t]/b\""
           "  -e \"/^#[ \t]*ifndef[ \t]/b\"  -e \"/^#[ \t]*else/b\""
           "  -e \"/^#[ \t]*elif[ \t]/b\"  -e \"/^#[ \t]*undef[ \t]/b\""
           "  -e \"/^#[ \t]*endif/b\"  -e \"s/^#.*//\"  ";
    cmd += shell_quote(script_name);
    // -nostdinc keeps the C library's predefined header (and its comments) out of the
    // script; cpp's line markers are read by the lexer as line directives.
    cmd += " | cpp -nostdinc  -C ";
    cmd += scalar_to_string(include_options);
    cmd += " ";
    return cmd;
}

void open_script() {
    if (preprocess_mode) {
        script_stream = pipe_open(preprocessor_command().c_str(), "r");
        // The sed command has already dropped the leading text, so extract_script must not look
        // for the #! line again.
        extract_mode = false;
    } else if (script_name[0] == '\0') {
        script_stream = host_stdin;
    } else {
        script_stream = stream_open(script_name, "r");
    }
    if (!script_stream)
        fatal_error("Can't open wick script \"%s\": %s\n", script_path, host_error_text(errno));
    scalar_free(include_options);
    include_options = nullptr;
}

void extract_script() {
    if (!extract_mode) return;
    for (;;) {
        if (!scalar_read_line(line_buffer, script_stream, 0))
            fatal_error("No Wick script found in input\n");
        const char *t = line_buffer->text;
        if (t[0] == '#' && t[1] == '!' && find_substring(t, "wick")) break;
    }
    // The #! line is consumed, and the newline put back makes the next read return an empty line
    // in its place.
    stream_ungetc('\n', script_stream);
    extract_mode = false;
    process_line_switches(line_buffer->text);
    // Comes after open_script, so a relative script path was still resolved from the directory the
    // program started in.
    if (extract_directory && chdir(extract_directory) != 0)
        fatal_error("Can't chdir to %s", extract_directory);
}
