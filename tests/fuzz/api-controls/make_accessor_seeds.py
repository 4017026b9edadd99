#!/usr/bin/env python3
"""Writes the seeds of the controls target's "Accessors.Set" entry. Their
controls' handlers read bytes of the program as they run (a zero byte: do
nothing), so each step is aligned by running the target: zero bytes are put
before a step until the target reads its entry where it was written, and
the random argument bytes a step did not read are cut. Run from the
repository's root with a built target:

    python3 tests/fuzz/api-controls/make_accessor_seeds.py <fuzz_api_controls>
"""
import os
import random
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.abspath(__file__))


def entries(source):
    text = open(source).read()
    table = text[text.index("const TEntry kEntries[] = {"):]
    return re.findall(r'\{"([^"]+)", \[\]\(TWorld& W\)', table)


def trace(target, data):
    """The positions the target reads its entries at."""
    with tempfile.NamedTemporaryFile(suffix=".seed") as f:
        f.write(data)
        f.flush()
        env = dict(os.environ, FUZZ_TRACE_ENTRIES="1")
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        run = subprocess.run([target, "-runs=0", f.name], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return [int(line.split()[1]) for line in run.stderr.decode(errors="replace").splitlines()
            if line.startswith("entry-at ")]


def build(target, names, steps, rng):
    prog = b""
    for i, (name, args) in enumerate(steps):
        data = bytes(args) if args is not None else bytes(rng.randrange(256) for _ in range(24))
        entry = bytes([names.index(name)]) + data
        for pad in range(40):
            candidate = prog + b"\0" * pad + entry
            at = trace(target, candidate)
            if len(at) == i + 1 and at[-1] == len(prog) + pad:
                prog = candidate
                break
        else:
            prog += entry
        # Bytes the step did not read would be taken as entries: cut them.
        at = trace(target, prog)
        if len(at) > i + 1:
            prog = prog[:at[i + 1]]
    return prog


def main():
    target = sys.argv[1]
    names = entries(os.path.join(ROOT, "ApiControlsFuzz.cpp"))
    folder = os.path.join(ROOT, "apicontrols-corpus")
    # Slots: 0 an XP button, 1 a status bar, 2 an XP progress bar, 3 an
    # edit, 4 a combo box; an image list.
    make = [("Control.Create", [0, 4, 10, 10, 60, 20]), ("Control.Create", [1, 7, 10, 40, 100, 20]),
            ("Control.Create", [2, 6, 10, 70, 100, 20]), ("Control.Create", [3, 0, 10, 100, 80, 20]),
            ("Control.Create", [4, 8, 100, 10, 100, 20]), ("ImageList.Images", None)]
    cases = [[0, 0, 0x35], [1, 1, 1], [2, 2], [3, 3, 1, 4], [4, 4, 1, 80], [5, 1, 2, 10, 10, 0],
             [6, 3, 3, ord("a"), ord("b")], [6, 4, 0]]
    rng = random.Random(931)
    programs = [
        make + [("Accessors.Set", c) for c in cases] + [("ProgressBar.Properties", [2, 0, 5])],
        make + [("Accessors.Set", None)] * 8,
        make + [("Accessors.Set", c) for c in reversed(cases)],
    ]
    for n, steps in enumerate(programs):
        with open(os.path.join(folder, "seed-accessors-%d" % n), "wb") as f:
            f.write(build(target, names, steps, rng))


if __name__ == "__main__":
    main()
