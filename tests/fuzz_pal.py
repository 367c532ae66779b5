#!/usr/bin/env python3
"""Robustness of the palmtop bindings: fuzz_pal.py WICK [--seconds S] [--seed N].

Writes scripts of a few hundred pal'... calls with random argument counts and edge values
(coordinates off the screen, huge and negative numbers, long texts, handles of every kind
and stale ones), each call inside an eval, and runs them with an empty key queue. A run
fails when it ends by a signal, reports a sanitizer finding, or does not end in time.
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile
import time

SUBS = ("AskYesNo PalInit PalDeInit MsgBox ShowFKeys ShowTopTime Line Rectangle RevBlock "
        "ClrBlock WriteText OpenWin CloseWin WinText NewMenu HandleMenu ResetMenus Choice "
        "FileSelect KeyWaiting GetKey NewDialog ResetDialog AddDialogItem InitDialog "
        "HandleDialog SetDialogItems GetDialogItems SetDialogList WhichHp OpenMeter "
        "UpdateMeter CloseMeter GetImage PutImage SaveImage FreeImage LoadPcx Scroll PlotDot "
        "GetDot SelectFont SetColor SetLineType SetMask SetPos SetRule LoadFont DiscardFont "
        "FontHeight TextOut TextExt").split()
VALUES = ["0", "1", "-1", "2", "3", "7", "8", "9", "10", "639", "640", "199", "200",
          "-32768", "32767", "65535", "70000", "2571", "4108", "2056", "'x'", "'&a|b'", "''",
          "'x' x 300", "'y' x 1100", "$h[0]", "$h[1]", "$h[-1]", "$h[$#h]", "'-'", "'a|b|c'",
          "100", "-5", "'pic.pcx'", "'abcd'"]


def script(rng):
    lines = ["@h = ();"]
    for _ in range(300):
        name = rng.choice(SUBS)
        args = ", ".join(rng.choice(VALUES) for _ in range(rng.randrange(13)))
        lines.append(f"eval {{ $r = &pal'{name}({args}); push(@h, $r) if length($r) == 4; }};")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("wick")
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--seed", type=int, default=1)
    opts = parser.parse_args()
    wick = os.path.abspath(opts.wick)
    rng = random.Random(opts.seed)
    env = dict(os.environ)
    for name in ("WICK_PAL_KEYS", "WICK_PAL_SCREEN", "WICK_PAL_SCALE"):
        env.pop(name, None)
    env["ASAN_OPTIONS"] = "detect_leaks=1:abort_on_error=0:" + env.get("ASAN_OPTIONS", "")
    deadline = time.monotonic() + opts.seconds
    runs = failed = 0
    with tempfile.TemporaryDirectory(prefix="wickpal") as work:
        while time.monotonic() < deadline:
            text = script(rng)
            path = os.path.join(work, "script.wk")
            with open(path, "w") as f:
                f.write(text)
            runs += 1
            try:
                p = subprocess.run([wick, "script.wk"], cwd=work, env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, timeout=30)
            except subprocess.TimeoutExpired:
                problem = "no answer within 30 s"
            else:
                err = p.stderr.decode("latin-1")
                problem = None
                if "Sanitizer" in err or "runtime error" in err:
                    problem = "sanitizer report\n" + err[-4000:]
                elif p.returncode < 0:
                    problem = f"killed by signal {-p.returncode}"
            if problem:
                failed += 1
                kept = f"fuzz-pal-{opts.seed}-{runs}.wk"
                with open(kept, "w") as f:
                    f.write(text)
                print(f"run {runs} ({kept}): {problem}")
    print(f"{runs - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


main()
