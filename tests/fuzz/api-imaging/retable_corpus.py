#!/usr/bin/env python3
"""Rewrites an API target's corpus for a longer table: each program's entry
bytes (found by running it with the table it was written for) are taken
modulo that table's size, so that with entries appended each program picks
what it picked before. Run with the target built from the older table:

    python3 tests/fuzz/api-imaging/retable_corpus.py <old target> <old size> <folder>...
"""
import os
import subprocess
import sys


def entry_positions(target, paths):
    """{path: [positions of its entry bytes]}, the programs run by one process."""
    env = dict(os.environ, FUZZ_TRACE_ENTRIES="1")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    run = subprocess.run([target, "-runs=1", *paths], env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE)
    found, current = {}, None
    for line in run.stderr.decode(errors="replace").splitlines():
        if line.startswith("Running: "):
            current = found.setdefault(line[len("Running: "):], [])
        elif line.startswith("entry-at ") and current is not None:
            current.append(int(line.split()[1]))
        elif line.startswith("Executed "):
            current = None
    return found


def main():
    target, size, folders = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    paths = [os.path.join(folder, name) for folder in folders for name in sorted(os.listdir(folder))]
    positions = {}
    for i in range(0, len(paths), 200):
        positions.update(entry_positions(target, paths[i:i + 200]))
    missing = [p for p in paths if p not in positions]
    if missing:
        sys.exit(f"not run: {missing[:5]} ...")
    changed = 0
    for path in paths:
        data = bytearray(open(path, "rb").read())
        before = bytes(data)
        for pos in positions[path]:
            if pos < len(data):
                data[pos] %= size
        if bytes(data) != before:
            with open(path, "wb") as f:
                f.write(data)
            changed += 1
    print(f"{changed} of {len(paths)} programs rewritten")


if __name__ == "__main__":
    main()
