"""A second reading of how write fills a format, for the differential test of formats
(fuzz_format_model.py): picture lines cut into pieces, then text and numeric fields filled
with ^ fields taking words off their variables, ~ and ~~ lines, ... and the trimming of
line ends. @* fields and records past the size limit are not modelled.
"""


def parse_picture(line):
    """The pieces of one picture line: literal text, then a field or the line's end."""
    chars = list(line)
    n = len(chars)
    i = 0
    flags = 0
    pieces = []
    while True:
        start = i
        while i < n and chars[i] not in "@^":
            if chars[i] == "~":
                chars[i] = " "
                flags |= 2
                if i + 1 < n and chars[i + 1] == "~":
                    chars[i + 1] = " "
                    flags |= 8
            i += 1
        lit = "".join(chars[start:i])
        if i >= n:
            pieces.append({"kind": 0, "lit": lit + "\n", "flags": flags})
            return pieces
        fstart = i
        p = {"lit": lit, "chop": chars[i] == "^", "ellipsis": False, "point": False,
             "decimals": 0, "flags": 0}
        i += 1
        c = chars[i] if i < n else ""
        if c and c in "<>|":
            p["kind"] = {"<": 1, ">": 2, "|": 3}[c]
            while i < n and chars[i] == c:
                i += 1
        elif c == "#" or (c == "." and not (i + 1 < n and chars[i + 1] == ".")):
            p["kind"] = 5
            while i < n and chars[i] == "#":
                i += 1
            if i < n and chars[i] == ".":
                p["point"] = True
                i += 1
                while i < n and chars[i] == "#":
                    i += 1
                    p["decimals"] += 1
        else:
            p["kind"] = 1
        if p["chop"] and i < n and chars[i] == ".":
            p["ellipsis"] = True
            while i < n and chars[i] == ".":
                i += 1
        p["width"] = i - fstart
        pieces.append(p)


def fill(pieces, values, breaks):
    """The record and its line count for the pieces of a format. values["names"] maps each
    field piece's index to a variable name, values["vars"] the names to their values (None:
    undefined), which ^ fields shorten; breaks is $:. (None, None) past the size limit."""
    buf = []
    lines = 0
    blank = True
    line_start = 0
    idx = 0
    vars_ = values["vars"]
    names = values["names"]
    while idx < len(pieces):
        f = pieces[idx]
        nxt = idx + 1
        for ch in f["lit"]:
            if ch != "\n":
                buf.append(ch)
                continue
            if blank and (f["flags"] & 10):
                while buf and buf[-1] != "\n":
                    buf.pop()
            else:
                while buf and buf[-1] in " \t":
                    buf.pop()
            if f["flags"] & 2:
                if blank or not buf or buf[-1] == "\n":
                    lines -= 1
                    line_start = idx + 1
                    break
                if f["flags"] & 8:
                    nxt = line_start
                    blank = True
                    buf.append("\n")
                    continue
            line_start = idx + 1
            blank = True
            buf.append("\n")
        kind = f["kind"]
        if kind == 0:
            lines += 1
        elif kind == 5:
            name = names[idx]
            v = vars_[name]
            if f["chop"] and v is None:
                buf.extend(" " * f["width"])
            else:
                x = float(v) if v is not None else 0.0
                if f["point"]:
                    t = "%#*.*f" % (f["width"], f["decimals"], x)
                else:
                    t = "%*.0f" % (f["width"], x)
                buf.extend(t[:f["width"]])
                blank = False
        else:
            name = names[idx]
            s = list(vars_[name] or "")
            width = f["width"]
            start = len(buf)
            p = 0
            chophere = None
            while width > 0 and p < len(s) and s[p] != "\n":
                c = s[p]
                if c == "\t":
                    c = " "
                    s[p] = " "
                if c != " ":
                    blank = False
                buf.append(c)
                width -= 1
                p += 1
                if c in breaks:
                    chophere = p
                if f["chop"] and p < len(s) and s[p] == "\n":
                    s[p] = " "
            if width > 0 or p >= len(s) or (chophere is not None and s[p] in breaks):
                chophere = p
            if f["chop"]:
                if chophere is None:
                    chophere = p
                back = p - chophere
                if back:
                    del buf[len(buf) - back:]
                width += back
                rest = len(s) - chophere
                if f["ellipsis"] and kind == 1 and rest and not (rest == 1 and s[chophere] == "\n"):
                    while width < 3 and len(buf) > start:
                        buf.pop()
                        width += 1
                    while len(buf) > start and buf[-1] == " ":
                        buf.pop()
                        width += 1
                    dots = min(width, 3)
                    buf.extend("." * dots)
                    width -= dots
                while chophere < len(s) and s[chophere] in breaks and s[chophere] in " \t\n\r\f":
                    chophere += 1
                vars_[name] = "".join(s[chophere:])
            ends = idx + 1 < len(pieces) and pieces[idx + 1]["lit"].startswith("\n")
            if kind == 1:
                if not ends:
                    buf.extend(" " * width)
            else:
                before = width if kind == 2 else width - width // 2
                after = 0 if kind == 2 else width // 2
                text = buf[start:]
                del buf[start:]
                buf.extend(" " * before)
                buf.extend(text)
                if not ends:
                    buf.extend(" " * after)
        idx = nxt
        if len(buf) > 60000:
            return None, None  # the size limit: not modelled
    return "".join(buf), lines
