#!/usr/bin/env python3
"""Packs files into a viewer archive as the program's archive reader reads it.

The archive is a plain sequence of entries up to the end of the file, each:
  DirLength       1 byte   length of the relative folder, 0 for the top
  Dir             bytes    folder, parts joined with '\\', no trailing '\\'
  NameLength      1 byte   length of the file name
  Name            bytes    file name
  UnpackedSize    4 bytes  little-endian, size of the file
  CompressedSize  4 bytes  little-endian, length of Data
  Data            bytes    one zlib stream (header and Adler-32 trailer)

usage: pack_archive.py OUT FOLDER=SOURCE...
Each SOURCE is a file, stored in FOLDER ('' for the top, '/' between parts),
or a folder whose files are stored below FOLDER with their own sub-folders.
Entries keep the order given, a folder's files in name order, so the same
sources give the same bytes.
"""
import os
import struct
import sys
import zlib


def fail(text):
    sys.exit('pack_archive.py: ' + text)


def checked_text(text, what):
    data = text.encode('latin-1')  # the reader takes 8-bit names
    if not data or len(data) > 255:
        fail('%s "%s" must be 1 to 255 bytes long' % (what, text))
    return data


def entries(specs):
    for spec in specs:
        folder, sep, source = spec.partition('=')
        if not sep:
            fail('"%s" is not FOLDER=SOURCE' % spec)
        parts = [p for p in folder.replace('\\', '/').split('/') if p]
        if any(p in ('.', '..') for p in parts):
            fail('folder "%s" must stay below the target' % folder)
        if os.path.isdir(source):
            for root, dirs, files in os.walk(source):
                dirs.sort()
                below = os.path.relpath(root, source)
                sub = [] if below == '.' else below.split(os.sep)
                for name in sorted(files):
                    yield parts + sub, name, os.path.join(root, name)
        elif os.path.isfile(source):
            yield parts, os.path.basename(source), source
        else:
            fail('no such file or folder: ' + source)


def pack(out, specs):
    blob = bytearray()
    seen = set()
    for parts, name, source in entries(specs):
        key = '/'.join(parts + [name]).lower()
        if key in seen:
            fail('"%s" is stored twice' % key)
        seen.add(key)
        with open(source, 'rb') as f:
            data = f.read()
        if len(data) >= 1 << 32:
            fail(source + ' is too large for an archive entry')
        packed = zlib.compress(data, 9)
        folder = '\\'.join(parts)
        folder_bytes = checked_text(folder, 'folder') if folder else b''
        blob += bytes([len(folder_bytes)]) + folder_bytes
        name_bytes = checked_text(name, 'name')
        blob += bytes([len(name_bytes)]) + name_bytes
        blob += struct.pack('<II', len(data), len(packed)) + packed
    temp = out + '.part'
    with open(temp, 'wb') as f:
        f.write(blob)
    os.replace(temp, out)


def main(argv):
    if len(argv) < 3:
        fail('usage: pack_archive.py OUT FOLDER=SOURCE...')
    pack(argv[1], argv[2:])


if __name__ == '__main__':
    main(sys.argv)
