// Processes and pipes: the table of pipe processes by descriptor and the statuses of
// finished children, both created at start-up.
#include "host/host.h"

Array *pipe_process_table;
Hash *finished_process_table;
