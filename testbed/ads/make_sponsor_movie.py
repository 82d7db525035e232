#!/usr/bin/env python3
"""Writes the description of the testbed sponsor's movie, for tools/swf's
swfwrite: four seconds (48 frames at 12 a second) on a 400 x 300 stage.
A sky-to-sea gradient, a bottle whose colour turns from green to orange,
bubbles rising, the sponsor's name in a dotted sign font sliding in, and a
chime. The movie ends by itself on its last frame.

  make_sponsor_movie.py OUTPUT.movie
"""
import sys

NAME = "KOVO FIZZ"
# 5 x 7 dots per letter, the rows top down.
DOTS = {
    "K": ["X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"],
    "O": [".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."],
    "V": ["X...X", "X...X", "X...X", "X...X", ".X.X.", ".X.X.", "..X.."],
    "F": ["XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "X...."],
    "I": [".XXX.", "..X..", "..X..", "..X..", "..X..", "..X..", ".XXX."],
    "Z": ["XXXXX", "....X", "...X.", "..X..", ".X...", "X....", "XXXXX"],
}
FRAMES = 48


def box(x0, y0, x1, y1):
    return "move=%d,%d to=%d,%d to=%d,%d to=%d,%d to=%d,%d" % (x0, y0, x1, y0, x1, y1, x0, y1, x0, y0)


def circle(cx, cy, r):
    # Four quarter curves, clockwise on the screen.
    return ("move=%d,%d curve=%d,%d,%d,%d curve=%d,%d,%d,%d curve=%d,%d,%d,%d curve=%d,%d,%d,%d"
            % (cx, cy - r, cx + r, cy - r, cx + r, cy, cx + r, cy + r, cx, cy + r,
               cx - r, cy + r, cx - r, cy, cx - r, cy - r, cx, cy - r))


def font(out):
    # Glyphs in a 1024-unit em square, the baseline at 0: dots of 120 units
    # on a 140-unit grid, so that no two dots share an edge.
    letters = sorted(DOTS)
    out.append("definefont 10")
    for letter in letters:
        out.append("glyph")
        first = True
        for row, line in enumerate(DOTS[letter]):
            for col, dot in enumerate(line):
                if dot != "X":
                    continue
                x, y = 40 + col * 140, -980 + row * 140
                out.append("path %s%s" % ("f1=1 " if first else "", box(x, y, x + 120, y + 120)))
                first = False
    out.append("endfont")
    return letters


def main():
    out = ["# The testbed sponsor's movie (written by make_sponsor_movie.py).",
           "movie version=3 rect=0,8000,0,6000 rate=12 frames=%d" % FRAMES,
           "background 103050"]
    # 1: the gradient backdrop.
    out += ["defineshape 1 v=3", "fill linear 0:60B0F0 128:2060C0 255:102040 box=0,0,8000,6000",
            "path f1=1 " + box(0, 0, 8000, 6000), "endshape"]
    # 2: the bottle (white: the colour transform paints it).
    out += ["defineshape 2 v=3", "fill solid FFFFFF",
            "path f1=1 " + box(-500, -1400, 500, 1400), "path " + box(-200, -2000, 200, -1400), "endshape"]
    # 3: a bubble.
    out += ["defineshape 3 v=3", "fill solid E0F8FFC0", "path f1=1 " + circle(0, 0, 220), "endshape"]
    letters = font(out)
    glyphs = []
    for ch in NAME:
        if ch == " ":
            if glyphs:
                index, advance = glyphs[-1].split(":")
                glyphs[-1] = "%s:%d" % (index, int(advance) + 420)
            continue
        glyphs.append("%d:840" % letters.index(ch))
    out += ["definetext 11 bounds=0,8000,0,1600",
            "record font=10 height=1000 color=FFE040 x=0 y=1100 glyphs=" + ",".join(glyphs), "endtext"]
    # 20: the chime, a rising arpeggio.
    out.append("tone 20 notes=523:180,659:180,784:180,1047:420,0:120,784:160,1047:500")
    out.append("place2 1 id=1")
    out.append("place2 2 id=2 at=6000,4200 mul=0,256,64,256")
    for depth, x in ((3, 4600), (4, 5200), (5, 5800)):
        out.append("place2 %d id=3 at=%d,6400" % (depth, x))
    out.append("place2 6 id=11 at=-6000,800")
    out.append("startsound 20")
    out.append("show")
    for frame in range(1, FRAMES):
        t = frame / (FRAMES - 1)
        # The bottle turns from green to orange over the first half.
        k = min(1.0, frame / (FRAMES / 2))
        out.append("place2 2 move mul=%d,%d,%d,256" % (int(256 * k), int(256 - 96 * k), int(64 - 64 * k)))
        for depth, x, speed in ((3, 4600, 1.0), (4, 5200, 1.4), (5, 5800, 0.8)):
            y = 6400 - int((frame * 160 * speed) % 6800)
            out.append("place2 %d move at=%d,%d" % (depth, x + (120 if frame % 4 < 2 else -120), y))
        # The name slides in over the first second and stays.
        x = -6000 + int(6400 * min(1.0, frame / 12))
        out.append("place2 6 move at=%d,800" % x)
        out.append("show")
        del t
    out.append("end")
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
