#!/usr/bin/env python3
"""Random patterns against random subjects through wick's m//, //g, s/// and split.

Usage: fuzz_regex.py WICK [--seconds N] [--seed S] [--batch N]

Each batch is one script of mostly constant patterns (so the check strings, the statement
shortcuts and the position hint all take part) and some interpolated ones, some with the
i modifier, over subjects
without newlines. Every result is compared with a reading of the same operations built on
Python's re module, which agrees with wick's matcher on this subset of the syntax (no
counts on groups, no newlines, ASCII case folding). A crash, a sanitizer report, a hang or
a different result is a failure; a pattern wick refuses to compile leaves its batch.
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile
import time

SUBJECT_CHARS = "aaabbbcc  x1_-.ABX"


def gen_atom(rng, depth, groups):
    """An atom: (text, has_width, simple, group_count_after)."""
    r = rng.random()
    if r < 0.35:
        c = rng.choice("abcxAB")
        return c, True, True, groups
    if r < 0.45:
        return rng.choice([".", "[ab]", "[^a]", "[a-c]", "\\d", "\\w", "\\s", "\\W", "[-x]"]), True, True, groups
    if r < 0.50:
        return rng.choice(["\\b", "\\B", "^", "$"]), False, False, groups
    if r < 0.53 and groups:
        return "\\%d" % rng.randint(1, groups), False, False, groups
    if depth < 3 and groups < 9:
        groups += 1
        inner, width, groups = gen_expr(rng, depth + 1, groups)
        return "(" + inner + ")", width, False, groups
    return rng.choice("ab"), True, True, groups


def gen_piece(rng, depth, groups):
    text, width, simple, groups = gen_atom(rng, depth, groups)
    if text in ("^", "$", "\\b", "\\B") or text.startswith("\\") and text[1:].isdigit():
        return text, width, groups
    r = rng.random()
    if r < 0.55:
        return text, width, groups
    if not width:
        return text, width, groups
    # A repeated group that holds a repeat backtracks exponentially (in Python's matcher
    # too); it may only be optional.
    if text.startswith("(") and re.search(r"[*+}]", text):
        return (text + "?", False, groups) if r < 0.7 else (text, width, groups)
    if r < 0.70:
        return text + "*", False, groups
    if r < 0.82:
        return text + "+", True, groups
    if r < 0.92:
        return text + "?", False, groups
    if simple:
        n = rng.randint(0, 2)
        m = n + rng.randint(0, 2)
        form = rng.choice(["{%d}" % max(n, 1), "{%d,}" % n, "{%d,%d}" % (n, max(m, 1))])
        if form == "{0,0}":
            form = "{0,1}"
        return text + form, n > 0, groups
    return text, width, groups


def gen_branch(rng, depth, groups):
    pieces = []
    width = False
    for _ in range(rng.randint(1, 4)):
        text, w, groups = gen_piece(rng, depth, groups)
        pieces.append(text)
        width = width or w
    return "".join(pieces), width, groups


def gen_expr(rng, depth, groups):
    text, width, groups = gen_branch(rng, depth, groups)
    while rng.random() < 0.25:
        more, w, groups = gen_branch(rng, depth, groups)
        text += "|" + more
        width = width and w
    return text, width, groups


def gen_pattern(rng):
    text, _, groups = gen_expr(rng, 0, 0)
    # A $ that is not the end of a branch would interpolate a variable.
    if re.search(r"\$[^|)]", text):
        text = text.replace("$", "")
    if not text:
        text = "a"
    return text, groups


def gen_subject(rng):
    return "".join(rng.choice(SUBJECT_CHARS) for _ in range(rng.randint(1, 14)))


# ---------------------------------------------------------------------------------------
# The operations as wick defines them, on top of Python's matcher.

def search(rx, s, pos, least):
    """The leftmost match from pos whose end is at least pos + least; a try at a position
    whose first match is too short fails there (only pos itself can be refused)."""
    p = pos
    while p <= len(s):
        m = rx.search(s, p)
        if not m:
            return None
        if m.end() - pos >= least:
            return m
        p = m.start() + 1
    return None


def group_text(m, i):
    g = m.group(i)
    return g if g else ""


def ref_match(rx, s, ngroups):
    m = rx.search(s)
    if not m:
        return "0"
    g1 = group_text(m, 1) if ngroups >= 1 else ""
    g2 = group_text(m, 2) if ngroups >= 2 else ""
    return "1 [%s] [%s] [%s]" % (m.group(0), g1, g2)


def ref_global_list(rx, s, ngroups):
    out = []
    pos = 0
    while pos <= len(s):
        m = rx.search(s, pos)
        if not m:
            break
        if ngroups:
            out.extend(group_text(m, i) for i in range(1, ngroups + 1))
        else:
            out.append(m.group(0))
        pos = m.end() + (1 if m.end() == m.start() else 0)
    return "%d %s" % (len(out), "|".join(out))


def ref_subst(rx, s, repl, glob):
    m = search(rx, s, 0, 0)
    if not m:
        return "0 " + s
    out, cur, count = "", 0, 0
    while m:
        count += 1
        out += s[cur:m.start()] + repl(m)
        cur = m.end()
        if not glob:
            break
        m = search(rx, s, cur, 1 if m.end() == m.start() else 0)
    return "%d %s" % (count, out + s[cur:])


def ref_split(rx, s, ngroups):
    fields = []
    pos = 0
    while pos < len(s):
        m = search(rx, s, pos, 1)
        if not m:
            break
        fields.append(s[pos:m.start()])
        fields.extend(group_text(m, i) for i in range(1, ngroups + 1))
        pos = m.end()
    if s:
        fields.append(s[pos:])
    return "%d %s" % (len(fields), "|".join(fields))


def expected(pattern, ngroups, subject, fold):
    rx = re.compile(pattern, re.I if fold else 0)
    lines = [ref_match(rx, subject, ngroups),
             ref_global_list(rx, subject, ngroups),
             ref_subst(rx, subject, lambda m: "<>", True),
             ref_subst(rx, subject, lambda m: "-", False),
             ref_subst(rx, subject, lambda m: "", True)]
    if ngroups:
        lines.append(ref_subst(rx, subject, lambda m: "[" + group_text(m, 1) + "]", True))
    lines.append(ref_split(rx, subject, ngroups))
    return lines


def script_case(i, pattern, ngroups, subject, fold):
    # Every third case interpolates its pattern, which is then compiled at run time.
    p = "$p" if i % 3 == 2 else pattern
    m = "i" if fold else ""
    lines = [
        "$s = '%s'; $p = '%s';" % (subject, pattern),
        'if ($s =~ /%s/%s) { print "1 [$&] [%s] [%s]\\n"; } else { print "0\\n"; }'
        % (p, m, "$1" if ngroups >= 1 else "", "$2" if ngroups >= 2 else ""),
        '@m = ($s =~ /%s/g%s); print scalar(@m), " ", join("|", @m), "\\n";' % (p, m),
        '$t = $s; $n = ($t =~ s/%s/<>/g%s); print $n + 0, " $t\\n";' % (p, m),
        '$t = $s; $n = ($t =~ s/%s/-/%s); print $n + 0, " $t\\n";' % (p, m),
        '$t = $s; $n = ($t =~ s/%s//g%s); print $n + 0, " $t\\n";' % (p, m),
    ]
    if ngroups:
        lines.append('$t = $s; $n = ($t =~ s/%s/[$1]/g%s); print $n + 0, " $t\\n";' % (p, m))
    lines.append('@f = split(/%s/%s, $s, -1); print scalar(@f), " ", join("|", @f), "\\n";'
                 % (p, m))
    return lines


def kept(path):
    """Keeps a failing batch's script for a rerun by hand."""
    saved = os.path.join(tempfile.gettempdir(), "fuzz_regex_failed.wk")
    with open(path, "rb") as f, open(saved, "wb") as out:
        out.write(f.read())
    return "\n(script kept in %s)" % saved


def run_batch(wick, cases, workdir):
    """Runs the cases; returns (ok, message). Cases wick refuses to compile are dropped."""
    while cases:
        text = []
        starts = []
        for i, (p, g, s, fold) in enumerate(cases):
            starts.append(len(text) + 1)
            text.extend(script_case(i, p, g, s, fold))
        path = os.path.join(workdir, "fuzz.wk")
        with open(path, "w", encoding="latin-1") as f:
            f.write("\n".join(text) + "\n")
        try:
            r = subprocess.run([wick, path], capture_output=True, timeout=60)
        except subprocess.TimeoutExpired:
            return False, "timeout in batch starting with %r" % (cases[0],) + kept(path)
        err = r.stderr.decode("latin-1")
        if r.returncode < 0 or "Sanitizer" in err or "runtime error" in err:
            return False, "crash (status %d):\n%s" % (r.returncode, err[-3000:]) + kept(path)
        if r.returncode != 0:
            m = re.search(r"line (\d+)\.", err)
            if not m or "regexp" not in err and "Can't do" not in err:
                return False, "unexpected failure (status %d):\n%s" % (r.returncode, err[-2000:])
            line = int(m.group(1))
            bad = max(k for k, st in enumerate(starts) if st <= line)
            del cases[bad]
            continue
        got = r.stdout.decode("latin-1").split("\n")
        k = 0
        for p, g, s, fold in cases:
            for want in expected(p, g, s, fold):
                have = got[k] if k < len(got) else "<missing>"
                if have != want:
                    return False, ("pattern /%s/%s subject '%s' (%d groups):\n  want %r\n"
                                   "  got  %r" % (p, "i" if fold else "", s, g, want, have))
                k += 1
        return True, ""
    return True, ""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("wick")
    ap.add_argument("--seconds", type=float, default=20)
    ap.add_argument("--seed", type=int, default=20261222)
    ap.add_argument("--batch", type=int, default=300)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    deadline = time.time() + args.seconds
    batches = total = 0
    with tempfile.TemporaryDirectory() as workdir:
        while time.time() < deadline:
            cases = []
            for _ in range(args.batch):
                p, g = gen_pattern(rng)
                try:
                    re.compile(p)
                except re.error:
                    continue
                cases.append((p, g, gen_subject(rng), rng.random() < 0.25))
            ok, message = run_batch(args.wick, cases, workdir)
            if not ok:
                print("FAIL:", message)
                print("0 passed, 1 failed")
                return 1
            batches += 1
            total += len(cases)
    print("%d cases in %d batches" % (total, batches))
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
