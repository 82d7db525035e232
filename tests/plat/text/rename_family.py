#!/usr/bin/python3
"""Writes a copy of a font whose Windows family name (name id 1) is NEW and
whose typographic family (name id 16) is something else, so a lookup must read
name id 1 to find it.

Usage: rename_family.py IN.ttf OUT.ttf NEW
"""
import sys

from fontTools.ttLib import TTFont


def main():
    source, target, family = sys.argv[1:4]
    font = TTFont(source)
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 4, 16):
            names.removeNames(nameID=record.nameID)
    names.setName(family, 1, 3, 1, 0x409)
    names.setName(family + " Regular", 4, 3, 1, 0x409)
    names.setName("Typographic " + family, 16, 3, 1, 0x409)
    font.save(target)


if __name__ == "__main__":
    main()
