// Entry points of the file-handle and process pieces that the evaluator calls before those
// pieces exist (reading through the @ARGV walk, file-name patterns, back-quotes). Each
// stops the program with a clear message; an entry goes when its piece defines it.
#include "host/host.h"

int io_open(Symbol *, const char *, u32) { fatal_error("panic: open is not built yet"); }
HostStream *io_next_argv(Symbol *) { fatal_error("panic: the <> walk over @ARGV is not built yet"); }
