#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that every source file, script and build file of the tree names its licence in an
SPDX line near its top, and that the licence text itself is there (COPYING)."""

import pathlib
import sys

TAG = "SPDX-License-Identifier: GPL-3.0-or-later"
SOURCES = (".cpp", ".h", ".py", ".sh", ".cmake")
FOLDERS = ["engine", "platform", "windows", "app", "tests", "bench", "tools", "scripts", ".ci"]


def missing(root):
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            script = path.parent.name in ("scripts", ".ci") and path.is_file()
            if not (path.suffix in SOURCES or path.name in ("CMakeLists.txt",) or
                    path.name.endswith(".h.in") or script):
                continue
            head = path.read_text(encoding="utf-8", errors="replace").split("\n")[:3]
            if not any(TAG in line for line in head):
                yield path.relative_to(root)
    if TAG not in (root / "CMakeLists.txt").read_text(encoding="utf-8").split("\n")[0]:
        yield "CMakeLists.txt"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = [str(m) for m in missing(root)]
    if not (root / "COPYING").is_file() or "GNU GENERAL PUBLIC LICENSE" not in (
            root / "COPYING").read_text(encoding="utf-8"):
        found.append("COPYING (the licence text)")
    for m in found:
        print(f"no licence line: {m}")
    print(f"{len(found)} file(s) without their licence")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
