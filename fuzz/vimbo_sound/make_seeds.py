#!/usr/bin/env python3
"""Writes the bare-sound seeds of fuzz/corpus/vimbo_sound/: ADPCM bitstreams
built from the format's description (code size, then packets of a 16-bit
sample and a 6-bit index per channel followed by codes) and raw samples, each
after the selector byte 0, the format byte and the decode/skip steps."""
import random
import sys

random.seed(3)
folder = sys.argv[1] if len(sys.argv) > 1 else "fuzz/corpus/vimbo_sound"


def adpcm(bits, channels, frames):
    out, buf, count = bytearray(), 0, 0

    def put(value, n):
        nonlocal buf, count
        buf = (buf << n) | (value & ((1 << n) - 1))
        count += n
        while count >= 8:
            out.append((buf >> (count - 8)) & 255)
            count -= 8

    put(bits - 2, 2)
    for f in range(frames):
        for _ in range(channels):
            if f % 4096 == 0:
                put(random.getrandbits(16), 16)
                put(random.randrange(89), 6)
            else:
                put(random.getrandbits(bits), bits)
    if count:
        put(0, 8 - count)
    return bytes(out)


steps = bytes([2, 0x20, 0x01, 0x10, 0x85, 0x01, 0x02])
for name, fmt, bits, ch in [("adpcm-4-mono", 0x1A, 4, 1), ("adpcm-2-stereo", 0x13, 2, 2), ("adpcm-5-mono", 0x1E, 5, 1)]:
    open(f"{folder}/{name}", "wb").write(bytes([0, fmt]) + steps + adpcm(bits, ch, 600))
open(f"{folder}/raw-16-stereo", "wb").write(bytes([0, 0x3F, 1, 0x05, 0x05]) + bytes(random.getrandbits(8) for _ in range(800)))
open(f"{folder}/raw-8-mono", "wb").write(bytes([0, 0x00, 1, 0x09, 0x00]) + bytes(random.getrandbits(8) for _ in range(300)))
