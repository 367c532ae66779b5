"""What the fuzz drivers share: the sanitizer report test, the check that a script names
no other program on its "#!" line, and the folder where failing inputs are kept."""
import os
import re

# A report of AddressSanitizer, UndefinedBehaviorSanitizer or LeakSanitizer on stderr.
SANITIZER_REPORT = re.compile(r"ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer")
# The same without leak reports: memory used unsoundly or undefined behaviour.
UNSOUND_REPORT = re.compile(r"ERROR: AddressSanitizer|runtime error:")
FAILURES = "fuzz-failures"


def names_another_program(script):
    """A first line "#!" may name another program to run, or carry switches such as -v."""
    return script.lstrip(b" ").startswith(b"#!")


def keep_failure(name, script):
    """Writes a failing input to fuzz-failures/ in the current directory; returns its path."""
    os.makedirs(FAILURES, exist_ok=True)
    saved = os.path.join(FAILURES, name)
    with open(saved, "wb") as f:
        f.write(script)
    return saved
