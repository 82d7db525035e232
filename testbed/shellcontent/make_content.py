#!/usr/bin/env python3
"""Builds the testbed's configuration and update server content.

  make_content.py SOURCE OUT SIGNER KEY RC [NAME=LIBRARY ...]

From SOURCE (this folder) into OUT/www: cfg/files.lst (sizes filled in),
cfg/manifest.sig (signed by SIGNER with KEY: every published file, and the
libraries given as NAME=LIBRARY, as the shell installs or loads them),
zev/ the published files (SZDD ones made by mscompress, named with their
last character replaced by "_", all in lower case), pages/, and
OUT/shell.cfg.in with the program's version from RC (the serve script
fills in the host).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile


def main():
    source, out, signer, key, rc = sys.argv[1:6]
    libraries = sys.argv[6:]
    www = os.path.join(out, "www")
    shutil.rmtree(www, ignore_errors=True)
    for folder in ("cfg", "zev", "pages"):
        os.makedirs(os.path.join(www, folder))

    lines, entries = [], []
    with open(os.path.join(source, "files.in")) as spec, tempfile.TemporaryDirectory() as work:
        for raw in spec:
            raw = raw.split("#", 1)[0].strip()
            if not raw:
                continue
            fields = raw.split()
            name, time, date, form = fields[0], fields[-1], fields[-2], fields[-3]
            options = fields[1:-3]
            original = os.path.join(source, "files", name)
            if form == "szdd":
                copy = os.path.join(work, os.path.basename(name))
                shutil.copyfile(original, copy)
                subprocess.run(["mscompress", copy], check=True, stdout=subprocess.DEVNULL)
                published = os.path.join(www, "zev", (name[:-1] + "_").lower())
                os.makedirs(os.path.dirname(published), exist_ok=True)
                shutil.move(copy + "_", published)
            else:
                published = os.path.join(www, "zev", name.lower())
                os.makedirs(os.path.dirname(published), exist_ok=True)
                shutil.copyfile(original, published)
            size = os.path.getsize(original)
            lines.append(" ".join([name] + options + [str(size), date, time]))
            entries.append(f"{name}={original}")

    with open(os.path.join(www, "cfg", "files.lst"), "w", newline="\r\n") as files:
        files.write("\n".join(lines) + "\n")
    subprocess.run([signer, key, os.path.join(www, "cfg", "manifest.sig")] + entries + libraries, check=True)

    with open(rc) as script:
        match = re.search(r"FILEVERSION\s+(\d+),(\d+),(\d+),(\d+)", script.read())
    version = ".".join(match.groups()) if match else ""
    with open(os.path.join(source, "shell.cfg.in")) as template:
        text = template.read().replace("@VERSION@", version)
    with open(os.path.join(out, "shell.cfg.in"), "w") as cfg:
        cfg.write(text)
    for page in os.listdir(os.path.join(source, "pages")):
        shutil.copyfile(os.path.join(source, "pages", page), os.path.join(www, "pages", page))


if __name__ == "__main__":
    main()
