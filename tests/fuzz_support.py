"""What the fuzz drivers share: the sanitizer report test, the environment of the runs that
must survive huge requests (a request above 4 GB fails at once in both builds), a run of
one script in a folder of its own, the check that a script names no other program on its
"#!" line, and the folder where failing inputs are kept."""
import functools
import os
import re
import resource
import subprocess
import tempfile

# A report of AddressSanitizer, UndefinedBehaviorSanitizer or LeakSanitizer on stderr.
SANITIZER_REPORT = re.compile(r"ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer")
# The same without leak reports: memory used unsoundly or undefined behaviour.
UNSOUND_REPORT = re.compile(r"ERROR: AddressSanitizer|runtime error:")
FAILURES = "fuzz-failures"


def sanitizer_environment():
    """The environment with leak reports on and huge requests coming back as failures the
    interpreter reports, not as reports of the allocator; a run that truly exhausts memory
    is stopped by the RSS limit."""
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = ("detect_leaks=1:abort_on_error=0:allocator_may_return_null=1:"
                           "hard_rss_limit_mb=3000:max_allocation_size_mb=4096:" + env.get("ASAN_OPTIONS", ""))
    env["UBSAN_OPTIONS"] = "print_stacktrace=1:" + env.get("UBSAN_OPTIONS", "")
    return env


def names_another_program(script):
    """A first line "#!" may name another program to run, or carry switches such as -v."""
    return script.lstrip(b" ").startswith(b"#!")


# The address space a run of a build without AddressSanitizer may take: a mutant that asks
# for a huge array or string then gets "Out of memory!" at once, instead of filling
# gigabytes of memory until the timeout ends it. (AddressSanitizer reserves far more
# address space for itself; its runs are bounded by the allocator options above.)
ADDRESS_SPACE_LIMIT = 4 << 30


@functools.lru_cache(maxsize=None)
def built_with_address_sanitizer(wick):
    with open(wick, "rb") as f:
        return b"__asan_init" in f.read()


def limit_address_space():
    resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_SPACE_LIMIT, ADDRESS_SPACE_LIMIT))


def run_in_fresh_folder(wick, script, env, timeout, prefix):
    """Runs the script (bytes) as script.wk in a temporary folder of its own, with no input
    and its output dropped; the finished process with its stderr, or None when it gave no
    answer within timeout seconds."""
    limit = None if built_with_address_sanitizer(wick) else limit_address_space
    with tempfile.TemporaryDirectory(prefix=prefix) as work:
        with open(os.path.join(work, "script.wk"), "wb") as f:
            f.write(script)
        try:
            return subprocess.run([wick, "script.wk"], cwd=work, env=env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, timeout=timeout,
                                  preexec_fn=limit)
        except subprocess.TimeoutExpired:
            return None


def keep_failure(name, script):
    """Writes a failing input to fuzz-failures/ in the current directory; returns its path."""
    os.makedirs(FAILURES, exist_ok=True)
    saved = os.path.join(FAILURES, name)
    with open(saved, "wb") as f:
        f.write(script)
    return saved
