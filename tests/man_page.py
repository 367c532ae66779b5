"""The manual page: groff reads it without a warning, and every switch that the usage
text of `wick -v` names has its own entry under OPTIONS (a switch added to the usage but
not to the manual fails here).

usage: man_page.py WICK MANUAL
"""
import re
import subprocess
import sys


def usage_switches(wick):
    out = subprocess.run([wick, "-v"], capture_output=True, text=True, timeout=30).stdout
    letters = set()
    for group in re.findall(r"Usage: \S+ \[-([A-Za-z]+)\]", out):  # [-acdnpsSvw]
        letters.update(group)
    letters.update(re.findall(r"^\s+-([A-Za-z0-9])", out, re.M))  # "  -a  autosplit ..."
    letters.update(re.findall(r"\[-([A-Za-z])\[?[a-z\"]", out))  # [-i[extension]], [-e "..."]
    return letters


def manual_entries(text):
    options = text.split(".SH OPTIONS", 1)[1].split("\n.SH ", 1)[0]
    # an entry is a .TP followed by a line that starts with the switch
    return set(re.findall(r"^\.TP\n\.B[RI]? \\-([A-Za-z0-9])", options, re.M))


def main():
    wick, manual = sys.argv[1], sys.argv[2]
    failures = []
    run = subprocess.run(["groff", "-man", "-ww", "-z", manual], capture_output=True, text=True)
    if run.returncode != 0 or run.stderr:
        failures.append("groff: status %d\n%s" % (run.returncode, run.stderr))
    switches = usage_switches(wick)
    if len(switches) < 10:
        failures.append("read only %s from the usage text" % sorted(switches))
    with open(manual) as f:
        entries = manual_entries(f.read())
    missing = sorted(switches - entries)
    if missing:
        failures.append("switches of the usage text without an entry: %s" % " ".join(missing))
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
