#!/usr/bin/env python3
"""Runs one case of a script test file: run_script_test.py WICK FILE CASE.

The format of the file is described in script_cases.py, which reads it. Each case runs in
a fresh empty directory, which is its current directory; the run fails on any difference
from the expected status, outputs and files, and when wick leaves a temporary script
(a file named wkXXXXXX) behind.
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

import script_cases


def check_output(label, expected, actual):
    if expected is None:
        if actual != "":
            return f"{label}: expected nothing, got:\n{actual}"
        return None
    section, text = expected
    if "re" in section.words:
        if re.fullmatch(text.rstrip("\n") if "nonl" in section.words else text,
                        actual, re.S) is None:
            return f"{label}: does not match /{text}/; got:\n{actual}"
    elif text != actual:
        return f"{label}: expected:\n{text}\n--- got:\n{actual}"
    return None


def run(wick, path, name):
    try:
        case = script_cases.find(path, name)
    except script_cases.FormatError as e:
        raise SystemExit(str(e))
    expected = {"stdout": None, "stderr": None}
    status = 0
    stdin = ""
    args = None
    env = dict(os.environ)
    after = []
    tty = False
    nowrite = False
    with tempfile.TemporaryDirectory(prefix="wicktest") as work:
        for s in case.sections:
            kind = s.kind
            if kind == "script":
                with open(os.path.join(work, "script.wk"), "w", encoding="latin-1",
                          newline="") as f:
                    f.write(s.text())
            elif kind == "file":
                target = os.path.join(work, s.words[0])
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(target, "w", encoding="latin-1", newline="") as f:
                    f.write(s.text())
            elif kind == "args":
                args = shlex.split(s.text().replace("{script}", "script.wk"))
            elif kind == "stdin":
                stdin = s.text()
            elif kind == "env":
                for line in s.text().splitlines():
                    key, _, value = line.partition("=")
                    value = value.replace("{wick}", os.path.abspath(wick))
                    if value == "" and line.endswith("="):
                        env.pop(key, None)
                    else:
                        env[key] = value
            elif kind in ("stdout", "stderr"):
                expected[kind] = (s, s.text())
            elif kind == "status":
                status = int(s.text().strip())
            elif kind == "after":
                after.append((s.words[0], s.text(), s))
            elif kind == "tty":
                tty = True
            elif kind == "nowrite":
                nowrite = True
            else:
                raise SystemExit(f"{path}: unknown section {kind!r}")
        if args is None:
            args = ["script.wk"]
        cmd = [wick] + args
        if tty:
            out, err, code = run_on_tty(cmd, work, env)
        else:
            proc = subprocess.run(cmd, cwd=work, env=env, input=stdin.encode("latin-1"),
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  timeout=50, preexec_fn=limit_writes if nowrite else None)
            out = proc.stdout.decode("latin-1")
            err = proc.stderr.decode("latin-1")
            code = proc.returncode
        problems = []
        if code != status:
            problems.append(f"status: expected {status}, got {code}")
        for label, actual in (("stdout", out), ("stderr", err)):
            p = check_output(label, expected[label], actual)
            if p:
                problems.append(p)
        for fname, text, s in after:
            target = os.path.join(work, fname)
            if text.strip() == "missing":
                if os.path.exists(target):
                    problems.append(f"file {fname}: should not exist")
                continue
            if not os.path.exists(target):
                problems.append(f"file {fname}: missing")
                continue
            with open(target, encoding="latin-1", newline="") as f:
                p = check_output(f"file {fname}", (s, text), f.read())
            if p:
                problems.append(p)
        leftovers = [f for f in os.listdir(work) if re.fullmatch(r"wk\w{6}", f)]
        if leftovers:
            problems.append(f"temporary scripts left behind: {leftovers}")
    if problems:
        print(f"{path} :: {name}\ncommand: {shlex.join(args)}")
        print("\n".join(problems))
        return 1
    return 0


def limit_writes():
    import resource
    import signal
    # Writes past the limit then fail with EFBIG instead of killing the process.
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (0, 0))


def run_on_tty(cmd, work, env):
    import pty
    pid, master = pty.fork()
    if pid == 0:
        os.chdir(work)
        # Keep standard output and error apart from the terminal so they can be checked.
        out = os.open("stdout.txt", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        err = os.open("stderr.txt", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        os.dup2(out, 1)
        os.dup2(err, 2)
        os.execve(cmd[0], cmd, env)
    while True:
        try:
            if not os.read(master, 1024):
                break
        except OSError:
            break
    _, st = os.waitpid(pid, 0)
    with open(os.path.join(work, "stdout.txt"), encoding="latin-1", newline="") as f:
        out = f.read()
    with open(os.path.join(work, "stderr.txt"), encoding="latin-1", newline="") as f:
        err = f.read()
    os.remove(os.path.join(work, "stdout.txt"))
    os.remove(os.path.join(work, "stderr.txt"))
    return out, err, os.waitstatus_to_exitcode(st)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    sys.exit(run(*sys.argv[1:]))
