#!/usr/bin/env python3
"""Writes the seed corpus of an API fuzz target: for each entry of its
vocabulary table (read from the source), a few programs that call it among
the world's makers, with argument bytes from a fixed random stream.

    make_seeds.py <Fuzz.cpp> <corpus folder> <maker entry index>...
"""
import random
import re
import sys
from pathlib import Path


def entries(source):
    text = Path(source).read_text()
    table = text[text.index("const TEntry kEntries[] = {"):]
    table = table[: table.index("\n};")]
    return re.findall(r'^    \{"([^"]+)"', table, re.M)


def main():
    source, folder, *makers = sys.argv[1:]
    makers = [int(m) for m in makers]
    names = entries(source)
    out = Path(folder)
    out.mkdir(parents=True, exist_ok=True)
    rng = random.Random(94)
    for index, name in enumerate(names):
        slug = re.sub(r"[^a-z0-9]+", "-", name.lower()).strip("-")
        for variant in (1,):
            program = bytearray()
            # The world first: a few objects made by the makers.
            for m in makers:
                for _ in range(1 + variant):
                    program.append(m)
                    program.extend(rng.randrange(256) for _ in range(12))
            # Then the entry, several times, with the hostile callers quiet
            # (bytes below 128) or acting (above).
            for _ in range(4):
                program.append(index)
                program.extend(rng.randrange(128 if variant == 0 else 256) for _ in range(16))
            (out / f"{index:02d}-{slug}-{variant}").write_bytes(bytes(program))
    print(f"{len(names)} entries, {len(names)} seeds in {out}")


if __name__ == "__main__":
    main()
