// The call-back from the %SIG store action (values/magic.cpp) into the executor: the
// handler that runs a signal's subroutine, handed to the host layer's signal_set_action.
#pragma once

// Runs the subroutine %SIG names for the table's signal number sig (warns under -w when
// it is not defined).
void signal_handler(int sig);
