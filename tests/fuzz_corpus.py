"""The script sections of the script tests (tests/scripts/**/*.t), the corpus the fuzz
drivers mutate."""
import os


def read_scripts(directory):
    """Every non-empty script section of the .t files below directory, in a fixed order."""
    scripts = []
    for root, _, files in sorted(os.walk(directory)):
        for name in sorted(files):
            if not name.endswith(".t"):
                continue
            with open(os.path.join(root, name), "rb") as f:
                lines = f.read().split(b"\n")
            current = None
            for line in lines:
                if line.startswith(b"=== ") or line.startswith(b"--- "):
                    if current is not None:
                        scripts.append(b"\n".join(current).rstrip(b"\n") + b"\n")
                    current = [] if line.split()[1:2] == [b"script"] else None
                elif current is not None:
                    current.append(line)
            if current is not None:
                scripts.append(b"\n".join(current).rstrip(b"\n") + b"\n")
    return [s for s in scripts if s.strip()]
