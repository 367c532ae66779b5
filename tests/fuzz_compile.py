#!/usr/bin/env python3
"""Robustness of the compiler: fuzz_compile.py WICK CORPUS_DIR [COUNT].

Takes the scripts of the .t files under CORPUS_DIR (their "--- script" sections), makes
COUNT mutants of them with a fixed seed (truncations, byte replacements, insertions,
deletions and line shuffles, with the bytes the lexer treats specially over-represented)
and runs `WICK -c` on each in an empty directory, under a timeout. A run fails when it
ends by a signal, hangs, reports a sanitizer error, or ends without either
"syntax OK" (with status 0) or some message on standard error (with a non-zero status).
Failing inputs are written to fuzz-failures/ in the current directory.
"""
import os
import random
import subprocess
import sys
import tempfile

import script_cases
from fuzz_support import SANITIZER_REPORT, keep_failure, names_another_program

SEED = 20240607
DEFAULT_COUNT = 400
TIMEOUT = 20  # seconds per run; sanitizer builds are slow

# Bytes with a meaning to the lexer or the grammar, and a few that have none.
SPECIAL = (b"{}()[];,:?=!~^|&+-*/%<>.$@#'\"`\\\n \t" + bytes([0, 4, 26, 0xA8, 0xFD, 0xFF]))
# Fragments that start or end constructs.
FRAGMENTS = [b"<<EOF\n", b"\nEOF\n", b"format STDOUT =\n", b"\n.\n", b"sub f {", b"}",
             b"package P;", b"__END__\n", b"s/", b"tr/", b"m{", b"q(", b"\"", b"'", b"`",
             b"${", b"@{", b"$#", b"-e", b"do ", b"&", b"((((", b"))))", b"if (", b"else",
             b"elsif (", b"while (", b"for (;;", b"foreach $x (", b"local(", b"print ",
             b"sort ", b"split", b"<STDIN>", b"<", b"/(a*)*/", b"1/0", b"LABEL: ",
             b"@a[", b"$h{", b"~~^<<<\n", b"@*\n"]


def random_byte(rng):
    if rng.random() < 0.7:
        return SPECIAL[rng.randrange(len(SPECIAL))]
    return rng.randrange(256)


def mutate(rng, text):
    kind = rng.randrange(6)
    data = bytearray(text)
    if kind == 0 and data:  # truncation anywhere
        return bytes(data[:rng.randrange(len(data))])
    if kind == 1:  # a few bytes replaced
        for _ in range(rng.randint(1, 4)):
            if data:
                data[rng.randrange(len(data))] = random_byte(rng)
        return bytes(data)
    if kind == 2:  # bytes inserted
        for _ in range(rng.randint(1, 4)):
            data.insert(rng.randrange(len(data) + 1), random_byte(rng))
        return bytes(data)
    if kind == 3:  # bytes deleted
        for _ in range(rng.randint(1, 6)):
            if data:
                del data[rng.randrange(len(data))]
        return bytes(data)
    if kind == 4:  # a construct fragment inserted
        at = rng.randrange(len(data) + 1)
        return bytes(data[:at]) + rng.choice(FRAGMENTS) + bytes(data[at:])
    lines = text.split(b"\n")  # lines shuffled, duplicated or dropped
    for _ in range(rng.randint(1, 3)):
        i = rng.randrange(len(lines))
        op = rng.randrange(3)
        if op == 0:
            j = rng.randrange(len(lines))
            lines[i], lines[j] = lines[j], lines[i]
        elif op == 1:
            lines.insert(i, lines[i])
        elif len(lines) > 1:
            del lines[i]
    return b"\n".join(lines)


def check(wick, script, work, env):
    path = os.path.join(work, "script.wk")
    with open(path, "wb") as f:
        f.write(script)
    try:
        proc = subprocess.run([wick, "-c", "script.wk"], cwd=work, env=env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return f"no answer within {TIMEOUT} s"
    err = proc.stderr.decode("latin-1")
    if proc.returncode < 0:
        return f"killed by signal {-proc.returncode}\n{err[-2000:]}"
    if SANITIZER_REPORT.search(err):
        return f"sanitizer report\n{err[-4000:]}"
    if proc.returncode == 0:
        if not err.endswith("script.wk syntax OK\n"):
            return f"status 0 without \"syntax OK\"\n{err[-2000:]}"
    elif not err.strip():
        return f"status {proc.returncode} without a message"
    return None


def main():
    if len(sys.argv) not in (3, 4):
        raise SystemExit(__doc__)
    wick = os.path.abspath(sys.argv[1])
    corpus = script_cases.scripts(sys.argv[2])
    count = int(sys.argv[3]) if len(sys.argv) == 4 else DEFAULT_COUNT
    if not corpus:
        raise SystemExit(f"no scripts found under {sys.argv[2]}")
    rng = random.Random(SEED)
    env = dict(os.environ)
    failures = 0
    made = 0
    with tempfile.TemporaryDirectory(prefix="wickfuzz") as work:
        while made < count:
            script = mutate(rng, rng.choice(corpus))
            if names_another_program(script):
                continue
            made += 1
            for name in os.listdir(work):
                os.remove(os.path.join(work, name))
            problem = check(wick, script, work, env)
            if problem:
                failures += 1
                saved = keep_failure(f"mutant{made}.wk", script)
                print(f"mutant {made} ({saved}): {problem}")
    print(f"{count - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
