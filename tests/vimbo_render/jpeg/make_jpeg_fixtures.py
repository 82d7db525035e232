#!/usr/bin/env python3
"""JPEG fixtures for the movie player's bitmap tests, made at build time.

    make_jpeg_fixtures.py OUTPUT_DIR CJPEG DJPEG CONVERT

Writes a 96 x 64 picture (smooth colour ramps with hard-edged squares) as
source.ppm, and from it, with libjpeg-turbo's cjpeg:
    baseline.jpg     cjpeg -quality 90 -outfile baseline.jpg source.ppm
    progressive.jpg  cjpeg -quality 90 -progressive -outfile ... source.ppm
    grey.jpg         cjpeg -quality 90 -grayscale -outfile ... source.ppm
with ImageMagick's convert:
    cmyk.jpg         convert source.ppm -colorspace CMYK cmyk.jpg
each decoded again by djpeg (djpeg -pnm -outfile NAME.pnm NAME.jpg) as the
expected pixels, and baseline.jpg split into a tables-only stream
(tables.jpg: SOI, the DQT and DHT segments, EOI) and an abbreviated picture
(image.jpg: the same stream without them), as DefineBits with JPEGTables
carries a picture.
"""
import os
import subprocess
import sys

WIDTH, HEIGHT = 96, 64


def source_pixels():
    out = bytearray()
    for y in range(HEIGHT):
        for x in range(WIDTH):
            r, g, b = x * 255 // (WIDTH - 1), y * 255 // (HEIGHT - 1), 128
            if (x // 16 + y // 16) % 3 == 0:
                r, g, b = 240, 240, 40
            out += bytes((r, g, b))
    return bytes(out)


def segments(data):
    """The marker segments of a JPEG stream up to its scan, then the rest."""
    assert data[:2] == b"\xff\xd8"
    pos, found = 2, []
    while pos < len(data):
        assert data[pos] == 0xFF
        marker = data[pos + 1]
        length = int.from_bytes(data[pos + 2:pos + 4], "big")
        found.append((marker, data[pos:pos + 2 + length]))
        pos += 2 + length
        if marker == 0xDA:  # start of scan: entropy-coded data follow to the end
            return found, data[pos:]
    raise ValueError("no scan")


def split_tables(data):
    parts, scan = segments(data)
    tables = b"".join(seg for marker, seg in parts if marker in (0xDB, 0xC4))
    rest = b"".join(seg for marker, seg in parts if marker not in (0xDB, 0xC4))
    return b"\xff\xd8" + tables + b"\xff\xd9", b"\xff\xd8" + rest + scan


def main():
    out, cjpeg, djpeg, convert = sys.argv[1:5]
    os.makedirs(out, exist_ok=True)
    source = os.path.join(out, "source.ppm")
    with open(source, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT) + source_pixels())
    for name, options in (("baseline", []), ("progressive", ["-progressive"]), ("grey", ["-grayscale"])):
        jpg = os.path.join(out, name + ".jpg")
        subprocess.run([cjpeg, "-quality", "90", *options, "-outfile", jpg, source], check=True)
        subprocess.run([djpeg, "-pnm", "-outfile", os.path.join(out, name + ".pnm"), jpg], check=True)
    subprocess.run([convert, source, "-colorspace", "CMYK", os.path.join(out, "cmyk.jpg")], check=True)
    with open(os.path.join(out, "baseline.jpg"), "rb") as f:
        tables, image = split_tables(f.read())
    with open(os.path.join(out, "tables.jpg"), "wb") as f:
        f.write(tables)
    with open(os.path.join(out, "image.jpg"), "wb") as f:
        f.write(image)


if __name__ == "__main__":
    main()
