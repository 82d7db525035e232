#!/usr/bin/env python3
"""Seeds for the movie player's bitmap decoder fuzz targets.

    make_bitmap_seeds.py JPEG_FIXTURE_DIR

JPEG_FIXTURE_DIR holds what tests/vimbo_render/jpeg/make_jpeg_fixtures.py
makes (cjpeg's baseline, progressive and greyscale pictures, ImageMagick's
CMYK one, the split tables and abbreviated picture). Writes, beside this
script: vimbo_jpeg/ (the pictures), vimbo_jpeg_tables/ (length, tables,
picture), vimbo_jpeg_alpha/ (alpha offset, picture, zlib alpha plane) and
vimbo_lossless/, vimbo_lossless2/ (small colour-mapped, 15-bit and 32-bit
bodies, compressed with zlib).
"""
import os
import struct
import sys
import zlib

here = os.path.dirname(os.path.abspath(__file__))


def write(folder, name, data):
    os.makedirs(os.path.join(here, folder), exist_ok=True)
    with open(os.path.join(here, folder, name), "wb") as f:
        f.write(data)


def padded(row):
    return row + b"\0" * (-len(row) % 4)


def lossless(fmt, width, height, alpha):
    head = struct.pack("<BHH", fmt, width, height)
    raw = b""
    if fmt == 3:
        colours = [(255, 0, 0, 255), (0, 255, 0, 128), (0, 0, 255, 0), (200, 200, 40, 255)]
        head += bytes([len(colours) - 1])
        for r, g, b, a in colours:
            raw += bytes((r, g, b, a) if alpha else (r, g, b))
        for y in range(height):
            raw += padded(bytes((x + y) % 5 for x in range(width)))  # one index beyond the table
    elif fmt == 4:
        for y in range(height):
            raw += padded(b"".join(struct.pack(">H", (x * 3 + y * 7) & 0x7FFF) for x in range(width)))
    else:
        for y in range(height):
            raw += b"".join(bytes((255 if not alpha else x * 16 & 255, x * 20 & 255, y * 30 & 255, 90)) for x in range(width))
    return head + zlib.compress(raw, 9)


def main():
    fixtures = sys.argv[1]
    read = lambda name: open(os.path.join(fixtures, name), "rb").read()
    for name in ("baseline.jpg", "progressive.jpg", "grey.jpg", "cmyk.jpg"):
        write("vimbo_jpeg", name, read(name))
    tables, image = read("tables.jpg"), read("image.jpg")
    write("vimbo_jpeg_tables", "split.bin", struct.pack("<H", len(tables)) + tables + image)
    picture = read("baseline.jpg")
    write("vimbo_jpeg_alpha", "ramp.bin", struct.pack("<I", len(picture)) + picture + zlib.compress(bytes(range(256)) * 24))
    for fmt, w, h in ((3, 7, 5), (4, 6, 3), (5, 5, 4)):
        write("vimbo_lossless", "format%d.bin" % fmt, lossless(fmt, w, h, False))
    for fmt, w, h in ((3, 7, 5), (5, 5, 4)):
        write("vimbo_lossless2", "format%d.bin" % fmt, lossless(fmt, w, h, True))


if __name__ == "__main__":
    main()
