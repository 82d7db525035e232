#!/usr/bin/env python3
"""Builds the content tree the testbed's nginx serves.

Usage: make-tree.py SRFWRITE SOURCE_DIR OUT_DIR
SOURCE_DIR is testbed/content; OUT_DIR/www receives the update script (with
the sizes of the files it names filled in) and the data files under
zantor/content/1.0.1/: SRF files made with srfwrite, each stamped 1.0.1, and
text; Words.srf and Notes.txt are "ZIP "-framed (frame.py). PacedScript.ini
is the same script with its files under /paced/, where nginx sends them
slowly (the progress dialog's tests watch them come).
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from frame import frame  # noqa: E402

VERSION = "1.0.1"


def word_list() -> bytes:
    words = [b"acorn", b"banjo", b"cactus", b"dingo", b"ember", b"fjord", b"gizmo", b"harbor"]
    out, seed = [], 7
    while sum(len(w) + 1 for w in out) < 300000:
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(words[(seed >> 16) % len(words)])
    return b"\n".join(out)


def make_srf(srfwrite: str, target: str, resources) -> bytes:
    args = [srfwrite, target, "Ver :1=@" + VERSION]
    args += ["%s:%d=%s" % (kind, number, source) for kind, number, source in resources]
    subprocess.run(args, check=True)
    with open(target, "rb") as f:
        return f.read()


def main():
    srfwrite, source, out = sys.argv[1], sys.argv[2], sys.argv[3]
    www = os.path.join(out, "www")
    work = os.path.join(out, "work")
    shutil.rmtree(www, ignore_errors=True)
    os.makedirs(work, exist_ok=True)
    files = os.path.join(www, "zantor", "content", VERSION)
    os.makedirs(files)
    os.makedirs(os.path.join(www, "zantor", "update"))

    words_text = os.path.join(work, "words.txt")
    with open(words_text, "wb") as f:
        f.write(word_list())
    chime_data = os.path.join(work, "chime.bin")
    with open(chime_data, "wb") as f:
        f.write(bytes(range(256)) * 64)

    words = make_srf(srfwrite, os.path.join(work, "Words.srf"), [("TEXT", 128, words_text)])
    chime = make_srf(srfwrite, os.path.join(work, "Chime.srf"), [("snd ", 200, chime_data)])
    banner = make_srf(srfwrite, os.path.join(work, "Banner.srf"), [("TEXT", 300, "@Zantor testbed banner")])
    with open(os.path.join(source, "tree", "Notes.txt"), "rb") as f:
        notes = f.read()

    served = {"Words.srf": frame(words), "Chime.srf": chime, "Banner.srf": banner, "Notes.txt": frame(notes)}
    for name, data in served.items():
        with open(os.path.join(files, name), "wb") as f:
            f.write(data)

    with open(os.path.join(source, "tree", "zantor", "update", "UpdateScript.ini"), encoding="latin-1") as f:
        script = f.read()
    script = script.replace("@WORDS_SIZE@", str(len(words))).replace("@CHIME_SIZE@", str(len(chime)))
    with open(os.path.join(www, "zantor", "update", "UpdateScript.ini"), "w", encoding="latin-1", newline="\r\n") as f:
        f.write(script)
    folder = "%s=zantor/content/%s" % (VERSION, VERSION)
    assert folder in script
    paced = script.replace(folder, "%s=paced/zantor/content/%s" % (VERSION, VERSION))
    with open(os.path.join(www, "zantor", "update", "PacedScript.ini"), "w", encoding="latin-1", newline="\r\n") as f:
        f.write(paced)


if __name__ == "__main__":
    main()
