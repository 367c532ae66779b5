#!/usr/bin/env python3
"""Runs the palmtop sample from its key script and compares every picture it writes
with the stored reference pictures, dot for dot: pal_sample.py WICK SAMPLES_DIR.

The sample is docs/samples/palmtop.wk with palmtop.keys; the references are
palmtop-1.png, palmtop-2.png, ... beside it. Both sides are decoded (a small PNG reader
for the grey and palette pictures of up to 8 bits a pixel), so any encoder may write
them. --update writes the references from the run instead.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib


def read_png(path):
    """(width, height, rows of grey levels 0..255) of a non-interlaced PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [sum(body[i:i + 3]) // 3 for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if interlace or depth > 8 or colour not in (0, 3):
        raise ValueError(f"{path}: picture kind not read here")
    raw = zlib.decompress(idat)
    stride = (width * depth + 7) // 8
    bpp = max(1, depth // 8)
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        values = []
        for x in range(width):
            bit = x * depth
            v = (line[bit // 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1)
            values.append(palette[v] if colour == 3 else v * 255 // ((1 << depth) - 1))
        rows.append(values)
    return width, height, rows


def check_exit_pictures(wick, work):
    """A script that draws leaves its picture at exit, scaled when asked; one that never
    touches the screen leaves none."""
    for scale, script in (("1", "&pal'PlotDot(1, 2);"), ("2", "&pal'PlotDot(1, 2); die 'x';"),
                          ("1", "print 1;")):
        path = os.path.join(work, "exit.png")
        if os.path.exists(path):
            os.remove(path)
        env = dict(os.environ, WICK_PAL_SCREEN=path, WICK_PAL_SCALE=scale)
        env.pop("WICK_PAL_KEYS", None)
        subprocess.run([wick, "-e", script], env=env, stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=60)
        if "PlotDot" not in script:
            if os.path.exists(path):
                sys.exit("a script without palmtop calls wrote a picture")
            continue
        width, height, rows = read_png(path)
        k = int(scale)
        if (width, height) != (640 * k, 200 * k):
            sys.exit(f"the exit picture is {width}x{height} at scale {scale}")
        black = [(x, y) for y in range(height) for x in range(width) if rows[y][x] == 0]
        want = [(x, y) for y in range(2 * k, 3 * k) for x in range(k, 2 * k)]
        if black != want:
            sys.exit(f"the exit picture at scale {scale} has black dots {black[:5]}")


def main():
    wick, samples = sys.argv[1], sys.argv[2]
    update = "--update" in sys.argv
    work = tempfile.mkdtemp()
    try:
        env = dict(os.environ)
        env.pop("WICK_PAL_SCALE", None)
        env["WICK_PAL_KEYS"] = os.path.join(samples, "palmtop.keys")
        env["WICK_PAL_SCREEN"] = os.path.join(work, "shot%d.png")
        run = subprocess.run([wick, os.path.join(samples, "palmtop.wk")], env=env,
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        if run.returncode != 0 or run.stderr:
            sys.exit(f"the sample failed ({run.returncode}): {run.stderr.decode()}")
        shots = sorted(f for f in os.listdir(work) if f.startswith("shot"))
        references = sorted(f for f in os.listdir(samples)
                            if f.startswith("palmtop-") and f.endswith(".png"))
        if update:
            for f in references:
                os.remove(os.path.join(samples, f))
            for i in range(len(shots)):
                shutil.copy(os.path.join(work, f"shot{i + 1}.png"),
                            os.path.join(samples, f"palmtop-{i + 1}.png"))
            print(f"wrote {len(shots)} reference pictures")
            return
        if len(shots) != len(references):
            sys.exit(f"the sample wrote {len(shots)} pictures, {len(references)} are stored")
        bad = 0
        for i in range(len(shots)):
            got = read_png(os.path.join(work, f"shot{i + 1}.png"))
            want = read_png(os.path.join(samples, f"palmtop-{i + 1}.png"))
            if got[:2] != want[:2]:
                sys.exit(f"picture {i + 1} is {got[0]}x{got[1]}, the reference {want[0]}x{want[1]}")
            diff = [(x, y) for y in range(got[1]) for x in range(got[0])
                    if got[2][y][x] != want[2][y][x]]
            if diff:
                bad += 1
                print(f"picture {i + 1}: {len(diff)} dots differ, the first at {diff[0]}")
        if bad:
            sys.exit(1)
        check_exit_pictures(wick, work)
        print(f"{len(shots)} pictures match the references; the exit pictures are right")
    finally:
        shutil.rmtree(work)


main()
