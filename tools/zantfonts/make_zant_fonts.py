#!/usr/bin/python3
"""Makes the stand-ins of the game's two faces from free fonts: a copy of a
font whose family name (name id 1, and the full and typographic names with
it) is the game's. The game finds its faces by these names.

Usage: make_zant_fonts.py SOURCE.ttf OUT.ttf FAMILY
"""
import sys

from fontTools.ttLib import TTFont


def main():
    source, target, family = sys.argv[1:4]
    font = TTFont(source)
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 2, 3, 4, 6, 16, 17):
            names.removeNames(nameID=record.nameID)
    postscript = family.replace(" ", "")
    for platform, encoding, language in ((3, 1, 0x409), (1, 0, 0)):
        names.setName(family, 1, platform, encoding, language)
        names.setName("Regular", 2, platform, encoding, language)
        names.setName(family + " (test face)", 3, platform, encoding, language)
        names.setName(family, 4, platform, encoding, language)
        names.setName(postscript, 6, platform, encoding, language)
    font.save(target)


if __name__ == "__main__":
    main()
