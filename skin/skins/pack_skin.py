#!/usr/bin/python3
"""Packs a skin folder into a packed skin (".asz"):

    pack_skin.py <skin folder> <packed file> [--add FILE]... [--set SECTION.KEY=VALUE]...

The file is the four bytes "ASzf", the number of entries, then for each
entry the length of its name, the name, the size of its contents and the
contents as a zlib stream, every number a 32-bit little-endian integer.
"Options.dat" comes first, then the other files of the folder by name;
scripts (.py) stay out.

A variant of a skin is packed from the same folder: --add puts a file in
beside the folder's (in place of one of the same name), --set gives a key
of a section of "Options.dat" another value (the key, or the section, is
added when the skin has none)."""
import argparse
import os
import struct
import zlib


def folder_files(folder):
    return {n: os.path.join(folder, n) for n in os.listdir(folder)
            if os.path.isfile(os.path.join(folder, n)) and not n.endswith(".py")}


def set_value(text, section, key, value):
    """Options.dat's text with section's key set to value."""
    lines = text.split("\n")
    current, section_end = None, None
    for i, line in enumerate(lines):
        stripped = line.strip()
        if stripped.startswith("[") and stripped.endswith("]"):
            if current == section.upper():
                break
            current = stripped[1:-1].strip().upper()
            if current == section.upper():
                section_end = i + 1
            continue
        if current != section.upper():
            continue
        name = stripped.split("=", 1)[0].strip()
        if "=" in stripped and name.upper() == key.upper():
            lines[i] = "%s=%s" % (name, value)
            return "\n".join(lines)
        if stripped:
            section_end = i + 1
    if section_end is None:
        if lines and lines[-1] == "":
            lines.pop()
        lines += ["[%s]" % section, "%s=%s" % (key, value), ""]
    else:
        lines.insert(section_end, "%s=%s" % (key, value))
    return "\n".join(lines)


def entries(folder, added=(), settings=()):
    files = folder_files(folder)
    for path in added:
        files = {n: p for n, p in files.items() if n.upper() != os.path.basename(path).upper()}
        files[os.path.basename(path)] = path
    names = sorted(files)
    names.sort(key=lambda n: n.upper() != "OPTIONS.DAT")
    for name in names:
        with open(files[name], "rb") as f:
            data = f.read()
        if name.upper() == "OPTIONS.DAT" and settings:
            text = data.decode("cp1252")
            for section, key, value in settings:
                text = set_value(text, section, key, value)
            data = text.encode("cp1252")
        yield name, data


def pack(folder, target, added=(), settings=()):
    items = list(entries(folder, added, settings))
    out = bytearray(b"ASzf" + struct.pack("<i", len(items)))
    for name, data in items:
        encoded = name.encode("cp1252")
        out += struct.pack("<i", len(encoded)) + encoded + struct.pack("<i", len(data)) + zlib.compress(data, 9)
    with open(target, "wb") as f:
        f.write(out)


def setting(text):
    head, sep, value = text.partition("=")
    section, dot, key = head.partition(".")
    if not sep or not dot or not section or not key:
        raise argparse.ArgumentTypeError("expected SECTION.KEY=VALUE, got %r" % text)
    return section, key, value


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder")
    parser.add_argument("target")
    parser.add_argument("--add", action="append", default=[], metavar="FILE")
    parser.add_argument("--set", action="append", default=[], type=setting, metavar="SECTION.KEY=VALUE")
    args = parser.parse_args()
    pack(args.folder, args.target, args.add, args.set)
