// File handles: open with its mode prefixes, close, the <> walk over @ARGV with in-place
// editing, eof, tell, seek and device control.
#include "host/host.h"

int io_close(Symbol *, bool) { fatal_error("panic: file handles are not built yet"); }
int io_open(Symbol *, const char *, u32) { fatal_error("panic: open is not built yet"); }
HostStream *io_next_argv(Symbol *) { fatal_error("panic: the <> walk over @ARGV is not built yet"); }
