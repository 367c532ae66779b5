// Entry points of subsystems that are not built yet. Each stops the program with a
// clear message if it is ever reached; an entry goes when its subsystem defines it.
#include "builtins/builtins.h"
#include "exec/exec.h"
#include "front/front.h"
#include "host/host.h"
#include "values/values.h"
