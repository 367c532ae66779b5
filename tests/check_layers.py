#!/usr/bin/env python3
"""Checks every #include "..." of src/ and tools/ against the layer table src/layers.txt.

A file may include headers of its own layer and of the layers listed before it; a
call-back header of a higher layer only from the source files (never the headers) the
table names for it. Also fails when a file of src/ or tools/ belongs to no layer, when an
include names no file, or when the table is malformed. Prints every offending arrow.

Usage: check_layers.py [ROOT]   (ROOT: the source tree, by default this file's parent's
parent)
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = ('.cpp', '.y')
HEADER_SUFFIXES = ('.h', '.def')


def read_table(path):
    """Returns (layers, callbacks, errors): layers a list of (name, [paths]) in order,
    callbacks a dict header -> (list of allowed includers, reason); a `files` group named
    in a callback's FROM stands for its files."""
    layers, callbacks, groups, errors = [], {}, {}, []
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            text, _, why = line.partition('#')
            words = text.split()
            if not words:
                continue
            if words[0] == 'layer' and len(words) >= 3:
                layers.append((words[1], words[2:]))
            elif words[0] == 'files' and len(words) >= 3:
                groups[words[1]] = words[2:]
            elif words[0] == 'callback' and len(words) >= 3:
                if not why.strip():
                    errors.append(f'{path}:{number}: a call-back needs a reason after #')
                from_list = []
                for w in words[2:]:
                    from_list += groups.get(w, [w])
                callbacks[words[1]] = (from_list, why.strip())
            else:
                errors.append(f'{path}:{number}: not a layer or callback line')
    return layers, callbacks, errors


def layer_of(rel, layers):
    """The index of the layer holding the file rel (a path from the root), or None."""
    for index, (_, paths) in enumerate(layers):
        for p in paths:
            if (p.endswith('/') and rel.startswith(p)) or rel == p:
                return index
    return None


def allowed_by(includer, from_list, layers):
    for item in from_list:
        if item.startswith('src/') or item.startswith('tools/'):
            if includer == item:
                return True
        else:
            names = [name for name, _ in layers]
            if item in names and layer_of(includer, layers) == names.index(item):
                return True
    return False


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(
        os.path.abspath(__file__)))
    table = os.path.join(root, 'src', 'layers.txt')
    layers, callbacks, errors = read_table(table)
    names = [name for name, _ in layers]
    for header, (from_list, _) in callbacks.items():
        for item in from_list:
            if not (item.startswith('src/') or item.startswith('tools/') or item in names):
                errors.append(f'{table}: call-back {header}: no layer or file {item}')
    files = []
    for top in ('src', 'tools'):
        for folder, _, entries in os.walk(os.path.join(root, top)):
            for entry in entries:
                if entry.endswith(SOURCE_SUFFIXES + HEADER_SUFFIXES):
                    files.append(os.path.relpath(os.path.join(folder, entry), root))
    arrows = 0
    for rel in sorted(files):
        own = layer_of(rel, layers)
        if own is None:
            errors.append(f'{rel}: in no layer of src/layers.txt')
            continue
        is_header = rel.endswith(HEADER_SUFFIXES)
        with open(os.path.join(root, rel), encoding='utf-8', errors='replace') as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                arrows += 1
                name = m.group(1)
                target = 'src/' + name
                if not os.path.exists(os.path.join(root, target)):
                    errors.append(f'{rel}:{number}: includes "{name}", which is no file of src/')
                    continue
                other = layer_of(target, layers)
                if other is None:
                    errors.append(f'{rel}:{number}: "{name}" is in no layer')
                    continue
                if other <= own:
                    continue
                if name in callbacks and not is_header and allowed_by(rel, callbacks[name][0], layers):
                    continue
                why = ('a call-back header is included only by source files'
                       if name in callbacks and is_header else 'upward include')
                errors.append(f'{rel}:{number}: {names[own]} -> {names[other]} '
                              f'("{name}"): {why} the table does not allow')
    for e in errors:
        print(e)
    if errors:
        print(f'check_layers: {len(errors)} problem(s) in {arrows} includes')
        return 1
    print(f'check_layers: {arrows} includes of {len(files)} files follow src/layers.txt')
    return 0


if __name__ == '__main__':
    sys.exit(main())
