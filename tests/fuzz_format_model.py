#!/usr/bin/env python3
"""Random formats filled by wick and by format_model.py: fuzz_format_model.py WICK [options].

Each case is one format of random picture lines (left, right, centred and numeric fields,
^ fields with and without ..., one-character fields, ~ and ~~ lines, literal text) whose
values are a few variables holding random words with blanks, hyphens, tabs and newlines,
and numbers, under a random $:. The script writes the format once and prints $- and what
the ^ fields left in the variables; the output must be exactly what the model computes.
Differing cases are written to fuzz-failures/ in the current directory.

Options: --seconds S (default 5), --seed N, --jobs N (default 2).
"""
import argparse
import concurrent.futures
import os
import random
import subprocess
import sys
import tempfile
import time

from format_model import fill, parse_picture
from fuzz_support import keep_failure

ALPHABET = "abcdefgh  --..\t\nxyz01"
TEXT_VARIABLES = ["$s0", "$s1", "$s2"]
NUMBER_VARIABLES = ["$n0", "$n1", "$n2"]
NUMBERS = ["3.14159", "-2.5", "12345.678", "0", "100000", "-0.001", "7", None]


def quoted(s):
    for a, b in (("\\", "\\\\"), ('"', '\\"'), ("$", "\\$"), ("@", "\\@"), ("\t", "\\t"),
                 ("\n", "\\n")):
        s = s.replace(a, b)
    return '"' + s + '"'


def field(rng):
    chop = rng.random() < 0.5
    lead = "^" if chop else "@"
    kind = rng.randrange(6)
    run = rng.randint(0, 8)
    if kind == 0:
        return lead + "<" * run
    if kind == 1:
        return lead + ">" * run
    if kind == 2:
        return lead + "|" * run
    if kind == 3:
        return lead + "#" * run + ("." + "#" * rng.randint(0, 3) if rng.random() < 0.5 else "")
    if kind == 4 and chop:
        return lead + "<" * run + "." * rng.randint(1, 3)
    return lead


def case(rng):
    """A script and the output the model expects of it (None: not modelled)."""
    pieces, names, body = [], {}, []
    for _ in range(rng.randint(1, 4)):
        parts = []
        for _ in range(rng.randint(0, 3)):
            parts.append(rng.choice(["", " ", "ab", "|", "x."]))
            parts.append(field(rng))
        parts.append(rng.choice(["", " ", "|", " end  "]))
        line = "".join(parts)
        r = rng.random()
        if r < 0.25:
            line = "~" + line
        elif r < 0.4 and "^" in line:
            line = line + " ~~"
        line_pieces = parse_picture(line)
        values = []
        for j, p in enumerate(line_pieces):
            if p["kind"] == 0:
                continue
            name = rng.choice(NUMBER_VARIABLES if p["kind"] == 5 else TEXT_VARIABLES)
            names[len(pieces) + j] = name
            values.append(name)
        pieces.extend(line_pieces)
        body.append(line)
        if values:
            body.append(", ".join(values))
    variables, setup = {}, []
    for v in TEXT_VARIABLES:
        s = "".join(rng.choice(ALPHABET) for _ in range(rng.randint(0, 40)))
        variables[v] = s
        setup.append("%s = %s;" % (v, quoted(s)))
    for v in NUMBER_VARIABLES:
        x = rng.choice(NUMBERS)
        variables[v] = x
        setup.append("%s = %s;" % (v, x if x is not None else "undef"))
    breaks = rng.choice([" \n-", " ", "-", " \n"])
    setup.append("$: = %s;" % quoted(breaks))
    script = ("format STDOUT =\n" + "\n".join(body) + "\n.\n" + "\n".join(setup) +
              "\nwrite;\nprint \"<<$->>\\n\";\n" +
              "".join('print "[", %s, "]\\n";\n' % v for v in TEXT_VARIABLES))
    record, lines = fill(pieces, {"vars": variables, "names": names}, breaks)
    if record is None:
        return script, None
    # Without a top format the first record that has lines starts a page that never ends.
    left = 100000000 - lines if lines > 0 else 0
    return script, record + "<<%d>>\n" % left + "".join("[%s]\n" % variables[v]
                                                        for v in TEXT_VARIABLES)


def check(wick, script, expected):
    with tempfile.TemporaryDirectory(prefix="wickmodel") as work:
        with open(os.path.join(work, "script.wk"), "w", encoding="latin-1") as f:
            f.write(script)
        try:
            proc = subprocess.run([wick, "script.wk"], cwd=work, capture_output=True,
                                  timeout=20)
        except subprocess.TimeoutExpired:
            return "no answer within 20 s"
    got = proc.stdout.decode("latin-1")
    if proc.returncode != 0 or got != expected:
        return "expected %r\ngot %r\n%s" % (expected, got, proc.stderr.decode("latin-1")[-2000:])
    return None


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("wick")
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--seed", type=int, default=20270104)
    parser.add_argument("--jobs", type=int, default=2)
    opts = parser.parse_args()
    wick = os.path.abspath(opts.wick)
    rng = random.Random(opts.seed)
    deadline = time.monotonic() + opts.seconds
    runs = failures = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=opts.jobs) as pool:
        pending = {}
        while time.monotonic() < deadline or pending:
            while time.monotonic() < deadline and len(pending) < opts.jobs * 2:
                script, expected = case(rng)
                if expected is None:
                    continue
                runs += 1
                pending[pool.submit(check, wick, script, expected)] = (runs, script)
            done, _ = concurrent.futures.wait(pending, return_when="FIRST_COMPLETED")
            for future in done:
                number, script = pending.pop(future)
                problem = future.result()
                if problem:
                    failures += 1
                    saved = keep_failure("model-%d-%d.wk" % (opts.seed, number),
                                         script.encode("latin-1"))
                    print("case %d (%s): %s" % (number, saved, problem), flush=True)
    print("%d cases, %d differ" % (runs, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
