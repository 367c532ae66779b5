// The host layer: buffered streams over POSIX descriptors, error texts, unique temporary
// names, the environment vector, terminal and clock queries. Everything above this layer
// speaks to the host only through these operations.
// A stream holds one buffer used either for reading or for writing; switching direction
// flushes or discards it first, so reads and writes on one update stream stay in order.
#pragma once

#include <csignal>

#include "wick.h"

constexpr u32 STREAM_BUFFER_SIZE = 65536;

struct HostStream {
    int fd;
    int mode;           // STREAM_READ | STREAM_WRITE | STREAM_APPEND
    char *buffer;
    u32 position;       // next byte to read (read direction)
    u32 count;          // bytes in the buffer (read) or waiting to be written (write)
    bool writing;       // the buffer holds output not yet written
    bool at_eof;
    bool error;
    bool unbuffered;    // write through at once (standard error)
    bool is_pipe;       // a process stream: the pipe close waits for the process
    int pid;            // process behind a pipe stream, or 0
    int error_number;   // errno of the first read or write error, 0 while none
};

enum : int { STREAM_READ = 1, STREAM_WRITE = 2, STREAM_APPEND = 4 };

extern HostStream *host_stdin;
extern HostStream *host_stdout;
extern HostStream *host_stderr;

void platform_init();
// Opens a file with a C-library style mode ("r", "w", "a", "r+", "w+", "a+"; a "b" is
// ignored). Returns null and leaves errno set on failure.
HostStream *stream_open(const char *path, const char *mode);
HostStream *stream_fdopen(int fd, const char *mode);
int stream_close(HostStream *s);        // 0, or -1 after a read or write error, a failed
                                        // flush or a failed close
int stream_flush(HostStream *s);        // 0 or -1; null flushes every open stream
int stream_getc_slow(HostStream *s);
inline int stream_getc(HostStream *s) {
    if (!s->writing && s->position < s->count) return (u8)s->buffer[s->position++];
    return stream_getc_slow(s);
}
// A pushed-back byte goes back into the read buffer (one byte always fits), so code that
// reads the buffer directly sees it too. Returns c, or -1 when there is no room.
int stream_ungetc(int c, HostStream *s);
// Makes bytes available in the read buffer, at buffer + position up to count; returns how
// many (0 at end of input or error). End of input is sticky: reads give nothing more until
// stream_clear_error or a seek.
u32 stream_fill(HostStream *s);
size_t stream_read(void *to, size_t n, HostStream *s);
size_t stream_write(const void *from, size_t n, HostStream *s);
int stream_puts(const char *text, HostStream *s);
int stream_eof(HostStream *s);          // end reached and nothing pushed back
int stream_error(HostStream *s);
void stream_clear_error(HostStream *s);
int stream_fileno(HostStream *s);
i64 stream_tell(HostStream *s);
int stream_seek(HostStream *s, i64 offset, int whence);
bool stream_is_terminal(HostStream *s);
// Moves the stream onto descriptor fd (made a duplicate of the stream's, whose own
// descriptor is then closed); pending output is written first. 0, or -1 with errno set.
int stream_move_to(HostStream *s, int fd);
// keep (a stream on a standard descriptor) takes over from: from is moved onto keep's
// descriptor and released, keep gets from's mode with a fresh buffer state, no error and
// no end of file. 0, or -1 when the move failed (both streams then stay as they were).
int stream_take_over(HostStream *keep, HostStream *from);

// Host error texts; "Error 0" style texts for unknown numbers.
const char *host_error_text(int err);
// Creates a unique file from a template ending in "XXXXXX" (a bare name is made in the
// current directory);
// fills the template in place and returns an open descriptor, or -1.
int host_make_temp(char *templ);
// The full path of the running program, or null when the host cannot tell.
const char *host_executable_path();
bool host_is_terminal(int fd);
// The process's real and effective user and group ids.
void host_process_ids(i32 *uid, i32 *euid, i32 *gid, i32 *egid);
// The environment vector handed to main, and the current one (a private copy once it
// has been changed).
extern char **host_environment;
i32 host_time();
[[noreturn]] void host_exit(int status);  // flushes every stream, then ends the process
// host_exit after a fatal error: host_failing tells the exit handlers, so that work only a
// clean end may complete (an in-place edit replacing its file) is abandoned instead.
[[noreturn]] void host_fail(int status);
extern bool host_failing;
[[noreturn]] void host_abort();           // "Abnormal program termination", status 3
// Standard output's reader has gone: the process ends quietly, by SIGPIPE as other
// command-line tools do, after removing the interpreter's temporary files.
[[noreturn]] void host_output_gone();
// Whether SIGPIPE still has the action start-up gave it (the script has not set one of
// its own through %SIG).
bool host_broken_pipes_ours();

// The -e temporary script's name while it exists (owned text), and its removal before the
// process ends (also on the out-of-memory and allocation-too-large exits).
extern char *temporary_script;
void remove_temporary_script();

// The process environment (environment.cpp). set_environment with a null value removes
// the name; environment_index is the name's position in environ, or -1.
void set_environment(const char *name, const char *value);
void environment_clear();
int environment_index(const char *name);

// Signals (signal.cpp), by the script's table numbers (1 .. SIGNAL_NAME_COUNT - 1).
extern const char *const signal_names[];  // 23 entries indexed by signal number
constexpr int SIGNAL_NAME_COUNT = 23;
int signal_number(const char *name);  // 0 for a name not in the table
enum : int { SIGNAL_DEFAULT, SIGNAL_IGNORE, SIGNAL_CATCH };
// Installs the action for the table number; SIGNAL_CATCH calls handler with the number
// when the signal arrives (errno is kept across it). Numbers the host lacks are ignored.
void signal_set_action(int number, int action, void (*handler)(int number));
// Set when a caught signal has arrived whose handler has not run yet (read once per
// statement, so it is a plain flag).
extern volatile sig_atomic_t signal_pending_any;
// Runs the handlers of the signals that arrived, in table order, outside the host's
// signal delivery; does nothing while already running them. errno is kept.
void signal_run_pending();
// For the EINTR retry loops of blocking calls: runs the pending handlers, then true.
bool signal_interrupted();
// Puts back the default action of every signal a %SIG store has changed (list assignment
// to %SIG and undef %SIG).
void signal_reset_all();
