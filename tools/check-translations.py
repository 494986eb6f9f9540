#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that every text the user can read has its English translation: takes the texts
from the sources with lupdate (into a copy of translations/tavinor_en.ts, so the file in
the repository stays as it is) and fails on a text without a finished translation, on a
translation of a text the sources no longer have, and on a translation that drops or adds
a placeholder (%1, %2 ...)."""

import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

LAYERS = ["app", "engine", "platform", "windows"]
PLACEHOLDER = re.compile(r"%(\d)")


def text_of(element):
    """The text of a <source> or <translation>: lupdate writes a carriage return as
    <byte value="xd"/>."""
    text = element.text or ""
    for child in element:
        if child.tag == "byte":
            text += chr(int(child.get("value").lstrip("x"), 16))
        text += child.tail or ""
    return text


def problems(ts_file):
    for context in ET.parse(ts_file).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            source = text_of(message.find("source"))
            translation = message.find("translation")
            where = f"{name}: {source!r}"
            kind = translation.get("type") if translation is not None else "missing"
            text = text_of(translation) if translation is not None else ""
            if kind in ("vanished", "obsolete"):
                yield f"{where}: translated, but no longer in the sources"
            elif kind == "unfinished" or not text:
                yield f"{where}: no finished English translation"
            elif sorted(PLACEHOLDER.findall(source)) != sorted(PLACEHOLDER.findall(text)):
                yield f"{where}: placeholders differ in {text!r}"


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    lupdate = sys.argv[2] if len(sys.argv) > 2 else "lupdate"
    committed = root / "translations" / "tavinor_en.ts"
    with tempfile.TemporaryDirectory() as work:
        copy = pathlib.Path(work) / committed.name
        shutil.copy(committed, copy)
        run = subprocess.run(
            [lupdate, "-locations", "none", "-source-language", "de", "-target-language", "en",
             "-I", str(root)] + [str(root / layer) for layer in LAYERS] + ["-ts", str(copy)],
            capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stdout + run.stderr)
            return 1
        # lupdate's own complaints: a tr() it cannot place, a class without Q_OBJECT.
        warnings = [line for line in run.stderr.splitlines() if "warning" in line.lower()]
        found = warnings + list(problems(copy))
    for problem in found:
        print(problem)
    print(f"{len(found)} problem(s)" if found else "Every text has its English translation.")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
