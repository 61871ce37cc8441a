#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the source tree against cmake/layers.txt, the table of which folder
may use which.

    check_layers.py ROOT LINKS       checks the tree at ROOT; LINKS is the file
                                     the build writes with each target's links
    check_layers.py --self-test      shows that each kind of drift is noticed

A folder's code may include only its own headers and those of the folders
the table lets it use, each include naming its folder from the root
("sound/Players.h"); Qt's headers and libraries only where the table lists
Qt; a target links only the targets of the folders it may use. Every folder
that holds code is in the table. tests/ and bench/ may use everything. The
copy of the table in the map of the code, docs/ARCHITECTURE.md, says the
same as the table. Prints one line per breach and exits 1 if there is any.
"""
import os
import re
import sys
import tempfile

FREE = ("tests", "bench")  # may use every folder
NOT_CODE = ("docs", "data", "scripts", "cmake", ".git", ".ci")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
SOURCE = re.compile(r"\.(h|cpp)$|\.cpp\.in$")


def read_table(root):
    """{folder: (targets, folders it may use)} from cmake/layers.txt."""
    table = {}
    with open(os.path.join(root, "cmake", "layers.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            folder, targets, uses = (part.split() for part in line.split("|"))
            table[folder[0]] = (set(targets), set(uses))
    return table


def folder_of(path, table):
    """The table's folder that a file lies in: the longest that holds it."""
    best = None
    for folder in table:
        if (path + "/").startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def check_includes(root, table):
    breaches = []
    for top, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith("build")]
        rel_top = os.path.relpath(top, root)
        first = rel_top.split(os.sep)[0]
        if first in NOT_CODE:
            dirs[:] = []
            continue
        for name in sorted(files):
            if not SOURCE.search(name):
                continue
            rel = os.path.normpath(os.path.join(rel_top, name))
            if first in FREE:
                folder, uses = first, None
            else:
                folder = folder_of(rel, table)
                if folder is None:
                    breaches.append(f"{rel}: its folder is not in cmake/layers.txt")
                    continue
                uses = table[folder][1] | {folder}
            with open(os.path.join(root, rel), encoding="utf-8") as f:
                text = f.read()
            for kind, header in INCLUDE.findall(text):
                if kind == "<":
                    if header.startswith("Q") and uses is not None and "Qt" not in uses:
                        breaches.append(f"{rel}: includes Qt's <{header}>, which {folder}/ may not use")
                    continue
                if "/" not in header:
                    breaches.append(f'{rel}: includes "{header}" without its folder')
                    continue
                if not os.path.exists(os.path.join(root, header)):
                    breaches.append(f'{rel}: includes "{header}", which is not in the tree')
                    continue
                if uses is None:
                    continue
                used = folder_of(header, table)
                if used is None or used not in uses:
                    breaches.append(f'{rel}: includes "{header}" of {used or header.split("/")[0]}/, '
                                    f"which {folder}/ may not use")
    return breaches


def check_links(links_file, table):
    """LINKS holds lines "target: lib;lib;..." for every target of the table
    that the build has."""
    owner = {t: folder for folder, (targets, _) in table.items() for t in targets}
    breaches = []
    with open(links_file, encoding="utf-8") as f:
        for line in f:
            if ":" not in line:
                continue
            target, libs = line.rstrip("\n").split(":", 1)
            target = target.strip()
            folder = owner.get(target)
            if folder is None:
                breaches.append(f"target {target}: not in cmake/layers.txt")
                continue
            uses = table[folder][1] | {folder}
            for lib in filter(None, (l.strip() for l in libs.split(";"))):
                if lib.startswith("Qt6::") or lib.startswith("Qt::"):
                    if "Qt" not in uses:
                        breaches.append(f"target {target}: links {lib}, which {folder}/ may not use")
                elif lib in owner and owner[lib] not in uses:
                    breaches.append(f"target {target}: links {lib} of {owner[lib]}/, "
                                    f"which {folder}/ may not use")
    return breaches


MAP = os.path.join("docs", "ARCHITECTURE.md")
MAP_HEADER = re.compile(r"^\|\s*folder\s*\|\s*target\(s\)\s*\|\s*may use\s*\|\s*$")


def read_map(root):
    """{folder: (targets, folders it may use)} from the map's table, whose
    rows read "| `ui/toolkit/` | `ui_toolkit` | Qt `melody_data` `sound` |"."""
    rows = {}
    with open(os.path.join(root, MAP), encoding="utf-8") as f:
        lines = f.read().splitlines()
    start = next((i for i, line in enumerate(lines) if MAP_HEADER.match(line)), None)
    if start is None:
        return None
    for line in lines[start + 2:]:
        if not line.startswith("|"):
            break
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        words = [re.findall(r"`([^`]+)`|\b(Qt)\b", c) for c in cells]
        names = [{(a or b).rstrip("/") for a, b in w} for w in words]
        rows[next(iter(names[0]), "")] = (names[1], names[2])
    return rows


def check_map(root, table):
    try:
        rows = read_map(root)
    except OSError:
        rows = None
    if rows is None:
        return [f"{MAP}: no table | folder | target(s) | may use |"]
    breaches = []
    for folder in sorted(set(table) | set(rows)):
        if folder not in rows:
            breaches.append(f"{MAP}: {folder}/ is not in the map's table")
        elif folder not in table:
            breaches.append(f"{MAP}: {folder}/ is in the map's table, not in cmake/layers.txt")
        elif rows[folder] != table[folder]:
            breaches.append(f"{MAP}: the row of {folder}/ differs from cmake/layers.txt")
    return breaches


def check(root, links_file):
    table = read_table(root)
    return check_includes(root, table) + check_links(links_file, table) + check_map(root, table)


def self_test():
    """Each kind of drift in a small tree of its own must be reported."""
    table = ("low | low |\n"
             "high | high_lib | low\n"
             "win | win_lib | high low Qt\n")
    good = {"low/A.h": "#pragma once\n#include <vector>\n",
            "high/B.cpp": '#include "low/A.h"\n',
            "win/C.cpp": '#include <QWidget>\n#include "high/B.h"\n',
            "high/B.h": "#pragma once\n",
            "tests/T.cpp": '#include "win/C.h"\n#include "low/A.h"\n',
            "win/C.h": "#pragma once\n"}
    good_links = "low:\nhigh_lib: low;Threads::Threads\nwin_lib: high_lib;Qt6::Widgets\n"
    map_head = "# Map\n\n| folder | target(s) | may use |\n|---|---|---|\n"
    map_rows = ("| `low/` | `low` | nothing |\n| `high/` | `high_lib` | `low` |\n"
                "| `win/` | `win_lib` | `high` `low` Qt |\n\nText after it.\n")
    good[MAP] = map_head + map_rows
    drifts = {
        "an include upwards": ({"low/A.cpp": '#include "high/B.h"\n'}, "", "low/A.cpp: includes"),
        "an include without its folder": ({"high/D.cpp": '#include "B.h"\n'}, "", "without its folder"),
        "Qt in the engine": ({"high/E.cpp": "#include <QString>\n"}, "", "Qt's <QString>"),
        "a folder not in the table": ({"other/F.cpp": "int f;\n"}, "", "other/F.cpp: its folder"),
        "an include of a missing file": ({"high/G.cpp": '#include "low/Gone.h"\n'}, "", "not in the tree"),
        "a link upwards": ({}, "low: high_lib\n", "target low: links high_lib"),
        "a Qt link in the engine": ({}, "high_lib: Qt6::Core\n", "target high_lib: links Qt6::Core"),
        "a target not in the table": ({}, "stray: low\n", "target stray: not in"),
        "a map's row that differs": (
            {MAP: map_head + map_rows.replace("| `low` |\n", "| `low` Qt |\n")}, "",
            "the row of high/ differs"),
        "a folder left out of the map": ({MAP: map_head + map_rows.split("\n", 1)[1]}, "",
                                         "low/ is not in the map"),
        "a map without its table": ({MAP: "# Map\n"}, "", "no table"),
    }
    failures = 0
    with tempfile.TemporaryDirectory() as base:
        for case, (files, links, expected) in [("none", ({}, "", None))] + list(drifts.items()):
            root = os.path.join(base, re.sub(r"\W", "_", case))
            for path, text in {"cmake/layers.txt": table, **good, **files}.items():
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(text)
            links_file = os.path.join(root, "links.txt")
            with open(links_file, "w", encoding="utf-8") as f:
                f.write(good_links + links)
            found = check(root, links_file)
            if expected is None:
                ok = not found
            else:
                ok = len(found) == 1 and expected in found[0]
            if not ok:
                failures += 1
                print(f"self-test '{case}': expected {expected!r}, found {found}")
    if failures == 0:
        print(f"every one of {len(drifts)} kinds of drift is noticed, and a sound tree passes")
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    breaches = check(argv[1], argv[2])
    for b in breaches:
        print(b)
    if not breaches:
        print("every include and link keeps to cmake/layers.txt")
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
