// The call-back the save stack uses when a block ends inside a subroutine call: putting
// back what the call's frame entry recorded (the subroutine-call code defines it).
#pragma once

struct Scalar;

// Puts back what a subroutine call frame entry recorded (the subroutine-call code).
void frame_restore(Scalar *entry);
