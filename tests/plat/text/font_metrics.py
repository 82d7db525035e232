#!/usr/bin/python3
"""Reference text metrics computed straight from a font's tables.

Usage: font_metrics.py FONT HEIGHT [HEIGHT...]
Prints one line per height: height tmHeight tmAscent tmDescent
tmInternalLeading tmExternalLeading tmAveCharWidth tmMaxCharWidth, then the
unhinted advance of each printable ASCII character (scaled, rounded) - the
hinted advances of the text seam must stay within one pixel of them.
"""
import sys

from fontTools.ttLib import TTFont


def scale_round(value, ppem, upem):
    # Nearest integer, halves up, for either sign (floor division).
    return (2 * value * ppem + upem) // (2 * upem)


def main():
    font = TTFont(sys.argv[1])
    upem = font["head"].unitsPerEm
    os2 = font["OS/2"]
    hhea = font["hhea"]
    head = font["head"]
    win_ascent, win_descent = os2.usWinAscent, os2.usWinDescent
    cmap = font.getBestCmap()
    hmtx = font["hmtx"]
    glyph_order = font.getGlyphOrder()
    for arg in sys.argv[2:]:
        height = int(arg)
        ppem = -height if height < 0 else scale_round(height, upem, win_ascent + win_descent)
        ascent = scale_round(win_ascent, ppem, upem)
        descent = scale_round(win_descent, ppem, upem)
        total = ascent + descent
        internal = total - ppem
        external = max(0, scale_round(hhea.lineGap - ((win_ascent + win_descent) - (hhea.ascent - hhea.descent)),
                                      ppem, upem))
        average = scale_round(os2.xAvgCharWidth, ppem, upem)
        maximum = scale_round(head.xMax - head.xMin, ppem, upem)
        advances = []
        for code in range(32, 127):
            name = cmap.get(code, glyph_order[0])
            advances.append(scale_round(hmtx[name][0], ppem, upem))
        print(height, total, ascent, descent, internal, external, average, maximum, *advances)


if __name__ == "__main__":
    main()
