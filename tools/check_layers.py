#!/usr/bin/env python3
"""Checks that includes between folders point down the layers.

The layers of engine/ and game/ are data: tools/layers/<top>.txt lists one layer per
line, lowest first; folders on one line are peers. A file may include its own folder
and any folder of a lower layer; an include of a higher layer or of a peer fails, and
so does a folder the table does not name (a new folder must be given its place). The
engine includes nothing of the game, and the game no library the engine wraps.

    tools/check_layers.py [ROOT]     exit 0 when sound, 1 with one line per fault
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
SOURCES = ('.hpp', '.cpp', '.h')
# What only the engine may talk to.
ENGINE_ONLY = re.compile(r'^(SDL2?/|SDL[_.]|box2d/)')


def read_layers(path):
    layers = {}
    with open(path, encoding='utf-8') as f:
        for n, line in enumerate(f):
            line = line.split('#', 1)[0].split()
            for folder in line:
                if folder in layers:
                    raise SystemExit(f'{path}: "{folder}" is listed twice')
                layers[folder] = n
    return layers


def folder_of(rel, layers):
    """The longest listed folder holding `rel` (a path under the top folder)."""
    parts = rel.split('/')[:-1]
    for i in range(len(parts), 0, -1):
        key = '/'.join(parts[:i])
        if key in layers:
            return key
    return '.' if not parts else None


def check(root):
    faults = []
    checked = 0
    tables = {}
    for top in ('engine', 'game'):
        table = os.path.join(root, 'tools', 'layers', top + '.txt')
        if os.path.isdir(os.path.join(root, top)):
            if not os.path.exists(table):
                faults.append(f'{table}: missing: {top}/ has no layer table')
                continue
            tables[top] = read_layers(table)
    for top, layers in tables.items():
        base = os.path.join(root, top)
        for dirpath, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, base).replace(os.sep, '/')
                own = folder_of(rel, layers)
                where = f'{top}/{rel}'
                if own is None or own not in layers:
                    faults.append(f'{where}: folder "{os.path.dirname(rel)}" has no place in '
                                  f'tools/layers/{top}.txt')
                    continue
                with open(path, encoding='utf-8', errors='replace') as f:
                    text = f.read()
                for m in INCLUDE.finditer(text):
                    kind, inc = m.group(1), m.group(2)
                    line = text.count('\n', 0, m.start()) + 1
                    at = f'{where}:{line}'
                    checked += 1
                    if top == 'game' and kind == '<' and ENGINE_ONLY.match(inc):
                        faults.append(f'{at}: includes <{inc}>; the game talks to the engine only')
                        continue
                    if kind != '"':
                        continue
                    target_top, _, target_rel = inc.partition('/')
                    if top == 'engine' and target_top == 'game':
                        faults.append(f'{at}: includes "{inc}"; the engine knows nothing of the game')
                        continue
                    if target_top != top:
                        continue
                    target = folder_of(target_rel, layers)
                    if target is None or target not in layers:
                        faults.append(f'{at}: includes "{inc}", a folder with no place in '
                                      f'tools/layers/{top}.txt')
                        continue
                    if target == own:
                        continue
                    if layers[target] > layers[own]:
                        faults.append(f'{at}: includes "{inc}": {top}/{own} may not include '
                                      f'{top}/{target}, a layer above it')
                    elif layers[target] == layers[own]:
                        faults.append(f'{at}: includes "{inc}": {top}/{own} and {top}/{target} '
                                      f'are peers and may not include each other')
    return faults, checked


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    faults, checked = check(os.path.abspath(root))
    for f in faults:
        print(f)
    if faults:
        print(f'layering: {len(faults)} faults')
        return 1
    print(f'layering: sound ({checked} includes checked)')
    return 0


if __name__ == '__main__':
    sys.exit(main())
