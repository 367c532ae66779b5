#!/usr/bin/env python3
"""Random templates and formats through wick's pack, unpack and sprintf.

Usage: fuzz_pack.py WICK [--seconds N] [--seed S] [--batch N]

Each batch is one script. Most of its cases are random: a template of any letters (known
or not) with random counts and '*', packed from random numbers and strings (NUL and high
bytes, long texts), then unpacked by the same or another random template from the packed
bytes or from random data, in list and scalar context, each inside an eval (x, X, @ and %
may end a case with their messages); and random sprintf formats (flags, widths, '*',
precisions, 'l', every letter, lone and doubled '%') with random values. None may crash,
hang, leak or report undefined behaviour. The other cases have a known answer: templates
of the letters that give back what they packed (integers in range, strings, bit and hex
strings, uuencoded texts) must unpack to the same values, and formats of the conversions
the C library defines alike must give what Python's % formatting gives after the 16-bit
host's int conversions. A crash, a sanitizer report, a hang or a different answer fails.
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile
import time

from fuzz_support import SANITIZER_REPORT, keep_failure

LETTERS = "aAbBhHcCsSiIlLnNvVfFdDpuxX@%"
EDGE_NUMBERS = ["0", "1", "-1", "255", "256", "-129", "32767", "32768", "-32769", "65535",
                "65536", "2147483647", "2147483648", "-2147483649", "4294967295",
                "4294967296", "1e10", "-1e300", "1e300", "0.5", "-2.75", "3.4e38", "1e-320"]


def quote(data):
    """A double-quoted wick string holding exactly the given bytes."""
    out = []
    for b in data:
        c = chr(b)
        out.append(c if (c.isascii() and c.isalnum()) or c in " _-.,:;+=" else "\\x%02x" % b)
    return '"' + "".join(out) + '"'


def random_bytes(rng, big=False):
    n = rng.choice([0, 1, 2, 3, 5, 8, 13, 40, 100, rng.randint(0, 300)])
    if big and rng.random() < 0.3:
        n = rng.choice([3000, 20000])
    return bytes(rng.randrange(256) if rng.random() < 0.4 else rng.choice(b"01afAF \0\n`M")
                 for _ in range(n))


def random_count(rng, big=False):
    r = rng.random()
    if r < 0.35:
        return ""
    if r < 0.55:
        return "*"
    if r < 0.97 or not big:
        return str(rng.choice([0, 1, 2, 3, 4, 7, 8, 9, 16, 33, 45, 46, 64, 99, 255, 1000]))
    return str(rng.choice([16000, 65535, 65536, 70000, 99999999]))


def random_template(rng, big=False):
    parts = []
    for _ in range(rng.randint(1, 7)):
        letter = rng.choice(LETTERS) if rng.random() < 0.9 else rng.choice("zZq 1-\0")
        parts.append(letter + random_count(rng, big))
    return "".join(parts)


def random_value(rng, big=False):
    if rng.random() < 0.55:
        return rng.choice(EDGE_NUMBERS) if rng.random() < 0.5 else str(rng.randint(-70000, 70000))
    return quote(random_bytes(rng, big))


def robust_case(rng, big=False):
    """A pack and unpack whose results only have to be computed safely. Big counts and
    texts (which may pass the string limit and end the run) come only in a batch's last
    case."""
    template = random_template(rng, big)
    values = ", ".join(random_value(rng, big) for _ in range(rng.randint(0, 6)))
    second = template if rng.random() < 0.5 else random_template(rng, big)
    data = "$p" if rng.random() < 0.6 else quote(random_bytes(rng, big))
    return ("eval { $p = pack(%s, %s); @u = unpack(%s, %s); $s = unpack(%s, %s); };\n"
            % (quote(template.encode("latin-1")), values or "()",
               quote(second.encode("latin-1")), data, quote(second.encode("latin-1")), data))


def wrap16(v):
    return (v + 0x8000) % 0x10000 - 0x8000


# Letters that give back what they packed, with a generator of a value in range.
ROUND_TRIP = {
    "c": lambda r: r.randint(-128, 127), "C": lambda r: r.randint(0, 255),
    "s": lambda r: r.randint(-32768, 32767), "i": lambda r: r.randint(-32768, 32767),
    "S": lambda r: r.randint(0, 65535), "I": lambda r: r.randint(0, 65535),
    "v": lambda r: r.randint(0, 65535), "n": lambda r: r.randint(0, 65535),
    "l": lambda r: r.randint(-2**31, 2**31 - 1), "L": lambda r: r.randint(0, 2**32 - 1),
    "V": lambda r: r.randint(0, 2**32 - 1), "N": lambda r: r.randint(0, 2**32 - 1),
    "d": lambda r: r.choice([0.5, -1.25, 1024.0, 3.0, -7.0]),
    "f": lambda r: r.choice([0.5, -1.25, 1024.0, 3.0]),
}


def text_item(rng, letter):
    """A string item and the template piece that packs it so that unpack gives it back."""
    if letter in "aA":
        s = "".join(rng.choice("abcxyz019") for _ in range(rng.randint(1, 12)))
        return letter + str(len(s)), s
    if letter in "bB":
        n = 8 * rng.randint(1, 4)
        return letter + str(n), "".join(rng.choice("01") for _ in range(n))
    if letter in "hH":
        n = 2 * rng.randint(1, 6)
        return letter + str(n), "".join(rng.choice("0123456789abcdef") for _ in range(n))
    s = "".join(rng.choice("abcdefghij klm,.") for _ in range(rng.randint(1, 130)))
    return "u", s


def round_trip_case(rng, number):
    pieces, values = [], []
    count = rng.randint(1, 5)
    for k in range(count):
        # A uuencoded text goes last: unpack reads on while the data looks like more lines.
        letter = rng.choice(list(ROUND_TRIP) + list("aAbBhH") + (["u"] if k == count - 1 else []))
        if letter in ROUND_TRIP:
            n = rng.randint(1, 4)
            pieces.append(letter + str(n))
            values += [ROUND_TRIP[letter](rng) for _ in range(n)]
        else:
            piece, value = text_item(rng, letter)
            pieces.append(piece)
            values.append(value)
    template = " ".join(pieces)
    shown = [("%.20g" % v if isinstance(v, float) else str(v)) for v in values]
    script = ("print 'R%d:', join(',', unpack('%s', pack('%s', %s))), \"\\n\";\n"
              % (number, template, template,
                 ", ".join(quote(v.encode()) if isinstance(v, str) else repr(v) for v in values)))
    return script, "R%d:%s" % (number, ",".join(shown))


def random_format(rng, big=False):
    parts = []
    for _ in range(rng.randint(1, 6)):
        r = rng.random()
        if r < 0.25:
            parts.append(rng.choice(["ab", " ", "x=", "\n", "\x00", "%%", "100%", "$x", "@a"]))
            continue
        spec = "%" + "".join(rng.choice("-+ #0") for _ in range(rng.randint(0, 3)))
        spec += rng.choice(["", "", "1", "5", "12", "*", "300"] + (["65536", "70000"] if big else []))
        if rng.random() < 0.4:
            spec += "." + rng.choice(["", "0", "3", "*", "40", "300"])
        if rng.random() < 0.3:
            spec += "l"
        spec += rng.choice("dioxXuDOUcseEfgGFpnyh%*\\\"\0")
        parts.append(spec)
    text = "".join(parts)
    if rng.random() < 0.1:
        text += "%"
    return text


def robust_format_case(rng, big=False):
    values = ", ".join(random_value(rng, big) for _ in range(rng.randint(0, 7)))
    return "eval { $f = sprintf(%s, %s); };\n" % (quote(random_format(rng, big).encode("latin-1")),
                                                  values or "()")


def checked_format_case(rng, number):
    """A format of conversions that Python formats as the C library does."""
    pieces, values, expected = [], [], []
    for _ in range(rng.randint(1, 4)):
        letter = rng.choice("dxXuoefgEGsc")
        flags = "".join(rng.choice("-0" if letter in "xXuo" else "-+ 0") for _ in range(rng.randint(0, 2)))
        if letter in "sc":
            flags = flags.replace("0", "").replace("+", "").replace(" ", "")
        width = rng.choice(["", "3", "9"])
        precision = rng.choice(["", ".2", ".5"]) if letter in "efgEGs" else ""
        wide = rng.random() < 0.3 and letter in "dxuo"
        spec = "%" + flags + width + precision + ("l" if wide else "") + letter
        pieces.append(spec)
        py = "%" + flags + width + precision
        if letter == "s":
            s = "".join(rng.choice("abc xyz") for _ in range(rng.randint(0, 8)))
            values.append(quote(s.encode()))
            expected.append((py + "s") % s)
        elif letter == "c":
            v = rng.randint(32, 126)
            values.append(str(v))
            expected.append((py + "c") % v)
        elif letter in "efgEG":
            v = rng.choice([0.0, 1.5, -2.25, 1e10, 123.456, -0.001, 1e-7])
            values.append(repr(v))
            expected.append((py + letter) % v)
        else:
            v = rng.choice([0, 1, -1, 7, 255, 32767, 32768, 40000, 65535, 65536, 70000,
                            -40000, 2**31, -2**31, 2**32 - 1])
            values.append(str(v))
            if letter == "X" or wide:
                n = (v + 2**31) % 2**32 - 2**31
                if letter != "d":
                    n %= 2**32
            else:
                n = wrap16(v)
                if letter != "d":
                    n %= 2**16
            expected.append((py + ("d" if letter == "d" else letter)) % n)
    script = 'print "F%d:", unpack("H*", sprintf("%s", %s)), "\\n";\n' % (
        number, "|".join(pieces), ", ".join(values))
    return script, "F%d:%s" % (number, "|".join(expected).encode().hex())


def run_batch(wick, script, expected, workdir, timeout):
    path = os.path.join(workdir, "batch.wk")
    with open(path, "wb") as f:
        f.write(script.encode("latin-1"))
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = "detect_leaks=1:abort_on_error=0:" + env.get("ASAN_OPTIONS", "")
    try:
        proc = subprocess.run([wick, path], cwd=workdir, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return f"no answer within {timeout} s"
    err = proc.stderr.decode("latin-1")
    if SANITIZER_REPORT.search(err):
        return "sanitizer report\n" + err[-6000:]
    got = proc.stdout.decode("latin-1").splitlines()
    if proc.returncode == 1 and err.startswith("Allocation too large: ") and err.count("\n") == 1:
        # A result past the string limit ends the run with the limit's message: what
        # was printed before must still be right.
        expected = expected[:len(got)]
        run_batch.stopped += 1
    elif proc.returncode != 0:
        return f"exit status {proc.returncode}\n{err[-2000:]}"
    if got != expected:
        for g, e in zip(got + [""] * len(expected), expected):
            if g != e:
                return f"got {g!r}, expected {e!r}"
        return "unexpected output"
    return None


run_batch.stopped = 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("wick")
    ap.add_argument("--seconds", type=float, default=5)
    ap.add_argument("--seed", type=int, default=20270104)
    ap.add_argument("--batch", type=int, default=150)
    ap.add_argument("--timeout", type=float, default=60)
    args = ap.parse_args()
    wick = os.path.abspath(args.wick)
    rng = random.Random(args.seed)
    deadline = time.time() + args.seconds
    batches = cases = 0
    with tempfile.TemporaryDirectory(prefix="wickpack") as workdir:
        while time.time() < deadline or batches == 0:
            lines, expected = [], []
            for i in range(args.batch):
                r = rng.random()
                if r < 0.4:
                    lines.append(robust_case(rng))
                elif r < 0.7:
                    lines.append(robust_format_case(rng))
                elif r < 0.85:
                    s, e = round_trip_case(rng, i)
                    lines.append(s)
                    expected.append(e)
                else:
                    s, e = checked_format_case(rng, i)
                    lines.append(s)
                    expected.append(e)
            lines.append(robust_case(rng, True) if rng.random() < 0.5 else robust_format_case(rng, True))
            script = "".join(lines)
            problem = run_batch(wick, script, expected, workdir, args.timeout)
            if problem:
                saved = keep_failure(f"pack-{args.seed}-{batches}.wk", script.encode("latin-1"))
                print(f"FAIL ({saved}): {problem}")
                print("0 passed, 1 failed")
                return 1
            batches += 1
            cases += args.batch
    print(f"{cases} cases in {batches} batches ({run_batch.stopped} ended at the string limit)")
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
