#!/usr/bin/python3
"""Packs a skin folder into a packed skin (".asz"):

    pack_skin.py <skin folder> <packed file>

The file is the four bytes "ASzf", the number of entries, then for each
entry the length of its name, the name, the size of its contents and the
contents as a zlib stream, every number a 32-bit little-endian integer.
"Options.dat" comes first, then the other files of the folder by name;
scripts (.py) stay out."""
import os
import struct
import sys
import zlib


def entries(folder):
    names = sorted(n for n in os.listdir(folder)
                   if os.path.isfile(os.path.join(folder, n)) and not n.endswith(".py"))
    names.sort(key=lambda n: n.upper() != "OPTIONS.DAT")
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            yield name, f.read()


def pack(folder, target):
    items = list(entries(folder))
    out = bytearray(b"ASzf" + struct.pack("<i", len(items)))
    for name, data in items:
        encoded = name.encode("cp1252")
        out += struct.pack("<i", len(encoded)) + encoded + struct.pack("<i", len(data)) + zlib.compress(data, 9)
    with open(target, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    pack(sys.argv[1], sys.argv[2])
