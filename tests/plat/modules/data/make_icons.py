#!/usr/bin/env python3
"""Writes the icon and cursor fixtures of the resource tests (committed beside
this script; run `python3 make_icons.py` here to make them again). Written
from the file formats' description: a directory (6 bytes, then 16 bytes an
entry) and bitmap pictures of twice their height (colour rows, then a 1-bit
AND mask), rows bottom first.

finger.cur: one 32 x 32 picture of 24 bits, hot spot (5, 2): red inside
            x 8..23, y 4..27, transparent (mask set) elsewhere.
shell.ico:  16 x 16 of 32 bits with alpha: the top 8 rows opaque green,
            the rest alpha 0; and 32 x 32 of 8 bits: the left half yellow,
            the right half transparent (mask set).
web.pal:    3 bytes a colour, 16 greys, as a raw resource to look up by name.
"""
import struct


def stride(width, bits):
    return ((width * bits + 31) // 32) * 4


def dib(width, height, bits, pixel, masked, palette=()):
    """pixel(x, y) gives the stored value (an index or (r, g, b[, a])); masked(x, y) is true where transparent."""
    header = struct.pack('<IiiHHIIiiII', 40, width, height * 2, 1, bits, 0, 0, 0, 0, len(palette), 0)
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in palette)
    rows = b''
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            v = pixel(x, y)
            if bits == 8:
                row.append(v)
            elif bits == 24:
                row += bytes((v[2], v[1], v[0]))
            else:
                row += bytes((v[2], v[1], v[0], v[3]))
        row += b'\0' * (stride(width, bits) - len(row))
        rows += bytes(row)
    mask = b''
    for y in reversed(range(height)):
        row = bytearray(stride(width, 1))
        for x in range(width):
            if masked(x, y):
                row[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(row)
    return header + table + rows + mask


def directory(kind, pictures):
    """pictures: (width, height, field4, field6, data); for cursors the two fields are the hot spot."""
    out = struct.pack('<HHH', 0, kind, len(pictures))
    offset = 6 + 16 * len(pictures)
    for (w, h, f4, f6, data) in pictures:
        out += struct.pack('<BBBBHHII', w % 256, h % 256, 0, 0, f4, f6, len(data), offset)
        offset += len(data)
    return out + b''.join(p[4] for p in pictures)


inside = lambda x, y: 8 <= x < 24 and 4 <= y < 28
cursor = dib(32, 32, 24, lambda x, y: (255, 0, 0) if inside(x, y) else (0, 0, 0), lambda x, y: not inside(x, y))
open('finger.cur', 'wb').write(directory(2, [(32, 32, 5, 2, cursor)]))

small = dib(16, 16, 32, lambda x, y: (0, 160, 0, 255) if y < 8 else (0, 0, 255, 0), lambda x, y: False)
large = dib(32, 32, 8, lambda x, y: 1, lambda x, y: x >= 16, palette=[(0, 0, 0), (255, 255, 0)])
open('shell.ico', 'wb').write(directory(1, [(16, 16, 1, 32, small), (32, 32, 1, 8, large)]))

open('web.pal', 'wb').write(bytes(v for i in range(16) for v in (i * 17,) * 3))
