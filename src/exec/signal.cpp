// Signal delivery: finding the subroutine %SIG names for a signal and running it on the
// interpreter's own stacks. The host layer calls signal_handler from its signal catcher.
#include "exec/exec.h"
#include "exec/signal.h"
#include "platform/platform.h"

// The Symbol that $SIG{name} names (the element and the Symbol are created when missing).
static Symbol *handler_symbol(const char *name) {
    Symbol *sig = sig_symbol ? sig_symbol : symbol_lookup("SIG", SYMBOL_CREATE);
    symbol_add_hash(sig);
    Scalar *element = hash_fetch(symbol_hash(sig), name, u32(strlen(name)), true);
    const char *text = scalar_defined(element) ? scalar_to_string(element) : "";
    return symbol_lookup(text, SYMBOL_CREATE);
}

void signal_handler(int sig) {
    if (sig <= 0 || sig >= SIGNAL_NAME_COUNT) return;
    const char *name = signal_names[sig];
    Symbol *sub = handler_symbol(name);
    // A child-status handler may be filed under either spelling.
    if (!symbol_subroutine(sub) && name[0] == 'C' && strstr(name, "LD"))
        sub = handler_symbol(name[1] == 'H' ? "CLD" : "CHLD");
    if (!symbol_subroutine(sub)) {
        if (warnings_enabled)
            warn_message("SIG%s handler \"%s\" not defined.\n", name, symbol_name(sub));
        return;
    }
    sub_call_for_signal(sub, name);
}
