// The statements as the value layer reads them: the running statement's line, file and
// package (the compile position's line for a new Symbol), and the breakpoint switch.
#include "tree/statement.h"
#include "tree/tree.h"

u16 position_line() { return (current_command ? current_command : &compile_position)->line; }

SymbolTable *position_package() { return current_command ? current_command->package : nullptr; }

u16 position_for_message(Symbol **file) {
    Command *cmd = current_command;
    *file = cmd ? cmd->file : nullptr;
    return cmd ? cmd->line : 0;
}

void statement_set_breakpoint(Command *hook, bool on) {
    hook->flags = u16((hook->flags & ~CF_FAST_KIND) | (on ? fast_breakpoint : fast_no_breakpoint));
}
