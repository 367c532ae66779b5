"""Installation: `cmake --install` of a build folder below a temporary DESTDIR puts the
interpreter, its helper programs, every library file and the manual page in place; the
installed interpreter names the prefix's library folder in @INC (not the source tree's),
loads the installed library (under -d, the debugger), and the uninstall script removes
exactly what was installed.

usage: install_test.py BUILD_DIR SOURCE_DIR
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile


def cache_value(build, name):
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            m = re.match(r"%s:[A-Z]+=(.*)$" % re.escape(name), line)
            if m:
                return m.group(1)
    return None


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=120, **kw)


def main():
    build, source = sys.argv[1], sys.argv[2]
    failures = []
    prefix = cache_value(build, "CMAKE_INSTALL_PREFIX")
    library = cache_value(build, "WICK_LIBRARY_DIR") or prefix + "/lib/wick"
    root = tempfile.mkdtemp(prefix="wick-install-")
    try:
        env = dict(os.environ, DESTDIR=root)
        done = run(["cmake", "--install", build], env=env)
        if done.returncode != 0:
            print("install failed:\n" + done.stdout + done.stderr)
            sys.exit(1)
        staged = lambda path: root + path
        expected = [prefix + "/bin/wick", prefix + "/share/man/man1/wick.1"]
        for tool in glob.glob(os.path.join(source, "tools", "*.cpp")):
            expected.append(prefix + "/bin/" + os.path.splitext(os.path.basename(tool))[0])
        for lib in glob.glob(os.path.join(source, "lib", "*.wk")):
            expected.append(library + "/" + os.path.basename(lib))
        for path in expected:
            if not os.path.isfile(staged(path)):
                failures.append("not installed: " + path)
        with open(os.path.join(build, "install_manifest.txt")) as f:
            listed = [line.strip() for line in f if line.strip()]
        if sorted(listed) != sorted(expected):
            failures.append("manifest %s differs from %s" % (sorted(listed), sorted(expected)))

        wick = staged(prefix + "/bin/wick")
        inc = run([wick, "-e", 'print join("|", @INC), "\\n";'], cwd=root)
        if inc.stdout != library + "|.\n":
            failures.append("installed @INC is %r, expected %r" % (inc.stdout, library + "|.\n"))
        with open(staged(prefix + "/share/man/man1/wick.1")) as f:
            if library not in f.read():
                failures.append("the installed manual does not name " + library)

        if os.path.isfile(os.path.join(source, "lib", "wickdb.wk")):
            lib_env = dict(os.environ, WICKLIB=staged(library))
            lib_env.pop("WICKDB", None)
            # the staged library folder is the only one that holds the debugger
            debugged = run([wick, "-d", "-e", 'print "ran\\n";'], env=lib_env, input="c\n",
                           cwd=root)
            if "wick debugger" not in debugged.stdout or "ran\n" not in debugged.stdout:
                failures.append("-d with the installed library: %r %r" % (debugged.stdout, debugged.stderr))

        copy = os.path.join(root, "manifest.txt")
        shutil.copy(os.path.join(build, "install_manifest.txt"), copy)
        gone = run(["cmake", "-DMANIFEST=" + copy, "-DLIBRARY_DIR=" + library, "-P",
                    os.path.join(source, "cmake", "uninstall.cmake")], env=env)
        if gone.returncode != 0:
            failures.append("uninstall failed: " + gone.stdout + gone.stderr)
        left = [p for p in expected if os.path.lexists(staged(p))]
        if left:
            failures.append("left after uninstall: %s" % left)
        if glob.glob(os.path.join(source, "lib", "*.wk")) and os.path.isdir(staged(library)):
            failures.append("the library folder is left after uninstall")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
