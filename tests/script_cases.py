#!/usr/bin/env python3
"""The .t format of the script tests, read in this one place by the case runner, the CTest
registration and the fuzz drivers' corpus. A malformed file is an error here, so it stops
the registration instead of losing cases quietly.

A .t file holds cases. Each case starts with "=== name" (names are unique in a file) and
has sections, each starting with a line "--- section [modifiers]":

  script      the script text, written to the file "script.wk" in the case's
              directory; when there is no "args" section the command line is
              the script's name
  args        the command line after the program name, split like a shell
              would (quotes, no expansion); {script} stands for "script.wk"
  stdin       text given on standard input (default: empty, not a terminal)
  file NAME   a fixture file created in the case's directory before the run
  env         NAME=VALUE lines added to the environment (NAME= removes NAME); {wick}
              in a value stands for the interpreter under test
  stdout      expected standard output
  stderr      expected standard error (default: must be empty)
  status      expected exit status (default 0)
  after NAME  expected content of a file after the run ("missing": must not exist)
  tty         run with standard input on a pseudo-terminal
  nowrite     run with a file-size limit of 0 bytes, so every write to a file fails

Modifiers: "re" makes stdout/stderr a regular expression matched against the
whole output (re.fullmatch, DOTALL); "nonl" drops the newline after the last
line of a section, for outputs that do not end with one.
Lines starting with "#" before the first section are comments. Blank lines at
the end of a case's last section separate cases and are not part of it (end a
case with another section, such as "status", when output ends in blank lines).

Used as a program, `script_cases.py cmake DIR OUT RUNNER` writes to OUT the CTest
registration of every case of every .t file below DIR: one test "script/GROUP/CASE" each,
GROUP being the file's path below DIR without ".t".
"""
import os
import sys

# Section kinds and whether each takes a word after it (a file name).
SECTIONS = {"script": False, "args": False, "stdin": False, "file": True, "env": False,
            "stdout": False, "stderr": False, "status": False, "after": True,
            "tty": False, "nowrite": False}
MODIFIERS = {"re", "nonl"}


class FormatError(Exception):
    pass


class Section:
    def __init__(self, kind, words):
        self.kind = kind
        self.words = words
        self.lines = []

    def text(self):
        text = "".join(self.lines)
        if "nonl" in self.words and text.endswith("\n"):
            text = text[:-1]
        return text


class Case:
    def __init__(self, name, line):
        self.name = name
        self.line = line
        self.sections = []


def parse(path):
    """The cases of one .t file, in the order they are written. The text is read as
    latin-1, so every byte comes through as the character of the same code."""
    cases = []
    names = set()
    current = None
    section = None
    with open(path, encoding="latin-1", newline="") as f:
        for number, line in enumerate(f, 1):
            where = f"{path}:{number}"
            if line.startswith("=== "):
                drop_trailing_blank_lines(section)
                current = Case(line[4:].strip(), number)
                if not current.name:
                    raise FormatError(f"{where}: a case without a name")
                if current.name in names:
                    raise FormatError(f"{where}: a second case named {current.name!r}")
                names.add(current.name)
                cases.append(current)
                section = None
                continue
            if current is None:
                if line.startswith("--- "):
                    raise FormatError(f"{where}: a section before the first case")
                continue
            if line.startswith("--- "):
                words = line[4:].split()
                if not words or words[0] not in SECTIONS:
                    raise FormatError(f"{where}: unknown section {line.strip()!r}")
                kind, rest = words[0], words[1:]
                named = SECTIONS[kind]
                if named and (not rest or rest[0] in MODIFIERS):
                    raise FormatError(f"{where}: section {kind!r} needs a file name")
                if any(w not in MODIFIERS for w in rest[1 if named else 0:]):
                    raise FormatError(f"{where}: unknown modifier in {line.strip()!r}")
                section = Section(kind, rest)
                current.sections.append(section)
                continue
            if section is None:
                if line.startswith("#") or not line.strip():
                    continue
                raise FormatError(f"{where}: text outside a section: {line!r}")
            section.lines.append(line)
    drop_trailing_blank_lines(section)
    return cases


def drop_trailing_blank_lines(section):
    # Blank lines at the end of a case separate it from the next one.
    while section and section.lines and section.lines[-1] in ("\n", "\r\n"):
        section.lines.pop()


def find(path, name):
    for case in parse(path):
        if case.name == name:
            return case
    raise FormatError(f"{path}: no case {name!r}")


def test_files(directory):
    """Every .t file below directory, ordered by its folder, then by its name."""
    found = []
    for root, _, files in os.walk(directory):
        found.extend((root, name) for name in files if name.endswith(".t"))
    return [os.path.join(root, name) for root, name in sorted(found)]


def scripts(directory):
    """The text of every non-empty script section below directory, as bytes ending in one
    newline, in a fixed order: the corpus the fuzz drivers mutate."""
    found = []
    for path in test_files(directory):
        for case in parse(path):
            for section in case.sections:
                if section.kind == "script":
                    text = "".join(section.lines).rstrip("\n")
                    if text.strip():
                        found.append(text.encode("latin-1") + b"\n")
    return found


def bracket(text):
    # A CMake bracket argument holds any text that does not contain its own closing.
    level = "="
    while f"]{level}]" in text:
        level += "="
    return f"[{level}[{text}]{level}]"


def write_cmake(directory, out, runner):
    lines = []
    for path in test_files(directory):
        group = os.path.relpath(path, directory)[:-2].replace(os.sep, "/")
        for case in parse(path):
            test = bracket(f"script/{group}/{case.name}")
            lines.append(f"add_test(NAME {test} COMMAND ${{Python3_EXECUTABLE}} "
                         f"{bracket(runner)} $<TARGET_FILE:wick> {bracket(path)} "
                         f"{bracket(case.name)})\n")
            lines.append(f"set_tests_properties({test} PROPERTIES TIMEOUT 60)\n")
    with open(out, "w", encoding="latin-1") as f:
        f.writelines(lines)


if __name__ == "__main__":
    if len(sys.argv) != 5 or sys.argv[1] != "cmake":
        raise SystemExit(__doc__)
    try:
        write_cmake(sys.argv[2], sys.argv[3], sys.argv[4])
    except FormatError as e:
        raise SystemExit(str(e))
