#!/usr/bin/env python3
"""Writes the shell's two binary resources beside this script:

web.pal     the HTML display's 256-colour palette, a RIFF palette file of
            1048 bytes: entry i below 216 is red 255 - 51 (i / 36), green
            255 - 51 ((i / 6) mod 6), blue 255 - 51 (i mod 6); 216 to 255 black.
finger.cur  the pointing-finger cursor shown over links: 32 x 32, one bit a
            pixel with its AND mask, hot spot at the tip of the finger.
zev.ico     the service's mark on the buttons and pictures that open its home
            page: 32 x 32, 32 bits a pixel, a blue disc with a white "Z".

Run it again after changing either: python3 resources/shell/make_art.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def web_palette():
    entries = b""
    for i in range(256):
        if i < 216:
            r, g, b = 255 - 51 * (i // 36), 255 - 51 * ((i // 6) % 6), 255 - 51 * (i % 6)
        else:
            r = g = b = 0
        entries += bytes((r, g, b, 0))
    data = struct.pack("<HH", 0x0300, 256) + entries
    return b"RIFF" + struct.pack("<I", 4 + 8 + len(data)) + b"PAL data" + struct.pack("<I", len(data)) + data


# '#' black, '.' white, anything else transparent; 32 x 32, top row first.
FINGER = """
     ##
    #..#
    #..#
    #..#
    #..#
    #..###
    #..#..###
    #..#..#..##
    #..#..#..#.#
 ## #..#..#..#..#
#..##..........#.#
#...#..........#.#
 #..#.............#
  #...............#
  #...............#
   #..............#
   #.............#
    #............#
    #...........#
     #..........#
     #..........#
     ############
"""
HOT_SPOT = (5, 0)


def finger_cursor():
    rows = FINGER.strip("\n").split("\n")
    rows += [""] * (32 - len(rows))
    xor_rows, and_rows = [], []
    for row in reversed(rows):  # bottom-up
        row = row.ljust(32)[:32]
        xor = and_ = 0
        for x, c in enumerate(row):
            bit = 1 << (31 - x)
            if c == ".":
                xor |= bit
            elif c != "#":
                and_ |= bit
        xor_rows.append(struct.pack(">I", xor))
        and_rows.append(struct.pack(">I", and_))
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, 256, 0, 0, 2, 0)
    colours = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    picture = header + colours + b"".join(xor_rows) + b"".join(and_rows)
    directory = struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", 32, 32, 2, 0, HOT_SPOT[0], HOT_SPOT[1],
                                                           len(picture), 6 + 16)
    return directory + picture


def zev_icon():
    size = 32
    pixels = []
    for y in range(size):  # top row first
        row = []
        for x in range(size):
            dx, dy = x - 15.5, y - 15.5
            inside = dx * dx + dy * dy <= 15.5 * 15.5
            stroke = (8 <= x <= 23 and (7 <= y <= 9 or 22 <= y <= 24)) or (
                10 <= y <= 21 and abs((x - 8) - (21 - y) * 15 / 11) <= 1.6)
            if not inside:
                row.append((0, 0, 0, 0))
            elif stroke:
                row.append((255, 255, 255, 255))
            else:
                row.append((160, 64, 16, 255))  # blue, green, red, alpha
        pixels.append(row)
    colour = b"".join(bytes(p) for row in reversed(pixels) for p in row)  # bottom-up
    mask = b"".join(struct.pack(">I", sum(1 << (31 - x) for x, p in enumerate(row) if p[3] == 0))
                    for row in reversed(pixels))
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    picture = header + colour + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(picture), 6 + 16)
    return directory + picture


if __name__ == "__main__":
    with open(os.path.join(HERE, "web.pal"), "wb") as f:
        f.write(web_palette())
    with open(os.path.join(HERE, "finger.cur"), "wb") as f:
        f.write(finger_cursor())
    with open(os.path.join(HERE, "zev.ico"), "wb") as f:
        f.write(zev_icon())
