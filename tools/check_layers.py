#!/usr/bin/env python3
"""Checks that the client's folders include each other only downwards.

Every source file under the client folder belongs to the layer of its folder (the longest
entry of LAYERS that is a prefix of its folder). A file may include files of its own layer or
of lower layers; including a higher layer fails, and so does any cycle between folders, even
between folders of one layer.

    check_layers.py [client folder]      check the tree (default: client/ beside tools/)
    check_layers.py --self-test          check that the rules catch what they should
"""

import os
import re
import sys
import tempfile

# Bottom to top. Folders on one line share a layer.
LAYERS = [
    ["core"],
    ["net"],
    ["contacts"],  # the contact list model, filled by the session
    ["session"],
    ["contacts/commands", "contacts/editor"],  # reach the session through its link
    ["messaging", "conference", "filexfer", "prefs"],
    ["shell"],  # the rules of the main window and the sign-on dialogs
    ["app"],  # the core object that composes the client
    ["ui"],  # the widget toolkit
    ["contacts/widgets"],
    ["messaging/widgets", "conference/widgets", "filexfer/widgets", "prefs/widgets"],
    ["shell/widgets"],
    ["app/widgets"],  # the screen of the core object, start-up, platform services
    [""],  # main.cpp
]
IGNORED = ("core_guard", "resources")
SOURCE = re.compile(r"\.(h|hpp|cpp)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer_table():
    table = {}
    for rank, folders in enumerate(LAYERS):
        for folder in folders:
            table[folder] = rank
    return table


def folder_of(relpath, table):
    """The LAYERS entry a file belongs to, or None for a file outside every entry."""
    folder = os.path.dirname(relpath).replace(os.sep, "/")
    best = None
    for entry in table:
        if entry == "" and folder != "":
            continue
        if folder == entry or folder.startswith(entry + "/") or entry == "":
            if best is None or len(entry) > len(best):
                best = entry
    return best


def check(root):
    table = layer_table()
    problems = []
    edges = {}  # folder -> {folder: example "file -> include"}
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        dirnames[:] = [d for d in dirnames
                       if os.path.normpath(os.path.join(rel_dir, d)).split(os.sep)[0]
                       not in IGNORED]
        for name in filenames:
            if not SOURCE.search(name):
                continue
            rel = os.path.normpath(os.path.join(rel_dir, name))
            source = folder_of(rel, table)
            if source is None:
                problems.append(f"{rel}: its folder has no layer in tools/check_layers.py")
                continue
            with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for included in INCLUDE.findall(text):
                if not os.path.isfile(os.path.join(root, included)):
                    continue  # a header of another library
                target = folder_of(os.path.normpath(included), table)
                if target is None or target == source:
                    continue
                if table[target] > table[source]:
                    problems.append(f"{rel}: includes {included}, a higher layer "
                                    f"({target or 'client'} above {source or 'client'})")
                edges.setdefault(source, {}).setdefault(target, f"{rel} -> {included}")
    problems += cycles(edges)
    return problems


def cycles(edges):
    """One message per cycle between folders found by a depth-first walk."""
    found = []
    state = {}

    def walk(node, path):
        state[node] = "open"
        for nxt in sorted(edges.get(node, {})):
            if state.get(nxt) == "open":
                loop = path[path.index(nxt):] + [nxt]
                steps = [edges[a][b] for a, b in zip(loop, loop[1:])]
                found.append("folders include each other: " + " ; ".join(steps))
            elif nxt not in state:
                walk(nxt, path + [nxt])
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            walk(node, [node])
    return found


def self_test():
    """A small tree with one file of each kind of fault, and a clean one."""
    cases = {
        "clean": {"core/A.h": "", "session/B.h": '#include "core/A.h"\n'},
        "upwards": {"core/A.h": '#include "session/B.h"\n', "session/B.h": ""},
        "cycle": {"messaging/A.h": '#include "conference/B.h"\n',
                  "conference/B.h": '#include "messaging/A.h"\n'},
        "no layer": {"elsewhere/C.h": ""},
    }
    ok = True
    for name, files in cases.items():
        with tempfile.TemporaryDirectory() as tmp:
            for rel, text in files.items():
                os.makedirs(os.path.join(tmp, os.path.dirname(rel)), exist_ok=True)
                with open(os.path.join(tmp, rel), "w", encoding="utf-8") as f:
                    f.write(text)
            problems = check(tmp)
        expected_clean = name == "clean"
        if bool(problems) == expected_clean:
            print(f"self-test '{name}': expected {'no ' if expected_clean else ''}problems, "
                  f"got {problems}")
            ok = False
    return ok


def main(argv):
    if argv[1:] == ["--self-test"]:
        return 0 if self_test() else 1
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "client")
    problems = check(root)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
