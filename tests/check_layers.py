#!/usr/bin/env python3
"""Fails when a source includes a folder of a higher or sibling layer.

Usage: check_layers.py LAYERS ROOT...
LAYERS is the layer order, lowest first, separated by ';'; siblings of one rank are joined by '|'.
Each ROOT holds one sub-folder per layer (src, tests, bench). A file in folder F may include "G/..." only when
G is F or a layer of a lower rank; names that are not layers (test_support, gtest) are not judged.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([A-Za-z0-9_]+)/')


def layer_ranks(order):
    ranks = {}
    for rank, group in enumerate(order.split(';')):
        for layer in group.split('|'):
            ranks[layer] = rank
    return ranks


def offences(path, folder, ranks):
    own = ranks[folder]
    text = path.read_text(encoding='utf-8', errors='replace')
    for number, line in enumerate(text.splitlines(), start=1):
        match = INCLUDE.match(line)
        if not match:
            continue
        target = match.group(1)
        if target == folder or target not in ranks:
            continue
        if ranks[target] >= own:
            kind = 'a sibling' if ranks[target] == own else 'a higher'
            yield f'{path}:{number}: {folder} includes {kind} layer: {line.strip()}'


def main(argv):
    ranks = layer_ranks(argv[1])
    found = []
    for root in map(pathlib.Path, argv[2:]):
        for folder in ranks:
            base = root / folder
            if not base.is_dir():
                continue
            for path in sorted(base.rglob('*')):
                if path.suffix in ('.h', '.cpp', '.in') and path.is_file():
                    found.extend(offences(path, folder, ranks))
    for line in found:
        print(line)
    if found:
        print(f'{len(found)} include(s) break the layer order {argv[1]}')
        return 1
    print('every include follows the layer order')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
