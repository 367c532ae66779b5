#!/usr/bin/env python3
"""Robustness of the interpreter at run time: fuzz_run.py WICK CORPUS_DIR [options].

Takes the scripts of the .t files under CORPUS_DIR (their "--- script" sections), makes
mutants of them at the level of tokens (tokens swapped, duplicated or deleted; numbers
replaced by edge values, strings by empty or long ones, operators by other operators;
statements such as `local`, `eval`, `last`, `redo`, `goto`, `die`, `reset`, `undef` or
`*x = ""` inserted) and runs each with WICK in a fresh empty directory, standard input
from /dev/null, under a timeout. A run fails when it ends by a signal, reports a sanitizer
error, or hangs although it has no construct that may loop on its own (a mutant with a
loop, `redo`, `goto`, a sub or `sleep` may hang legitimately; it is counted, not failed).
Assigning to a *name (or localising one) abandons the slots the name had, which are never
freed because aliases may still reach them; a leak report from a mutant that does so is
counted apart, not failed, while every other sanitizer report still fails it.
Failing inputs are written to fuzz-failures/ in the current directory.

Options: --count N (mutants, default 300), --seconds S (run for S seconds instead),
--seed N, --jobs N (parallel runs, default 1), --timeout S (per run, default 2).
"""
import argparse
import concurrent.futures
import os
import random
import re
import sys
import time

import script_cases
from fuzz_support import (SANITIZER_REPORT, UNSOUND_REPORT, keep_failure, names_another_program,
                          run_in_fresh_folder, sanitizer_environment)

DEFAULT_SEED = 20261222

# Tokens: variables, numbers, quoted strings, words, operators, blanks, any other byte.
TOKEN = re.compile(
    rb"""(?P<var>[$@%&*]\#?\{?\^?[A-Za-z_][\w']*\}?|\$\#?[0-9]+|\$[^\w\s{])"""
    rb"""|(?P<num>0[xX][0-9a-fA-F]+|[0-9][0-9_]*(?:\.[0-9]*)?(?:[eE][-+]?[0-9]+)?)"""
    rb"""|(?P<str>"(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*')"""
    rb"""|(?P<word>[A-Za-z_]\w*)"""
    rb"""|(?P<op>\*\*=?|<=>|<<=?|>>=?|\|\|=?|&&=?|\.\.|[-+*/%.x^|&]=|[=!<>]=|=~|!~|->|\+\+|--|[-+*/%.<>=!~^|&?:,])"""
    rb"""|(?P<space>\s+)"""
    rb"""|(?P<other>.)""", re.S)

EDGE_NUMBERS = [b"0", b"-1", b"65535", b"65536", b"1e300", b"4294967296", b"-65536",
                b"0.5", b"2147483648"]
EDGE_STRINGS = [b'""', b"''", b'"' + b"x" * 70000 + b'"', b"'" + b"ab" * 33000 + b"'",
                b'"\\0"', b'"-1"', b'"1e300"', b'"$x"', b'"@a"']
OPERATORS = [b"+", b"-", b"*", b"/", b"%", b"**", b".", b"x", b"<<", b">>", b"&", b"|",
             b"^", b"&&", b"||", b"..", b"==", b"!=", b"<=>", b"<", b">", b"eq", b"ne",
             b"cmp", b"=~", b"!~", b"=", b"+=", b".=", b"x=", b"**=", b"||=", b"&&=",
             b",", b"?", b":", b"!", b"~", b"++", b"--"]
INSERTIONS = [b"local ", b"local($x) = 1;", b"eval ", b"eval { die }; ", b"eval '1;'; ",
              b"last;", b"next;", b"redo;", b"goto L;", b"L: ", b"return;", b"return 1;",
              b"die;", b"die 'x';", b"reset;", b"reset 'a-z';", b"undef ", b"undef $x;",
              b"undef @a;", b"undef %h;", b"undef &f;", b'*x = "";', b"*a = *b;",
              b"local(*x);", b"$#a = -1;", b"$#a = 65536;", b"@a = ();", b"%h = ();",
              b"$[ = 1;", b"$_ = undef;", b"wantarray;", b"exit;", b"sub f { }",
              b"do f();", b"&f;", b"split(//, $x);", b"shift;", b"pop(@a);"]
# Constructs that may loop as long as the script wants; a timeout is then no fault.
# A string range runs until the end's length is passed, which for a number printed with
# twenty digits is practically never.
LOOPING = re.compile(rb"\b(while|until|for|foreach|continue|redo|goto|sub|sleep|do|eval|"
                     rb"require|dbmopen|select|wait|read|getc|sysread)\b|<\w*>|&\w|\.\.")
# An assignment to a *name (an increment included), or local() of one; a change of a
# *name's text in place (substr, chop) or a store into the package table's element names
# another name the same way. It errs on the side of matching: `**=` after a variable
# counts too.
GLOB_STORE = re.compile(rb"\*[\w']+\s*(?:[-+*/.x|&^%]|\*\*|\|\||&&)?=(?![=~])|"
                        rb"(?:^|[;{}(,|'\"])\s*\*\s*[^\w\s=]?\s*=(?![=~])|\*\*\s*=(?![=~])|"
                        rb"\*[\w']+\s*(?:\+\+|--)|(?:\+\+|--)\s*\*[\w']|\blocal\b[^;]*\*|"
                        rb"\b(?:substr|chop)\s*\(\s*\*|\$_main\s*\{", re.M)


def read_corpus(directory):
    return [s for s in script_cases.scripts(directory) if safe(s)]


def safe(script):
    # Besides a "#!" line, these names reach outside the run's directory or start processes.
    if names_another_program(script):
        return False
    return not re.search(rb"\b(unlink|rmdir|rename|chdir|chmod|chown|kill|fork|system|exec|"
                         rb"syscall|symlink|link|mkdir|utime|umask|chroot)\b|`|\.\./|['\"][<>+|]*\s*/", script)


def tokens(text):
    return [(m.lastgroup, m.group()) for m in TOKEN.finditer(text)]


def mutate_once(rng, toks):
    solid = [i for i, (kind, _) in enumerate(toks) if kind != "space"]
    if not solid:
        return
    i = rng.choice(solid)
    kind = rng.randrange(8)
    if kind == 0:  # two tokens swapped
        j = rng.choice(solid)
        toks[i], toks[j] = toks[j], toks[i]
    elif kind == 1:  # a token duplicated
        toks.insert(i, toks[i])
        toks.insert(i + 1, ("space", b" "))
    elif kind == 2:  # a token deleted
        del toks[i]
    elif kind == 3:  # a number replaced by an edge value
        nums = [k for k in solid if toks[k][0] == "num"] or [i]
        toks[rng.choice(nums)] = ("num", rng.choice(EDGE_NUMBERS))
    elif kind == 4:  # a string replaced by an empty or long one
        strs = [k for k in solid if toks[k][0] == "str"] or [i]
        toks[rng.choice(strs)] = ("str", rng.choice(EDGE_STRINGS))
    elif kind == 5:  # an operator replaced by another
        ops = [k for k in solid if toks[k][0] == "op"] or [i]
        op = rng.choice(OPERATORS)
        toks[rng.choice(ops)] = ("op", b" " + op + b" " if op.isalpha() else op)
    else:  # a statement or prefix inserted, preferably where a statement starts
        starts = [k + 1 for k in solid if toks[k][1] in (b";", b"{", b"}")] or [0]
        at = rng.choice(starts) if kind == 6 else rng.choice(solid)
        toks.insert(at, ("other", b" " + rng.choice(INSERTIONS) + b" "))


def mutate(rng, text):
    toks = tokens(text)
    for _ in range(rng.choice((1, 1, 1, 2, 2, 3))):
        mutate_once(rng, toks)
    return b"".join(t for _, t in toks)


def check(wick, script, env, timeout):
    proc = run_in_fresh_folder(wick, script, env, timeout, "wickrun")
    if proc is None:
        if LOOPING.search(script):
            return "loop", None
        return "fail", f"no answer within {timeout} s"
    err = proc.stderr.decode("latin-1")
    if SANITIZER_REPORT.search(err):
        if "hard rss limit exhausted" in err or "allocator is out of memory" in err:
            return "memory", None
        only_leaks = not UNSOUND_REPORT.search(err)
        if only_leaks and GLOB_STORE.search(script):
            return "glob", None
        return "fail", f"sanitizer report\n{err[-6000:]}"
    if proc.returncode < 0:
        return "fail", f"killed by signal {-proc.returncode}\n{err[-2000:]}"
    return "ok", None


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("wick")
    parser.add_argument("corpus")
    parser.add_argument("--count", type=int, default=300)
    parser.add_argument("--seconds", type=float)
    parser.add_argument("--seed", type=int, default=DEFAULT_SEED)
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--timeout", type=float, default=2)
    opts = parser.parse_args()
    wick = os.path.abspath(opts.wick)
    corpus = read_corpus(opts.corpus)
    if not corpus:
        raise SystemExit(f"no scripts found under {opts.corpus}")
    rng = random.Random(opts.seed)
    env = sanitizer_environment()
    deadline = time.monotonic() + opts.seconds if opts.seconds else None
    counts = {"ok": 0, "loop": 0, "memory": 0, "glob": 0, "fail": 0}
    made = 0

    def more():
        return time.monotonic() < deadline if deadline else made < opts.count

    with concurrent.futures.ThreadPoolExecutor(max_workers=opts.jobs) as pool:
        pending = {}
        while more() or pending:
            while more() and len(pending) < opts.jobs * 2:
                made += 1
                script = mutate(rng, rng.choice(corpus))
                pending[pool.submit(check, wick, script, env, opts.timeout)] = (made, script)
            done, _ = concurrent.futures.wait(pending, return_when="FIRST_COMPLETED")
            for future in done:
                number, script = pending.pop(future)
                verdict, problem = future.result()
                counts[verdict] += 1
                if problem:
                    saved = keep_failure(f"run-{opts.seed}-{number}.wk", script)
                    print(f"mutant {number} ({saved}): {problem}", flush=True)
    print(f"{counts['ok']} passed, {counts['loop']} looped, {counts['memory']} ran out of "
          f"memory, {counts['glob']} leaked abandoned *name slots, {counts['fail']} failed")
    return 1 if counts["fail"] else 0


if __name__ == "__main__":
    sys.exit(main())
