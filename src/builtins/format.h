// Formats: filling a format's picture lines with the current values into an output
// record, and write, which prints records to a handle and starts a new page (form feed,
// then the top-of-page format) whenever a record does not fit on the rest of the page.
#pragma once

#include "tree/tree.h"

// An output record: the filled text (NUL-terminated, length bytes) and its line count.
// The buffer grows as needed up to the 16-bit size limit and is reused.
struct FormatRecord {
    char *text;
    u32 length;
    u32 size;
    i32 lines;
};

// Compiles the values line held by a line's first field piece into the field expressions
// of that line (fatal for too many or too few values, or a ^ field without an lvalue).
void format_compile_values(FormatLine *first_field);
// Fills record r from the format starting at first, evaluating the values above stack
// index sp.
void format_fill(FormatRecord *r, FormatLine *first, i32 sp);
// write to handle (null: the default output handle): fills the handle's format and pages
// and prints it. True when the record was written.
bool format_write_handle(Symbol *handle, i32 sp);
