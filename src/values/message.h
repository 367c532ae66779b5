// Messages and fatal errors: completing a message with the script position, the one
// fatal-error routine (which unwinds to the innermost eval) and warnings.
#pragma once

#include <cstdarg>

#include "wick.h"

// Completes a message with the script position: " at FILE line N", ", <FH> line N", ".\n"
// unless the text ends with a newline. The result stays valid until the next message.
const char *build_message(const char *format, ...);
const char *build_message_v(const char *format, va_list ap);
[[noreturn]] void fatal_error(const char *format, ...);
void warn_message(const char *format, ...);
// Prints "Allocation too large: %lx\n" and exits with status 1 (not catchable).
[[noreturn]] void allocation_too_large(unsigned long m);
