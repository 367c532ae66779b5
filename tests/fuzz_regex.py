#!/usr/bin/env python3
"""Random patterns against random subjects through wick's m//, //g, s/// and split.

Usage: fuzz_regex.py WICK [--seconds N] [--seed S] [--batch N]

Each batch is one script of mostly constant patterns (so the check strings, the statement
shortcuts and the position hint all take part) and some interpolated ones, some with the
i modifier, over subjects without newlines. Every result is compared with a reading of the
same operations built on Python's re module, which agrees with wick's matcher on this
subset of the syntax (no counts on groups, no newlines, ASCII case folding), except for
back-references inside their own group, which a small model of the executor reads (see
Model below). A crash, a sanitizer report, a hang or a different result is a failure; a
pattern wick refuses to compile leaves its batch.
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile
import time

from fuzz_support import SANITIZER_REPORT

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
    if rng.random() < 0.1:
        # A repeated group that refers to itself, which random patterns rarely make.
        head = "(%s|%s\\1%s)%s" % (rng.choice("ab"), rng.choice("abx"),
                                    rng.choice(["", "a", "b"]), rng.choice("+*"))
        text, _, groups = gen_expr(rng, 1, 1)
        text = head + text
    else:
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


# ---------------------------------------------------------------------------------------
# A back-reference inside its own group (\1 within group 1) reads the group's tentative
# start and end: the start of the pass now being tried and the end of the previous pass.
# When a pass starts where the previous one ended the two are equal and the reference
# matches empty ("abab" =~ /(a|b\1)+/ matches all of abab); when the group opened again
# further on, the end lies before the start and the reference fails. Python's matcher
# refuses such references to an open group, so patterns that have one are matched by the
# small backtracking reading below, which notes a group's start when it opens and its end
# when it closes and puts each back when the path that noted it is abandoned. On other
# patterns it must agree with Python's matcher, which the batches check now and then.

WORD = set("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_")
SPACE = set(" \t\n\v\f\r")
DIGIT = set("0123456789")


class Parsed:
    def __init__(self, pattern):
        self.text = pattern
        self.i = 0
        self.groups = 0
        self.open = []
        self.self_reference = False
        self.tree = self.alternation()
        if self.i != len(pattern):
            raise ValueError("unparsed text in %r" % pattern)

    def peek(self):
        return self.text[self.i] if self.i < len(self.text) else ""

    def alternation(self):
        branches = [self.branch()]
        while self.peek() == "|":
            self.i += 1
            branches.append(self.branch())
        return ("alt", branches)

    def branch(self):
        items = []
        while self.peek() not in ("", "|", ")"):
            items.append(self.piece())
        return items

    def piece(self):
        atom = self.atom()
        c = self.peek()
        if c in ("*", "+", "?"):
            self.i += 1
            return ("rep", atom, 1 if c == "+" else 0, 1 if c == "?" else None)
        if c == "{":
            close = self.text.index("}", self.i)
            body = self.text[self.i + 1:close]
            self.i = close + 1
            if "," in body:
                lo, hi = body.split(",")
                return ("rep", atom, int(lo), int(hi) if hi else None)
            return ("rep", atom, int(body), int(body))
        return atom

    def atom(self):
        c = self.peek()
        self.i += 1
        if c == "(":
            self.groups += 1
            n = self.groups
            self.open.append(n)
            inner = self.alternation()
            if self.peek() != ")":
                raise ValueError("unclosed group")
            self.i += 1
            self.open.pop()
            return ("group", n, inner)
        if c == ".":
            return ("set", lambda ch: ch != "\n")
        if c == "^":
            return ("bol",)
        if c == "$":
            return ("eol",)
        if c == "[":
            close = self.text.index("]", self.i + 1)
            body = self.text[self.i:close]
            self.i = close + 1
            negated = body.startswith("^")
            if negated:
                body = body[1:]
            members = set()
            k = 0
            while k < len(body):
                if k + 2 < len(body) and body[k + 1] == "-":
                    members.update(chr(x) for x in range(ord(body[k]), ord(body[k + 2]) + 1))
                    k += 3
                else:
                    members.add(body[k])
                    k += 1
            return ("set", lambda ch: (ch in members) != negated)
        if c == "\\":
            e = self.peek()
            self.i += 1
            if e.isdigit():
                n = int(e)
                if n in self.open:
                    self.self_reference = True
                return ("ref", n)
            classes = {"d": lambda ch: ch in DIGIT, "D": lambda ch: ch not in DIGIT,
                       "w": lambda ch: ch in WORD, "W": lambda ch: ch not in WORD,
                       "s": lambda ch: ch in SPACE, "S": lambda ch: ch not in SPACE}
            if e in classes:
                return ("set", classes[e])
            if e in ("b", "B"):
                return ("boundary", e == "b")
            return ("char", e)
        return ("char", c)


class ModelMatch:
    def __init__(self, subject, spans):
        self.subject = subject
        self.spans = spans

    def start(self):
        return self.spans[0][0]

    def end(self):
        return self.spans[0][1]

    def group(self, i):
        s, e = self.spans[i]
        if s is None or e is None or e < s:
            return None
        return self.subject[s:e]


class Model:
    """The executor's reading of a pattern, with rx.search(s, pos) like Python's."""

    def __init__(self, parsed, fold):
        self.tree = parsed.tree
        self.groups = parsed.groups
        self.fold = fold

    def search(self, subject, pos=0):
        s = subject.lower() if self.fold else subject
        for at in range(pos, len(s) + 1):
            self.ts = [None] * (self.groups + 1)
            self.te = [None] * (self.groups + 1)
            self.found = None
            if self.node(self.tree, s, at, self.finish):
                spans = [(at, self.found[0])] + self.found[1]
                return ModelMatch(subject, spans)
        return None

    def finish(self, p):
        self.found = (p, list(zip(self.ts[1:], self.te[1:])))
        return True

    def sequence(self, items, k, s, p, cont):
        if k == len(items):
            return cont(p)
        return self.node(items[k], s, p, lambda q: self.sequence(items, k + 1, s, q, cont))

    def node(self, n, s, p, cont):
        kind = n[0]
        if kind == "alt":
            return any(self.sequence(b, 0, s, p, cont) for b in n[1])
        if kind == "char":
            c = n[1].lower() if self.fold else n[1]
            return p < len(s) and s[p] == c and cont(p + 1)
        if kind == "set":
            return p < len(s) and n[1](s[p]) and cont(p + 1)
        if kind == "bol":
            return p == 0 and cont(p)
        if kind == "eol":
            return p == len(s) and cont(p)
        if kind == "boundary":
            before = p > 0 and s[p - 1] in WORD
            here = p < len(s) and s[p] in WORD
            return ((before != here) == n[1]) and cont(p)
        if kind == "ref":
            if n[1] > self.groups:
                return False
            b, e = self.ts[n[1]], self.te[n[1]]
            if b is None or e is None or e < b:
                return False
            text = s[b:e]
            return s.startswith(text, p) and cont(p + len(text))
        if kind == "group":
            g = n[1]
            old_start = self.ts[g]
            self.ts[g] = p

            def close(q):
                old_end = self.te[g]
                self.te[g] = q
                if cont(q):
                    return True
                self.te[g] = old_end
                return False

            if self.node(n[2], s, p, close):
                return True
            self.ts[g] = old_start
            return False
        if kind == "rep":
            atom, lo, hi = n[1], n[2], n[3]
            if atom[0] in ("char", "set"):
                # A run of one-character atoms: longest first, then shorter ones.
                count = 0
                while (hi is None or count < hi) and self.node(atom, s, p + count,
                                                               lambda q: True):
                    count += 1
                return any(cont(p + c) for c in range(count, lo - 1, -1))

            def loop(q, done):
                if (hi is None or done < hi) and self.node(
                        atom, s, q, lambda r: r > q and loop(r, done + 1)):
                    return True
                return done >= lo and cont(q)

            return loop(p, 0)
        raise ValueError("unknown node %r" % (n,))


def compile_reference(pattern, fold):
    """Python's matcher where it reads the pattern as wick does, the model elsewhere."""
    parsed = Parsed(pattern)
    if parsed.self_reference:
        return Model(parsed, fold)
    return re.compile(pattern, re.I if fold else 0)


def expected(pattern, ngroups, subject, fold, index, rx=None):
    rx = rx or compile_reference(pattern, fold)
    lines = [ref_match(rx, subject, ngroups),
             ref_global_list(rx, subject, ngroups),
             ref_subst(rx, subject, lambda m: "<>", True),
             ref_subst(rx, subject, lambda m: "-", False),
             ref_subst(rx, subject, lambda m: "", True)]
    if ngroups:
        lines.append(ref_subst(rx, subject, lambda m: "[" + group_text(m, 1) + "]", True))
    lines.append(ref_split(rx, subject, ngroups))
    if index % 3 == 0:
        found = sum(1 for v in (subject, subject[::-1], subject + subject[:3]) if rx.search(v))
        lines.append(str(60 * found))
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
    if i % 3 == 0:
        # The same statement decides 180 subjects: past the 101 uses after which a
        # statement's scan for a constant that keeps deciding nothing gives way.
        lines.append("@v = ('%s', '%s', '%s'); $c = 0; for ($k = 0; $k < 60; $k++) "
                     "{ foreach $v (@v) { $c++ if $v =~ /%s/%s; } } print \"$c\\n\";"
                     % (subject, subject[::-1], subject + subject[:3], p, m))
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
        if r.returncode < 0 or SANITIZER_REPORT.search(err):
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
        for index, (p, g, s, fold) in enumerate(cases):
            for want in expected(p, g, s, fold, index):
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
                    parsed = Parsed(p)
                    if not parsed.self_reference:
                        re.compile(p)
                except (re.error, ValueError):
                    continue
                subject, fold = gen_subject(rng), rng.random() < 0.25
                if not parsed.self_reference and rng.random() < 0.1:
                    # The model must read every other pattern as Python's matcher does.
                    mine = expected(p, g, subject, fold, 1, Model(parsed, fold))
                    if mine != expected(p, g, subject, fold, 1):
                        print("FAIL: the model differs from Python's matcher on /%s/%s '%s'"
                              % (p, "i" if fold else "", subject))
                        print("0 passed, 1 failed")
                        return 1
                cases.append((p, g, subject, fold))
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
