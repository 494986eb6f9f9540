#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that the source folders stay layers: a file includes from its own folder and from
the folders below it, never from one that builds on it (LAYERS, lowest first). The tests of
the engine and the platform (tests/<layer>/) keep to the same rule, so that their programs
link their layer and those below it only; window tests start the whole program, in which
alone the windows exist. The shared test support ("../support/") is every test's."""

import pathlib
import re
import sys

LAYERS = ["engine", "platform", "windows", "app"]
TESTED_ALONE = ["engine", "platform"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]*"', re.MULTILINE)


def sources(root, layer):
    yield from sorted((root / layer).rglob("*"))
    if layer in TESTED_ALONE:
        yield from sorted((root / "tests" / layer).rglob("*"))


def violations(root):
    for rank, layer in enumerate(LAYERS):
        for source in sources(root, layer):
            if source.suffix not in (".h", ".cpp", ".in"):
                continue
            text = source.read_text(encoding="utf-8", errors="replace")
            for line, folder in ((text.count("\n", 0, m.start()) + 1, m.group(1))
                                 for m in INCLUDE.finditer(text)):
                if folder in LAYERS and LAYERS.index(folder) > rank:
                    yield f"{source.relative_to(root)}:{line}: {layer}/ includes from {folder}/"
                elif folder not in LAYERS and folder != "..":
                    yield f"{source.relative_to(root)}:{line}: includes from {folder}/, no layer"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = list(violations(root))
    for v in found:
        print(v)
    print(f"layers {' < '.join(LAYERS)}: {len(found)} wrong include(s)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
