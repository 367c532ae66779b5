// <pattern> reads: the wickglob helper beside the running interpreter (the one built with
// it), else the one found along PATH, gets the pattern split at white space, one word per
// argument, and writes the matching names; the handle reads them as a pipe.
#include <cerrno>
#include <string>
#include <vector>

#include "host/glob.h"
#include "host/host.h"
#include "platform/spawn.h"

static const char helper_name[] = "wickglob";

// Where the helper is: a path beside the interpreter, or the bare name for a PATH search.
static const char *helper_path() {
    static char *path;
    if (!path) {
        path = host_beside_interpreter(helper_name);
        if (!path) path = copy_string(helper_name);
    }
    return path;
}

static bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int glob_open(Symbol *handle, const char *pattern, u32 length) {
    std::vector<std::string> words;
    for (u32 i = 0; i < length;) {
        while (i < length && is_space((u8)pattern[i])) i++;
        u32 start = i;
        while (i < length && !is_space((u8)pattern[i])) i++;
        if (i > start) words.emplace_back(pattern + start, i - start);
    }
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(helper_name));
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    FileHandle *&fh = symbol_file_handle(handle);
    if (!fh) fh = filehandle_new();
    if (fh->input) io_close(handle, false);
    HostStream *s = pipe_open_program(helper_path(), argv.data(), helper_name);
    if (!s) return 0;
    fh->input = s;
    fh->output = nullptr;
    fh->type = '|';
    return 1;
}
