#!/usr/bin/env python3
"""Checks that #include lines point down the layers only.

Each source folder has a rank (platform/README.md explains the rooms); a file
may include headers of its own folder and of folders ranked below it. An
include of a folder ranked the same or above fails the check, so two folders
can never include each other. tests/, bench/, tools/ and viewers/ sit outside
the layers and may include anything.
"""
import os
import re
import sys

# Lowest first. A folder not listed takes the rank of its nearest listed parent.
LAYERS = [
    "platform/win/kernel",     # types, files, memory, sync, modules, resources, locale
    "platform/rtl",            # runtime: objects, strings, streams, streaming, variants
    "platform/win/gdi",        # device contexts, drawing, regions, text, system colours
    "platform/display",        # the display contract the window manager presents through
    "platform/win/user",       # windows, messages, input, painting, non-client area, menus
    "platform/win/controls",   # the standard window classes and the dialog manager
    "platform/win/dialogs",    # message boxes, file and folder dialogs, shell
    "platform/win",            # what ties the rooms together: the stock modules
    "platform/display/headless platform/display/x11",  # display back-ends
    "platform/framework",      # the GUI class framework
    "imaging",
    "controls",
    "editors/foundation",
    "editors",
    "skin/engine",
    "skin/windows",
    "app",
]
OUTSIDE = ("tests", "bench", "tools", "viewers", "build", "cmake", "resources")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def rank_table():
    table = {}
    for rank, entry in enumerate(LAYERS):
        for folder in entry.split():
            table[folder] = rank
    return table


def layer_of(path, table):
    """The listed folder a path lies in (nearest listed parent), or None."""
    folder = os.path.dirname(path)
    while folder:
        if folder in table:
            return folder
        folder = os.path.dirname(folder)
    return None


def main():
    root = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))
    table = rank_table()
    faults = []
    for top in sorted(os.listdir(root)):
        # Build folders (build/, build-asan/, build-fuzz/ ...) hold no sources.
        if top.startswith((".", "build")) or top in OUTSIDE or not os.path.isdir(os.path.join(root, top)):
            continue
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames[:] = [d for d in dirnames if d != "resources"]
            for name in sorted(filenames):
                if not name.endswith((".h", ".cpp", ".c")):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), root)
                source = layer_of(path, table)
                if source is None:
                    faults.append(f"{path}: its folder has no place in the layers (scripts/check-layers.py)")
                    continue
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = layer_of(match.group(1), table)
                        if target is None or target == source:
                            continue
                        if table[target] >= table[source]:
                            faults.append(f"{path}:{number}: {source} includes {match.group(1)} "
                                          f"of {target}, which is not below it")
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-layers: {len(faults)} include(s) point up or sideways", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
