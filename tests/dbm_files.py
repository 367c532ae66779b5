#!/usr/bin/env python3
"""dbm files across runs of wick: dbm_files.py WICK CASE.

Cases:
  survival  10^5 pairs of random bytes (zero bytes included, sizes up to the pair limit)
            stored in one run, read back in another, half deleted in a third, the rest
            checked in a fourth; after the first run the files are read here, by a reader
            of the file format of its own, which checks every pair and its page.
  sigkill   a run killed with SIGKILL right after its stores returned loses none of them.
  readonly  files the user may not write bind read-only: reads work, a store stops the
            script with "No write permission to dbm file".
  mode      dbmopen creates both files with owner read and write, whatever the mode.
  format    files written here, with a split, read back by wick key by key and in order.
"""
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile

PAGE = 1024
PAIR_MAX = 1008


def key_hash(key):
    h = 0
    for c in key:
        if c > 127:
            c -= 256
        h = (h * 65599 + c) & 0xFFFFFFFF
    return h


def word(page, i):
    return int.from_bytes(page[2 * i:2 * i + 2], "little", signed=True)


def page_pairs(page):
    pairs, n, boundary = [], word(page, 0), PAGE
    for i in range(1, n, 2):
        k, v = word(page, i), word(page, i + 1)
        assert 0 <= v <= k <= boundary, "bad offsets"
        pairs.append((page[k:boundary], page[v:k]))
        boundary = v
    return pairs


def dir_bit(directory, d):
    return d // 8 < len(directory) and (directory[d // 8] >> (d % 8)) & 1


def page_of(directory, h):
    d = used = 0
    while dir_bit(directory, d):
        d = 2 * d + (2 if (h >> used) & 1 else 1)
        used += 1
    return h & ((1 << used) - 1)


def data_pages(f):
    """(number, bytes) of every page the file holds data for, past holes."""
    size = os.fstat(f.fileno()).st_size
    at = 0
    while at < size:
        try:
            start = os.lseek(f.fileno(), at, os.SEEK_DATA)
            end = os.lseek(f.fileno(), start, os.SEEK_HOLE)
        except OSError:  # nothing but holes left
            return
        first = start // PAGE
        f.seek(first * PAGE)
        chunk = f.read(end - first * PAGE)
        for i in range(0, len(chunk), PAGE):
            yield first + i // PAGE, chunk[i:i + PAGE].ljust(PAGE, b"\0")
        at = max(end, (first + (len(chunk) + PAGE - 1) // PAGE) * PAGE)


def read_files(name):
    """Every pair of the files, checked to sit on the page its hash leads to."""
    with open(name + ".dir", "rb") as f:
        directory = f.read()
    found = {}
    with open(name + ".pag", "rb") as f:
        for n, page in data_pages(f):
            for k, v in page_pairs(page):
                if page_of(directory, key_hash(k)) != n:
                    raise AssertionError(f"key {k!r} on page {n}, its hash leads elsewhere")
                if k in found:
                    raise AssertionError(f"key {k!r} twice")
                found[k] = v
    return found


def run(wick, work, script, *args, expect=0, **kw):
    path = os.path.join(work, "s.wk")
    with open(path, "w", encoding="latin-1") as f:
        f.write(script)
    p = subprocess.run([wick, "s.wk", *args], cwd=work, capture_output=True, **kw)
    if p.returncode != expect:
        raise AssertionError(f"status {p.returncode}, stderr: {p.stderr.decode('latin-1')}")
    return p.stdout.decode("latin-1"), p.stderr


def write_pairs(path, pairs):
    with open(path, "wb") as f:
        for k, v in pairs:
            f.write(b"%d %d\n" % (len(k), len(v)) + k + v)


# Reads the pair file named first into the pair loop of the script's body.
READ_PAIRS = r'''
open(IN, $ARGV[0]) || die "open: $!";
dbmopen(%h, "data", 0644) || die "dbmopen: $!";
$n = 0; $bad = 0;
while (defined($line = <IN>)) {
    ($kl, $vl) = split(' ', $line);
    $k = $v = "";
    read(IN, $k, $kl) == $kl || die "short key";
    read(IN, $v, $vl) == $vl || die "short value" if $vl;
    BODY
    $n++;
}
'''


def random_pairs(rng, count, large=0.02):
    pairs, seen = [], set()
    while len(pairs) < count:
        if rng.random() < large:  # large pairs, up to the limit
            total = rng.randint(900, PAIR_MAX)
            klen = rng.randint(1, 40)
            vlen = total - klen
        else:
            klen, vlen = rng.randint(1, 24), rng.randint(0, 60)
        k = bytearray(rng.randbytes(klen))
        if rng.random() < 0.2:  # a zero byte somewhere
            k[rng.randrange(klen)] = 0
        k = bytes(k)
        if k in seen:
            continue
        seen.add(k)
        pairs.append((k, rng.randbytes(vlen)))
    return pairs


def case_survival(wick, work):
    rng = random.Random(14)
    pairs = random_pairs(rng, 100000)
    write_pairs(os.path.join(work, "pairs"), pairs)
    out, err = run(wick, work, READ_PAIRS.replace("BODY", "$h{$k} = $v;") + 'print "$n stored\\n";',
                   "pairs")
    assert out == "100000 stored\n", out
    # With pairs near the limit a store now and then needs more than ten splits: it fails
    # with the message and a warning naming the pair's line, and stores nothing.
    failed = [int(n) for n in re.findall(
        rb"sdbm: cannot insert after SPLTMAX attempts\.\n"
        rb"dbm store returned -1, errno 28, key .*? at s\.wk line \d+, <IN> line (\d+)\.\n",
        err, re.S)]
    assert err.count(b"dbm store") == len(failed) < 100, err[:2000]
    stored = [p for i, p in enumerate(pairs) if i + 1 not in failed]
    assert read_files(os.path.join(work, "data")) == dict(stored), "the files hold other pairs"
    write_pairs(os.path.join(work, "pairs"), stored)
    count = len(stored)

    check = READ_PAIRS.replace("BODY", "$bad++ unless defined($h{$k}) && $h{$k} eq $v;")
    out, _ = run(wick, work, check + '@k = keys %h; print "$n read, $bad bad, ", scalar(@k), " keys\\n";',
                 "pairs")
    assert out == f"{count} read, 0 bad, {count} keys\n", out

    delete = READ_PAIRS.replace("BODY", "delete $h{$k} if $n % 2;")
    run(wick, work, delete, "pairs")
    rest = READ_PAIRS.replace(
        "BODY", "if ($n % 2) { $bad++ if defined($h{$k}); } else { $bad++ unless $h{$k} eq $v; }")
    out, _ = run(wick, work, rest + '@k = keys %h; print "$bad bad, ", scalar(@k), " keys\\n";', "pairs")
    assert out == f"0 bad, {(count + 1) // 2} keys\n", out
    assert read_files(os.path.join(work, "data")) == dict(stored[0::2])


def case_sigkill(wick, work):
    rng = random.Random(9)
    pairs = random_pairs(rng, 3000, large=0)  # all of them fit
    write_pairs(os.path.join(work, "pairs"), pairs)
    script = READ_PAIRS.replace("BODY", "$h{$k} = $v;") + '$| = 1; print "stored\\n"; $x = <STDIN>;'
    with open(os.path.join(work, "s.wk"), "w", encoding="latin-1") as f:
        f.write(script)
    p = subprocess.Popen([wick, "s.wk", "pairs"], cwd=work, stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE)
    line = p.stdout.readline()
    p.send_signal(signal.SIGKILL)
    p.wait()
    p.stdin.close()
    p.stdout.close()
    assert line == b"stored\n", line
    assert p.returncode == -signal.SIGKILL
    assert read_files(os.path.join(work, "data")) == dict(pairs)
    check = READ_PAIRS.replace("BODY", "$bad++ unless $h{$k} eq $v;")
    out, _ = run(wick, work, check + 'print "$n read, $bad bad\\n";', "pairs")
    assert out == "3000 read, 0 bad\n", out


def as_other_user():
    """Runs a child without root's right to write any file, when the tests run as root."""
    if os.geteuid() != 0:
        return {}
    def drop():
        os.setgid(65534)
        os.setuid(65534)
    return {"preexec_fn": drop}


def case_readonly(wick, work):
    os.chmod(work, 0o755)
    run(wick, work, 'dbmopen(%h, "data", 0644) || die; $h{"k"} = "v"; $h{"x"} = "y";')
    for f in ("data.pag", "data.dir"):
        os.chmod(os.path.join(work, f), 0o444)
    script = ('print dbmopen(%h, "data", 0644), "\\n"; print "$h{k} $h{x}\\n"; '
              '@k = keys %h; print "@k\\n";\n$h{"k"} = "new";\nprint "not reached\\n";\n')
    other = as_other_user()
    if other:  # the other user may not reach the build tree: it runs a copy of its own
        shutil.copy2(wick, os.path.join(work, "wick"))
        wick = os.path.join(work, "wick")
    out, err = run(wick, work, script, expect=1, **other)
    err = err.decode("latin-1")
    assert out == "1\nv y\nk x\n", out
    assert err == "No write permission to dbm file at s.wk line 2.\n", err
    assert read_files(os.path.join(work, "data")) == {b"k": b"v", b"x": b"y"}


def case_mode(wick, work):
    for name, mode in (("a", "0644"), ("b", "0"), ("c", "0777")):
        run(wick, work, f'dbmopen(%h, "{name}", {mode}) || die "$!"; $h{{"k"}} = 1;',
            preexec_fn=lambda: os.umask(0o022))
        for suffix in (".pag", ".dir"):
            got = os.stat(os.path.join(work, name + suffix)).st_mode & 0o777
            assert got == 0o600, f"{name}{suffix} has mode {got:o}"


def case_format(wick, work):
    # Two pages after one split: keys with an even hash on page 0, odd on page 1.
    keys = [b"k%d" % i for i in range(12)] + [b"\x80\xff", b"z\0z"]
    pages = [[], []]
    for k in keys:
        pages[key_hash(k) & 1].append((k, b"v" + k))
    assert pages[0] and pages[1]
    pag = b""
    for pairs in pages:
        words, data, at = [], b"", PAGE
        for k, v in pairs:
            at -= len(k)
            words.append(at)
            at -= len(v)
            words.append(at)
            data = v + k + data
        head = b"".join(w.to_bytes(2, "little") for w in [len(words)] + words)
        pag += head + b"\0" * (PAGE - len(head) - len(data)) + data
    with open(os.path.join(work, "data.pag"), "wb") as f:
        f.write(pag)
    with open(os.path.join(work, "data.dir"), "wb") as f:
        f.write(b"\x01" + b"\0" * 4095)
    expected = [k for pairs in pages for k, _ in pairs]
    with open(os.path.join(work, "keys"), "wb") as f:
        for k in keys:
            f.write(b"%d\n" % len(k) + k)
    script = r'''
dbmopen(%h, "data", undef) || die "$!";
open(K, "keys") || die;
while (defined($l = <K>)) { read(K, $k, $l + 0); $bad++ unless $h{$k} eq "v$k"; }
print $bad + 0, " bad\n";
while (($k, $v) = each %h) { $k =~ s/([^a-z0-9])/"<" . ord($1) . ">"/ge; print "$k\n"; }
'''
    out, _ = run(wick, work, script)
    shown = [k.replace(b"\x80", b"<128>").replace(b"\xff", b"<255>").replace(b"\0", b"<0>")
             for k in expected]
    assert out == "0 bad\n" + "".join(k.decode() + "\n" for k in shown), out


def main():
    wick, case = sys.argv[1], sys.argv[2]
    wick = os.path.abspath(wick)
    work = tempfile.mkdtemp(prefix="wick-dbm-")
    try:
        globals()["case_" + case](wick, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{case}: ok")


if __name__ == "__main__":
    main()
