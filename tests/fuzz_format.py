#!/usr/bin/env python3
"""Random formats and values through wick's write: fuzz_format.py WICK [options].

Each script declares a few formats of random picture lines (every field kind, ^ fields with
and without ..., one-character fields, ~ and ~~ lines, literal text, @* fields, lines
without fields) with values lines in both the comma and the old blank-separated style,
sometimes a top-of-page format, and then writes them a few times to STDOUT and to a file
handle with random values (long, empty, undefined, with tabs, newlines, NUL bytes, numbers
huge and tiny), random $: break characters, $= page lengths, $- and $^L. Values lines that
do not fit their pictures are part of the mix: their messages are expected.

A run fails when wick ends by a signal, reports a sanitizer error or a panic, or gives no
answer within the timeout (no generated script loops on its own: a ~~ line whose values
never run out ends when its record passes the size limit). Failing scripts are written to
fuzz-failures/ in the current directory.

Options: --seconds S (default 5), --seed N, --jobs N (default 2), --timeout S (default 10).
"""
import argparse
import concurrent.futures
import os
import random
import re
import sys
import time

from fuzz_support import SANITIZER_REPORT, keep_failure, run_in_fresh_folder, sanitizer_environment

DEFAULT_SEED = 20270104
VARIABLES = ["$a", "$b", "$c", "$d", "$e", "$n", "$x[0]", "$x[$i]", "$h{'k'}", "$h{$k}"]
LITERALS = ["", " ", "  ", "|", "Name: ", "--", "x", "#", ":", "\t", "..", "a.b", "$", "'"]


def field(rng):
    """A picture field and whether it is a ^ field."""
    chop = rng.random() < 0.4
    lead = "^" if chop else "@"
    kind = rng.randrange(9)
    run = rng.randint(0, 12)
    if kind == 0:
        text = lead + "<" * run
    elif kind == 1:
        text = lead + ">" * run
    elif kind == 2:
        text = lead + "|" * run
    elif kind == 3:
        text = lead + "#" * run + ("." + "#" * rng.randint(0, 4) if rng.random() < 0.6 else "")
    elif kind == 4:
        text = lead + "." + "#" * rng.randint(0, 3)
    elif kind == 5 and not chop:
        text = "@*"
    elif kind == 6:
        text = lead + "<" * run + "." * rng.randint(1, 4)
    else:
        text = lead  # a one-character field
    return text, chop


def picture_line(rng):
    pieces, chops = [], []
    for _ in range(rng.choice((0, 1, 1, 2, 2, 3, 4))):
        pieces.append(rng.choice(LITERALS).replace("@", "").replace("^", "").replace("~", ""))
        text, chop = field(rng)
        pieces.append(text)
        chops.append(chop)
        if text == "@*":
            break
    pieces.append(rng.choice(LITERALS))
    line = "".join(pieces)
    r = rng.random()
    if r < 0.2:
        line = "~" + line
    elif r < 0.3 and any(chops):
        line = line + "~~"
    elif r < 0.31:
        line = "~~" + line  # may repeat without ^ fields: ends at the size limit
    return line, chops


def values_line(rng, chops):
    items = []
    for chop in chops:
        if chop or rng.random() < 0.7:
            items.append(rng.choice(VARIABLES))
        else:
            items.append(rng.choice(['"lit"', "'q'", "$a . $b", "$n * 2", "length($a)",
                                     "&f", "$c x 3", "shift(@x)"]))
    r = rng.random()
    if r < 0.05 and items:
        items.append("$a")  # too many
    elif r < 0.1 and items:
        items.pop()  # not enough
    elif r < 0.13 and chops:
        items[0] = '"constant"'  # a ^ field without an lvalue when it is one
    if len(items) > 1 and all(re.fullmatch(r"\$\w+", i) for i in items) and rng.random() < 0.4:
        return " ".join(items)  # the old style
    return ", ".join(items)


def format_body(rng):
    lines = []
    for _ in range(rng.randint(1, 6)):
        if rng.random() < 0.1:
            lines.append("# a comment")
        line, chops = picture_line(rng)
        lines.append(line)
        if chops:
            lines.append(values_line(rng, chops))
    return "\n".join(lines) + "\n.\n"


def value(rng):
    r = rng.random()
    if r < 0.1:
        return "undef"
    if r < 0.2:
        return rng.choice(["0", "-1", "1e300", "-1e-300", "3.14159", "65536", "-0.5",
                           "123456789012"])
    if r < 0.3:
        return '""'
    words = []
    for _ in range(rng.randint(1, 30)):
        words.append(rng.choice(["the", "quick", "brown", "fox", "well-known", "a", "x" * 25,
                                 "tab\\there", "line\\nbreak", "nul\\0byte", "-", "  ", "\\n"]))
    text = rng.choice((" ", " ", "-", "\\n", "\\t")).join(words)
    if rng.random() < 0.02:
        return '"%s" x 200' % text
    return '"%s"' % text


def script(rng):
    out = []
    names = ["STDOUT", "OTHER", "OUT"]
    for name in names:
        out.append("format %s =\n%s" % (name, format_body(rng)))
    if rng.random() < 0.6:
        out.append("format STDOUT_TOP =\n%s" % format_body(rng))
    if rng.random() < 0.4:
        out.append("format OUT_TOP =\n%s" % format_body(rng))
    out.append('sub f { return "from f " . $n; }')
    out.append('open(OUT, ">out.txt") || die "open: $!";')
    out.append("$i = 1; $k = 'j';")
    for _ in range(rng.randint(1, 6)):
        stmts = []
        for var in ("$a", "$b", "$c", "$d", "$e", "$n"):
            if rng.random() < 0.7:
                stmts.append("%s = %s;" % (var, value(rng)))
        stmts.append("@x = (%s, %s);" % (value(rng), value(rng)))
        stmts.append("%%h = ('k', %s, 'j', %s);" % (value(rng), value(rng)))
        r = rng.random()
        if r < 0.15:
            stmts.append("$: = %s;" % rng.choice(['""', '" "', '"-"', '" \\n-"', '"e"']))
        elif r < 0.3:
            stmts.append("$= = %d;" % rng.choice((0, 1, 2, 3, 5, 60, -1)))
        elif r < 0.4:
            stmts.append("$- = %d;" % rng.choice((0, 1, -5)))
        elif r < 0.45:
            stmts.append("$^L = %s;" % rng.choice(['""', '"<ff>"', '"\\f"']))
        elif r < 0.5:
            stmts.append('$~ = "%s";' % rng.choice(names + ["NONE"]))
        elif r < 0.55:
            stmts.append('$^ = "%s";' % rng.choice(names + ["NONE"]))
        target = rng.choice(("", "(STDOUT)", "(OUT)", "(OTHER)", "(NOPE)"))
        stmts.append("eval { write%s; };" % target)
        stmts.append('print "[$@]\\n" if $@;')
        out.append(" ".join(stmts))
    out.append("close(OUT);")
    return "\n".join(out) + "\n"


def check(wick, text, env, timeout):
    proc = run_in_fresh_folder(wick, text.encode("latin-1"), env, timeout, "wickform")
    if proc is None:
        return f"no answer within {timeout} s"
    err = proc.stderr.decode("latin-1")
    if SANITIZER_REPORT.search(err):
        return f"sanitizer report\n{err[-6000:]}"
    if "panic:" in err:
        return f"panic\n{err[-2000:]}"
    if proc.returncode < 0:
        return f"killed by signal {-proc.returncode}\n{err[-2000:]}"
    return None


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("wick")
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--seed", type=int, default=DEFAULT_SEED)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--timeout", type=float, default=10)
    opts = parser.parse_args()
    wick = os.path.abspath(opts.wick)
    rng = random.Random(opts.seed)
    env = sanitizer_environment()
    deadline = time.monotonic() + opts.seconds
    runs = failures = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=opts.jobs) as pool:
        pending = {}
        while time.monotonic() < deadline or pending:
            while time.monotonic() < deadline and len(pending) < opts.jobs * 2:
                runs += 1
                text = script(rng)
                pending[pool.submit(check, wick, text, env, opts.timeout)] = (runs, text)
            done, _ = concurrent.futures.wait(pending, return_when="FIRST_COMPLETED")
            for future in done:
                number, text = pending.pop(future)
                problem = future.result()
                if problem:
                    failures += 1
                    saved = keep_failure(f"format-{opts.seed}-{number}.wk",
                                         text.encode("latin-1"))
                    print(f"script {number} ({saved}): {problem}", flush=True)
    print(f"{runs} scripts, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
