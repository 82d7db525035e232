#!/usr/bin/env python3
"""Frames a file as the game's compressed downloads are framed.

Usage: frame.py IN OUT
OUT is "ZIP ", the uncompressed length, a zero word and the Adler-32 of the
uncompressed bytes (each a big-endian 32-bit word), then the bytes as a raw
deflate stream (zlib, level 9, no zlib header).
"""
import struct
import sys
import zlib


def frame(data: bytes) -> bytes:
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = packer.compress(data) + packer.flush()
    return b"ZIP " + struct.pack(">III", len(data), 0, zlib.adler32(data) & 0xFFFFFFFF) + packed


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, "rb") as f:
        data = f.read()
    with open(target, "wb") as f:
        f.write(frame(data))


if __name__ == "__main__":
    main()
