#!/usr/bin/env python3
"""Holds a library's files to the layers docs/architecture.md gives them.

The map has, for each library, a section "### Layers of libs/NAME" with a
table whose rows are layers from the bottom up:

    | Layer | Files | Holds |
    |---|---|---|
    | 1 text | `detail/typed_values.hpp`, `src/typed_values.cpp` | ... |

A file is named by its path below libs/NAME/include/vennastrel/NAME/ (headers)
or below libs/NAME/ (sources, `src/...`); `*` stands for any run of characters
but `/`. The check: every header and source of the library sits in exactly one
layer; a file includes only files of its own layer or below; and no files
include each other in a circle.

Usage: check_layers.py ARCHITECTURE_MD LIBRARY_DIR...
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
ROW = re.compile(r"^\|\s*(\d+)[^|]*\|([^|]*)\|")


def matches(name, pattern):
    return re.fullmatch("[^/]*".join(map(re.escape, pattern.split("*"))), name) is not None


def layer_table(architecture, library):
    heading = f"### Layers of libs/{library}"
    layers, inside = [], False
    with open(architecture, encoding="utf-8") as text:
        for line in text:
            if line.startswith("#"):
                inside = line.strip() == heading
                continue
            if inside and (match := ROW.match(line)):
                patterns = re.findall(r"`([^`]+)`", match.group(2))
                layers.append((int(match.group(1)), patterns))
    return layers


def library_files(library_dir, library):
    """The library's files, each by the name the map uses, with its path."""
    files = {}
    header_root = os.path.join(library_dir, "include", "vennastrel", library)
    for root, prefix in ((header_root, ""), (os.path.join(library_dir, "src"), "src/")):
        for directory, _, names in os.walk(root):
            for name in names:
                if name.endswith((".hpp", ".cpp", ".h")):
                    path = os.path.join(directory, name)
                    files[prefix + os.path.relpath(path, root)] = path
    return files


def includes(path, names, library, own):
    """The library's files that `path` includes, by the map's names."""
    found = []
    directory = os.path.dirname(own)
    with open(path, encoding="utf-8") as source:
        for line in source:
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            prefix = f"vennastrel/{library}/"
            if target.startswith(prefix):
                candidate = target[len(prefix):]
            else:
                candidate = os.path.normpath(os.path.join(directory, target))
            if candidate in names:
                found.append(candidate)
            elif f"src/{target}" in names and own.startswith("src/"):
                found.append(f"src/{target}")
    return found


def circles(graph):
    """The strongly connected parts of more than one file, or of a file that includes itself."""
    index, low, stack, on_stack, parts, counter = {}, {}, [], set(), [], [0]

    def connect(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for successor in graph[node]:
            if successor not in index:
                connect(successor)
                low[node] = min(low[node], low[successor])
            elif successor in on_stack:
                low[node] = min(low[node], index[successor])
        if low[node] == index[node]:
            part = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                part.append(member)
                if member == node:
                    break
            if len(part) > 1 or node in graph[node]:
                parts.append(sorted(part))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            connect(node)
    return parts


def check(architecture, library_dir):
    library = os.path.basename(os.path.normpath(library_dir))
    problems = []
    layers = layer_table(architecture, library)
    if not layers:
        return [f"{architecture}: no table under '### Layers of libs/{library}'"]
    files = library_files(library_dir, library)
    layer_of = {}
    for name in sorted(files):
        homes = [number for number, patterns in layers if any(matches(name, p) for p in patterns)]
        if len(homes) != 1:
            where = "no layer" if not homes else f"layers {', '.join(map(str, homes))}"
            problems.append(f"libs/{library}: {name} is in {where} of the map")
            continue
        layer_of[name] = homes[0]
    for number, patterns in layers:
        for pattern in patterns:
            if not any(matches(name, pattern) for name in files):
                problems.append(f"{architecture}: layer {number} of libs/{library} names {pattern}, which is no file")

    graph = {name: includes(path, files, library, name) for name, path in files.items()}
    for name, targets in sorted(graph.items()):
        for target in targets:
            if name in layer_of and target in layer_of and layer_of[target] > layer_of[name]:
                problems.append(f"libs/{library}: {name} (layer {layer_of[name]}) includes {target}, "
                                f"of layer {layer_of[target]} above it")
    for part in circles(graph):
        problems.append(f"libs/{library}: these files include each other in a circle: {', '.join(part)}")
    return problems


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    problems = []
    for library_dir in sys.argv[2:]:
        problems += check(sys.argv[1], library_dir)
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print("every file sits in its layer and includes only its own layer and those below")
    return 0


if __name__ == "__main__":
    sys.exit(main())
