#!/usr/bin/env python3
"""Writes multi-file archives for the reader's tests.

Each entry: DirLength (1 byte), Dir, NameLength (1 byte), Name,
UnpackedSize (u32 LE), CompressedSize (u32 LE), Data (one zlib stream).

usage: archive_writer.py LIST
LIST holds one archive after another: a line "> OUT [MUTATION...]", then one
line "DIR|NAME|SOURCE" per entry (DIR may be empty and use '\\'; SOURCE is a
file, or '-' for an empty one). Entries are compressed at level 9.
  MUTATION  flip:I      flip one byte in the middle of entry I's Data
            cutdata:I   cut entry I's zlib stream short, CompressedSize telling
                        the shorter length
            oversize:I  CompressedSize of entry I runs past the archive's end
            empty:I     store entry I with CompressedSize 0 and no Data
            trailing:I  append bytes after the zlib stream inside entry I's Data
            dict:I      compress entry I against a preset dictionary, which
                        its zlib header asks for
            truncate:N  drop the last N bytes of the archive
"""
import struct
import sys
import zlib


def write_archive(out, mutations, entries):
    blob = bytearray()
    for index, entry in enumerate(entries):
        folder, name, source = entry.split('|')
        data = b'' if source == '-' else open(source, 'rb').read()
        packed = zlib.compress(data, 9)
        if ('dict', index) in mutations:
            packer = zlib.compressobj(9, zlib.DEFLATED, 15, 8, zlib.Z_DEFAULT_STRATEGY, zdict=b'function var')
            packed = packer.compress(data) + packer.flush()
        size_field = None
        for kind, arg in mutations:
            if arg != index:
                continue
            if kind == 'flip':
                packed = bytearray(packed)
                packed[len(packed) // 2] ^= 0x55
                packed = bytes(packed)
            elif kind == 'cutdata':
                packed = packed[:len(packed) * 2 // 3]
            elif kind == 'empty':
                packed = b''
            elif kind == 'trailing':
                packed = packed + b'\x00garbage after the stream'
            elif kind == 'oversize':
                size_field = len(packed) + 1000
        folder_bytes = folder.encode('latin-1')
        name_bytes = name.encode('latin-1')
        blob += bytes([len(folder_bytes)]) + folder_bytes
        blob += bytes([len(name_bytes)]) + name_bytes
        blob += struct.pack('<II', len(data), len(packed) if size_field is None else size_field)
        blob += packed
    for kind, arg in mutations:
        if kind == 'truncate':
            del blob[len(blob) - arg:]
    with open(out, 'wb') as f:
        f.write(blob)


def main(argv):
    archives = []
    with open(argv[1], encoding='latin-1') as f:
        for line in f.read().split('\n'):
            if line.startswith('> '):
                words = line[2:].split(' ')
                mutations = [(k, int(a)) for k, _, a in (w.partition(':') for w in words[1:])]
                archives.append((words[0], mutations, []))
            elif line:
                archives[-1][2].append(line)
    for out, mutations, entries in archives:
        write_archive(out, mutations, entries)


if __name__ == '__main__':
    main(sys.argv)
