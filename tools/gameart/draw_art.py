#!/usr/bin/python3
"""Draws every frame of the game's pictures from the layout zev_gamedata
writes (resources/gamedata/GameData.table as JSON), into indexed PNG in the
built-in palette (index 0 is transparent; the system's entries, which the
screen shows in its own colours, are not drawn in).

    draw_art.py LAYOUT.json OUT --fonts FOLDER

One look for the whole game: a night-blue stage, panels with rounded
corners, a gold rim and a light line along the top on a ground of one
colour, ivory letter tiles, cards in the same ivory. A run's look (`look
WORD [ARG]` in the table) says what it is; without one, `pattern frame` is
an outline the game draws over, `checker` the stage's tile and everything
else a panel. Text the game draws over a frame is kept readable: the
panel's fill is chosen against the colours of the fields placed on it (WCAG
contrast of at least 4.5:1), and a field whose colour the fill cannot serve
gets a well of its own.
"""
import json
import os
import sys
import traceback

from PIL import Image, ImageDraw, ImageFont

import art_colours as colours
import art_looks as looks


def snap_palette():
    """A Pillow palette image for nearest-colour mapping over the entries the
    art may draw in (the system's and the transparent one out of reach), and
    the table from its indices to the built-in palette's."""
    usable = colours.usable_indices()
    lookup = usable + [usable[0]] * (256 - len(usable))  # the padding repeats the first
    flat = []
    for i in lookup:
        flat.extend(colours.palette_entry(i))
    image = Image.new("P", (1, 1))
    image.putpalette(flat)
    return image, lookup


def to_indexed(rgba, snap, palette_flat):
    image, lookup = snap
    compact = rgba.convert("RGB").quantize(palette=image, dither=Image.Dither.NONE)
    indices = Image.frombytes("L", compact.size, compact.tobytes()).point(lookup)
    indexed = Image.frombytes("P", indices.size, indices.tobytes())
    clear = rgba.getchannel("A").point(lambda a: 255 if a < 128 else 0)
    indexed.paste(0, mask=clear)
    indexed.putpalette(palette_flat)
    return indexed


def frame_sizes(run):
    left, top, right, bottom = run["rect"]
    gx, gy = run["grow"]
    for i in range(run["count"]):
        yield i, right - left + gx * i, bottom - top + gy * i


def main(argv):
    if len(argv) != 5 or argv[3] != "--fonts":
        sys.stderr.write("usage: draw_art.py LAYOUT.json OUT --fonts FOLDER\n")
        return 2
    layout_path, out, fonts = argv[1], argv[2], argv[4]
    with open(layout_path, encoding="utf-8") as f:
        layout = json.load(f)
    palette = [tuple(c) for c in layout["palette"]]
    colours.set_palette(palette)
    snap = snap_palette()
    palette_flat = [v for rgb in palette for v in rgb]
    faces = looks.Faces(os.path.join(fonts, "Zantsb__.ttf"), os.path.join(fonts, "Zant____.ttf"))
    cache = {}
    for picture in layout["pictures"]:
        folder = os.path.join(out, str(picture["id"]))
        os.makedirs(folder, exist_ok=True)
        for run in picture["runs"]:
            for i, width, height in frame_sizes(run):
                key = looks.cache_key(picture, run, i, width, height)
                if key not in cache:
                    rgba = looks.draw(picture, run, i, width, height, faces)
                    cache[key] = to_indexed(rgba, snap, palette_flat)
                cache[key].save(os.path.join(folder, "%d.png" % (run["first"] + i)))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except Exception:  # the build shows why
        if len(sys.argv) > 2:
            os.makedirs(sys.argv[2], exist_ok=True)
            with open(os.path.join(sys.argv[2], "error.txt"), "w", encoding="utf-8") as f:
                f.write(traceback.format_exc())
        raise
