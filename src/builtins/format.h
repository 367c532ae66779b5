// Formats: filling a format's picture lines with the current values into an output
// record, and write, which prints records to a handle and starts a new page (form feed,
// then the top-of-page format) whenever a record does not fit on the rest of the page.
#pragma once

#include "tree/tree.h"

// write to handle (null: the default output handle): fills the handle's format and pages
// and prints it. True when the record was written.
bool format_write_handle(Symbol *handle, i32 sp);
