"""The checks that hold the game's art to a person's eye, over two things:

- the art as drawn from the table (zev_gamedata's work folder: the layout
  and a PNG per frame), frame by frame with the text fields placed on it;
- a screen state of the whole game (its golden image and the list of the
  texts drawn in it, "left top right bottom RRGGBB text" a line).

Every check returns its faults as sentences that name the picture or state,
the frame or field, and the figure measured.
"""
import json
import os
import re
import subprocess
import tempfile

from PIL import Image, ImageFont, ImageOps

MIN_CONTRAST = 4.5  # WCAG 2, normal text
TESSERACT = "/usr/bin/tesseract"


# Colours --------------------------------------------------------------------

def luminance(c):
    def channel(v):
        v /= 255.0
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4

    return 0.2126 * channel(c[0]) + 0.7152 * channel(c[1]) + 0.0722 * channel(c[2])


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def distance(a, b):
    return sum((a[i] - b[i]) ** 2 for i in range(3)) ** 0.5


def rgb(hex_text):
    v = int(hex_text, 16)
    return (v >> 16 & 255, v >> 8 & 255, v & 255)


def ground_of(image, box, ink, near=64):
    """The colour most of the pixels in box (grown by 2) are, leaving out
    the ink's own and those near it (its anti-aliased edge)."""
    l, t, r, b = box
    area = image.crop((max(0, l - 2), max(0, t - 2), min(image.width, r + 2), min(image.height, b + 2)))
    counts = {}
    for c, n in ((c, n) for n, c in area.getcolors(area.width * area.height)):
        if distance(c, ink) >= near:
            counts[c] = counts.get(c, 0) + n
    if not counts:
        return None
    return max(counts.items(), key=lambda kv: kv[1])[0]


def ink_count(image, box, ink, near=40):
    l, t, r, b = box
    area = image.crop((max(0, l), max(0, t), min(image.width, r), min(image.height, b)))
    return sum(n for n, c in area.getcolors(max(1, area.width * area.height)) if distance(c, ink) < near)


def text_width(font_path, size, text):
    """How many pixels wide `text` is in the face at `size`."""
    return int(round(ImageFont.truetype(font_path, size).getlength(text)))


# OCR ------------------------------------------------------------------------

def ocr(image, psm, whitelist=None, scale=3):
    """What tesseract reads in image (scaled up, on a border of its ground)."""
    big = image.convert("RGB").resize((image.width * scale, image.height * scale), Image.LANCZOS)
    big = ImageOps.expand(big, border=24, fill=big.getpixel((0, 0)))
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "ocr.png")
        big.save(path)
        args = [TESSERACT, path, "stdout", "--psm", str(psm)]
        if whitelist:
            args += ["-c", "tessedit_char_whitelist=" + whitelist]
        done = subprocess.run(args, capture_output=True, text=True, timeout=60)
    return done.stdout.strip()


def ocr_numbers(image, psm, scale):
    """The words with a digit that tesseract reads in image with some
    confidence (line patterns read as stray marks with little)."""
    big = image.convert("RGB").resize((image.width * scale, image.height * scale), Image.LANCZOS)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "ocr.png")
        big.save(path)
        done = subprocess.run([TESSERACT, path, "stdout", "--psm", str(psm), "tsv"], capture_output=True, text=True,
                              timeout=120)
    found = []
    for row in done.stdout.splitlines()[1:]:
        cells = row.split("\t")
        if len(cells) == 12 and re.search(r"\d", cells[11]) and float(cells[10]) >= 60:
            found.append("%s (%.0f%%)" % (cells[11], float(cells[10])))
    return found


def words(text):
    return re.sub(r"[^a-z0-9]+", " ", text.lower()).split()


# A screen state ---------------------------------------------------------------

class Text:
    def __init__(self, line):
        parts = line.split(" ", 5)
        self.box = tuple(int(v) for v in parts[:4])
        self.colour = rgb(parts[4])
        self.text = parts[5] if len(parts) > 5 else ""

    def __repr__(self):
        return "%r at %s" % (self.text, self.box)


class State:
    def __init__(self, name, image, texts):
        self.name = name
        self.image = image.convert("RGB")
        self.texts = texts

    @staticmethod
    def load(png, fields):
        with open(fields, encoding="cp1252", errors="replace") as f:  # the game's texts
            texts = [Text(line.rstrip("\n")) for line in f if line.strip()]
        name = os.path.splitext(os.path.basename(png))[0]
        return State(name, Image.open(png), texts)

    def visible(self, text):
        if not text.text.strip():
            return False  # an empty entry's caret
        l, t, r, b = text.box
        return r > 0 and b > 0 and l < self.image.width and t < self.image.height


def overlapping_texts(state):
    """(b) No two texts drawn in one state overlap."""
    faults = []
    shown = [t for t in state.texts if state.visible(t)]
    for i, a in enumerate(shown):
        for b in shown[i + 1:]:
            w = min(a.box[2], b.box[2]) - max(a.box[0], b.box[0])
            h = min(a.box[3], b.box[3]) - max(a.box[1], b.box[1])
            if w > 1 and h > 1:
                faults.append("%s: %r and %r overlap by %d x %d pixels" % (state.name, a, b, w, h))
    return faults


def low_contrast_texts(state):
    """(c) Every drawn text stands at least 4.5:1 from what is around it,
    and some of it is to be seen at all."""
    faults = []
    for t in state.texts:
        if not state.visible(t):
            continue
        if ink_count(state.image, t.box, t.colour) < 4:
            faults.append("%s: %r is covered (no pixel of its colour %02X%02X%02X)" % ((state.name, t) + t.colour))
            continue
        ground = ground_of(state.image, t.box, t.colour)
        if ground is None:
            continue
        ratio = contrast(ground, t.colour)
        if ratio < MIN_CONTRAST:
            faults.append("%s: %r stands %.2f:1 from its ground %02X%02X%02X" % ((state.name, t, ratio) + ground))
    return faults


def texts_under_tiles(state):
    """(b) No drawn text lies under the acronym's letter tiles: a text whose
    box is a fifth or more the tiles' ivory is hidden behind them."""
    faults = []
    for t in state.texts:
        if not state.visible(t):
            continue
        l, t_, r, b = t.box
        area = state.image.crop((max(0, l), max(0, t_), min(state.image.width, r), min(state.image.height, b)))
        size = max(1, area.width * area.height)
        face = sum(n for n, c in area.getcolors(size) if c[:3] == TILE_FACE)
        share = 2 if t.colour == TILE_FACE else 5  # ivory text is not its own cover
        if face * share >= size:
            faults.append("%s: %r lies under the letter tiles (%d%% of its box)" % (state.name, t, 100 * face // size))
    return faults


def blanked(state):
    """The state with every drawn text painted over in its ground."""
    image = state.image.copy()
    for t in state.texts:
        if not state.visible(t):
            continue
        ground = ground_of(state.image, t.box, t.colour) or (0, 0, 0)
        l, t_, r, b = t.box
        image.paste(ground, (max(0, l - 2), max(0, t_ - 2), min(image.width, r + 2), min(image.height, b + 2)))
    return image


def digits_without_texts(state):
    """(d) With its texts blanked, nothing in the state reads as a number."""
    found = ocr_numbers(blanked(state), 11, 2)
    return ["%s: the pictures read %s with the texts blanked" % (state.name, " ".join(found))] if found else []


def title_reads_as(state, wanted):
    """(a) A title the bot sent is drawn, and OCR reads it where it stands,
    in the ink of its colour."""
    drawn = [t for t in state.texts if t.text == wanted and state.visible(t)]
    if not drawn:
        return ["%s: %r is not drawn" % (state.name, wanted)]
    t = drawn[0]
    l, top, r, b = t.box
    crop = state.image.crop((max(0, l - 3), max(0, top - 3), min(state.image.width, r + 3),
                             min(state.image.height, b + 3)))
    read = ocr(ink_only(crop, t.colour), 7)
    if " ".join(words(wanted)) in " ".join(words(read)):
        return []
    return ["%s: the title %r reads %r" % (state.name, wanted, read)]


TILE_INK = (36, 26, 18)
TILE_FACE = (255, 255, 204)  # the ivory of the tiles as the built-in palette has it


def acronym_reads_as(state, wanted):
    """(a) The acronym's tiles read as the letters the bot sent: the dark ink
    on the light tiles, left to right."""
    image = state.image
    pixels = image.load()
    # The tiles' row: the band of lines most covered by their ivory in runs
    # as wide as a tile's face (a panel's wide ivory line is no tile), as
    # tall as a tile.
    def tile_ivory(y):
        covered = run = 0
        for x in range(image.width + 1):
            if x < image.width and pixels[x, y] == TILE_FACE:
                run += 1
                continue
            covered += run if 12 <= run <= 64 else 0
            run = 0
        return covered

    counts = [tile_ivory(y) for y in range(image.height)]
    best = max(range(image.height), key=lambda y: counts[y])
    if counts[best] < 20:
        return ["%s: no letter tiles are to be seen" % state.name]
    # Each tile: a run of ivory along that line; the face's height is read
    # down its left margin, beside the letter.
    spans, start = [], None
    for x in range(image.width + 1):
        face = x < image.width and pixels[x, best] == TILE_FACE
        if face and start is None:
            start = x
        elif not face and start is not None:
            if 12 <= x - start <= 64:
                spans.append((start, x))
            start = None
    margin = spans[0][0] + 1 if spans else 0
    top = bottom = best
    while top > 0 and pixels[margin, top - 1] == TILE_FACE:
        top -= 1
    while bottom < image.height - 1 and pixels[margin, bottom + 1] == TILE_FACE:
        bottom += 1
    box = (spans[0][0], top, spans[-1][1], bottom + 1) if spans else (0, top, 0, bottom + 1)
    sheet = Image.new("RGB", (sum(b - a + 8 for a, b in spans) + 8, bottom + 1 - top), (255, 255, 255))
    x = 8
    for a, b in spans:
        sheet.paste(ink_only(image.crop((a + 2, top, b - 2, bottom + 1)), TILE_INK, near=120), (x, 0))
        x += b - a + 8
    read = ocr(sheet, 7, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", scale=2).replace(" ", "")
    if read == wanted:
        return []
    return ["%s: the tiles at %s read %r, not %r" % (state.name, box, read, wanted)]


# The art as drawn from the table ---------------------------------------------

class Art:
    """zev_gamedata's work folder: the layout and the drawn frames."""

    def __init__(self, folder):
        self.folder = folder
        with open(os.path.join(folder, "layout.json"), encoding="utf-8") as f:
            self.layout = json.load(f)
        self._frames = {}

    def pictures(self):
        return self.layout["pictures"]

    def frame(self, picture, number):
        key = (picture["id"], number)
        if key not in self._frames:
            image = Image.open(os.path.join(self.folder, str(picture["id"]), "%d.png" % number))
            indices = Image.frombytes("L", image.size, image.tobytes())
            alpha = indices.point(lambda v: 0 if v == 0 else 255)
            rgba = image.convert("RGB").convert("RGBA")
            rgba.putalpha(alpha)
            self._frames[key] = rgba
        return self._frames[key]

    def frames(self):
        for picture in self.pictures():
            for run in picture["runs"]:
                for i in range(run["count"]):
                    yield picture, run, run["first"] + i


def on_ground(rgba, ground=(0, 0, 0)):
    base = Image.new("RGB", rgba.size, ground)
    base.paste(rgba, (0, 0), rgba)
    return base


def ink_only(image, ink, near=110):
    """Black where the image is near the ink's colour, white elsewhere: what
    a reader of that colour sees."""
    mask = Image.new("L", image.size, 255)
    pixels = image.convert("RGB").load()
    out = mask.load()
    for y in range(image.height):
        for x in range(image.width):
            if distance(pixels[x, y], ink) < near:
                out[x, y] = 0
    return mask.convert("RGB")


def card_reads(art, picture_id, frame, wanted):
    """(a) An instruction card's frame shows its rules: OCR reads `wanted`
    in the dark ink written on it."""
    picture = next(p for p in art.pictures() if p["id"] == picture_id)
    image = on_ground(art.frame(picture, frame), (255, 255, 255))
    read = ocr(ink_only(image, TILE_INK, near=120), 6, scale=2)
    if " ".join(words(wanted)) in " ".join(words(read)):
        return []
    return ["picture %d frame %d: the card reads %r, not %r" % (picture_id, frame, read, wanted)]


def tiles_without_letters(art):
    """(a) Each letter tile at rest (the last frame of its coming run) shows
    its letter: read in threes, as the acronyms stand, by their dark ink."""
    tiles = []
    for picture, run, number in art.frames():
        if run["look"] == "tile" and number == run["first"] + run["count"] - 1:
            frame = on_ground(art.frame(picture, number), (255, 255, 255))
            inner = frame.crop((5, 5, frame.width - 5, frame.height - 9))
            tiles.append((picture["id"], number, run["arg"], inner.convert("L").point(lambda v: 0 if v < 110 else 255)))
    faults = []
    for k in range(0, len(tiles), 3):
        group = tiles[k:k + 3]
        width = max(t[3].width for t in group) + 4
        sheet = Image.new("L", (width * len(group), max(t[3].height for t in group)), 255)
        for j, t in enumerate(group):
            sheet.paste(t[3], (j * width, 0))
        wanted = "".join(t[2] for t in group)
        read = ocr(sheet, 7, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", scale=2).replace(" ", "")
        if read != wanted or not all(t[2] for t in group):
            faults.append("picture %d frames %s: the tiles of %r read %r" %
                          (group[0][0], ",".join(str(t[1]) for t in group), wanted, read))
    return faults


def placed_boxes(run):
    return [(f, tuple(f["rect"])) for f in run["fields"]]


def overlapping_fields(art):
    """(b) No two text fields placed on one frame overlap."""
    faults = []
    for picture in art.pictures():
        for run in picture["runs"]:
            boxes = placed_boxes(run)
            for i, (fa, a) in enumerate(boxes):
                for fb, b in boxes[i + 1:]:
                    w = min(a[2], b[2]) - max(a[0], b[0])
                    h = min(a[3], b[3]) - max(a[1], b[1])
                    if w > 0 and h > 0:
                        faults.append("picture %d frame %d: fields of styles %d and %d overlap by %d x %d" %
                                      (picture["id"], run["first"], fa["style"], fb["style"], w, h))
    return faults


def low_contrast_fields(art, drawn_in=None, least=MIN_CONTRAST):
    """(c) A field's colour stands at least `least` (4.5:1) from the frame's
    pixels under it (where the frame has pixels there). `drawn_in` maps the
    styles that the game draws in more than their first colour to the
    indices of those colours."""
    faults = []
    for picture in art.pictures():
        for run in picture["runs"]:
            for field in run["fields"]:
                frame = art.frame(picture, run["first"])
                l, t, r, b = field["rect"]
                area = frame.crop((l, t, r, b))
                counts = {}
                for n, c in area.getcolors(max(1, area.width * area.height)):
                    if c[3]:
                        counts[c[:3]] = counts.get(c[:3], 0) + n
                if not counts or sum(counts.values()) < area.width * area.height // 2:
                    continue  # drawn over another picture's art: seen in the states
                ground = max(counts.items(), key=lambda kv: kv[1])[0]
                for k in (drawn_in or {}).get(field["style"], (0,)):
                    ratio = contrast(ground, rgb(field["colours"][k]))
                    if ratio < least:
                        faults.append("picture %d frame %d: style %d (%s) stands %.2f:1 from %02X%02X%02X" %
                                      ((picture["id"], run["first"], field["style"], field["colours"][k], ratio) +
                                       ground))
    return faults


# The palette's first and last ten entries (but the transparent 0) show on
# the screen in the system's colours, not the table's: the table's black at
# 255 shows white.
SYSTEM_ENTRIES = frozenset(range(1, 10)) | frozenset(range(246, 256))


def system_entries_in_frames(art):
    """(e) No frame is drawn in the system's entries of the palette: the
    screen shows them in the system's colours, whatever the table holds."""
    faults = []
    for picture in art.pictures():
        for run in picture["runs"]:
            for number in range(run["first"], run["first"] + run["count"]):
                path = os.path.join(art.folder, str(picture["id"]), "%d.png" % number)
                with Image.open(path) as image:
                    counts = image.histogram()
                used = {i: counts[i] for i in SYSTEM_ENTRIES if counts[i]}
                if used:
                    faults.append("picture %d frame %d: %d pixels in the system's entries %s" %
                                  (picture["id"], number, sum(used.values()),
                                   ",".join(str(i) for i in sorted(used))))
    return faults


def digits_in_frames(art):
    """(d) No frame reads as a number: the frames of each picture laid out
    on one sheet, read at once."""
    faults = []
    for picture in art.pictures():
        seen = {}
        for run in picture["runs"]:
            for i in range(run["count"]):
                frame = art.frame(picture, run["first"] + i)
                seen.setdefault(frame.tobytes(), (run["first"] + i, frame))
        for number, frame in seen.values():
            if frame.width < 12 or frame.height < 12:
                continue
            found = ocr_numbers(on_ground(frame), 11, 2 if frame.width * frame.height < 200000 else 1)
            if found:
                faults.append("picture %d frame %d reads %s" % (picture["id"], number, " ".join(found)))
    return faults


def flat_pictures(art):
    """(e) Every picture has drawn content beyond a flat fill, and the state
    frames of each button differ from one another."""
    faults = []
    for picture in art.pictures():
        colours = set()
        for picture_, run, number in ((picture, r, r["first"]) for r in picture["runs"]):
            frame = art.frame(picture, number)
            found = frame.getcolors(frame.width * frame.height) or []
            colours.update(c for n, c in found if c[3])
        if len(colours) < 3:
            faults.append("picture %d is flat: %d colours" % (picture["id"], len(colours)))
        states = {}
        for run in picture["runs"]:
            m = re.match(r"(button|up|down|check|radio)-(off|on)$", run["look"])
            if m:
                key = (m.group(1), run["arg"], tuple(run["rect"][2:]))
                states.setdefault(key, []).append(art.frame(picture, run["first"]))
        for key, frames in states.items():
            for i, a in enumerate(frames):
                for b in frames[i + 1:]:
                    if a.tobytes() == b.tobytes():
                        faults.append("picture %d: two %s states look the same" % (picture["id"], key[0]))
    return faults


# Looks that lay a ground for the widgets and texts on them: the game's
# panels (a run without a look of its own is one), plates, screens and
# buttons.
GROUND_LOOKS = {"panel", "plate", "backdrop", "category", "button-off", "button-on"}


def ground_rows(frame, fields, margin):
    """The colour most of each row of `frame` is, from `margin` below its top
    to `margin` above its foot, leaving out its sides and the fields (grown
    by 3, where a well may lie): None for a row with little left to see."""
    pixels = frame.load()
    step = max(1, frame.width // 160)  # a screen's rows, a pixel in a few
    boxes = [(f["rect"][0] - 3, f["rect"][1] - 3, f["rect"][2] + 3, f["rect"][3] + 3) for f in fields]
    rows = []
    for y in range(margin, frame.height - margin):
        counts = {}
        for x in range(margin, frame.width - margin, step):
            if any(l <= x < r and t <= y < b for l, t, r, b in boxes):
                continue
            c = pixels[x, y]
            if c[3]:
                counts[c[:3]] = counts.get(c[:3], 0) + 1
        seen = sum(counts.values())
        rows.append(max(counts.items(), key=lambda kv: kv[1])[0] if seen >= 8 else None)
    return rows


def banded_grounds(art, least_rows=3):
    """(e) A panel's, a screen's or a button's ground is one colour from its
    top to its foot: a band of another colour across it (a gradient the
    palette's far-apart steps turn into a hard edge) cuts the widgets and
    texts that stand across it in two."""
    faults = []
    for picture in art.pictures():
        for run in picture["runs"]:
            width, height = run["rect"][2] - run["rect"][0], run["rect"][3] - run["rect"][1]
            look = run["look"] or ("panel" if run["pattern"] == "plain" else "")
            if look not in GROUND_LOOKS or height < 24 or width < 24:
                continue
            frame = art.frame(picture, run["first"])
            margin = min(14, width // 5, height // 4) + 3  # past the rounded corners and the top's light
            rows = ground_rows(frame, run["fields"], margin)
            runs = []  # (colour, first row, rows)
            for y, c in enumerate(rows):
                if c is None:
                    continue
                if runs and runs[-1][0] == c:
                    runs[-1][2] += 1
                else:
                    runs.append([c, y + margin, 1])
            bands = [b for b in runs if b[2] >= least_rows]
            for above, below in zip(bands, bands[1:]):
                if above[0] != below[0]:
                    faults.append("picture %d frame %d: its ground turns from %02X%02X%02X to %02X%02X%02X at row %d"
                                  % ((picture["id"], run["first"]) + above[0] + below[0] + (below[1],)))
                    break
    return faults


# Art over the texts and art that is missing -----------------------------------

def crossing_lines(state, min_share=0.7, min_contrast=2.0):
    """(b) No line of art crosses a drawn text: a row of pixels between the
    letters' top and foot that is, but for the letters, mostly one colour
    that is not the ground and stands out from it (a panel's rim drawn
    across the text)."""
    faults = []
    for t in state.texts:
        if not state.visible(t):
            continue
        l, top, r, b = (max(0, t.box[0]), max(0, t.box[1]), min(state.image.width, t.box[2]),
                        min(state.image.height, t.box[3]))
        if r - l < 8 or b - top < 4:
            continue
        ground = ground_of(state.image, t.box, t.colour)
        if ground is None:
            continue
        pixels = state.image.load()
        # Only the lines the letters stand on: the box is as tall as the
        # face's line, which may reach over a panel's rim above or below.
        inked = [y for y in range(top, b) if any(distance(pixels[x, y], t.colour) < 40 for x in range(l, r))]
        if len(inked) < 3:
            continue
        for y in range(inked[0] + 1, inked[-1]):
            counts = {}
            for x in range(l, r):
                c = pixels[x, y]
                if distance(c, t.colour) >= 64:  # the letters' own pixels do not count
                    counts[c] = counts.get(c, 0) + 1
            if not counts:
                continue
            colour, n = max(counts.items(), key=lambda kv: kv[1])
            if (n >= min_share * sum(counts.values()) and n >= (r - l) // 2 and distance(colour, ground) >= 24
                    and contrast(colour, ground) >= min_contrast):
                faults.append("%s: %r is crossed by a line of %02X%02X%02X at y %d" % ((state.name, t) + colour + (y,)))
                break
    return faults


# Texts of the game that end in dots by themselves; any other drawn text that
# does was cut short to fit its field.
DOTTED = ("Find My Friends...", "Choose a Room...", "Please Stand By...", "Loading game rooms...", "Searching...")


def cut_texts(state):
    """(b) No text is cut short to fit its field (drawn ending in "...")."""
    return ["%s: %r is cut short to fit its field" % (state.name, t) for t in state.texts
            if state.visible(t) and t.text.endswith("...") and t.text not in DOTTED]


def game_area_origin(state):
    """Where the 640 x 480 game area (the pictures' coordinates) stands in the
    state's window: in its middle."""
    return (state.image.width - 640) // 2, (state.image.height - 480) // 2


def frame_rect(art, picture_id, frame):
    picture = next(p for p in art.pictures() if p["id"] == picture_id)
    run = next(r for r in picture["runs"] if r["first"] <= frame < r["first"] + r["count"])
    return picture, run, tuple(run["rect"])


def unlabelled_buttons(state, art, picture_id, frames):
    """(e) Every one of the buttons (their base frames) carries a drawn text."""
    ox, oy = game_area_origin(state)
    faults = []
    for frame in frames:
        _, _, (l, t, r, b) = frame_rect(art, picture_id, frame)
        box = (l + ox, t + oy, r + ox, b + oy)
        inside = [x for x in state.texts if state.visible(x) and x.box[0] >= box[0] - 2 and x.box[2] <= box[2] + 2
                  and x.box[1] >= box[1] - 2 and x.box[3] <= box[3] + 2]
        if not inside:
            faults.append("%s: the button of picture %d frame %d at %s shows no label" %
                          (state.name, picture_id, frame, box))
    return faults


def covered_art(state, art, picture_id, frames, state_frame, least=0.9):
    """(e) A widget's state art is seen where it stands: at each base frame,
    at least `least` of the state frame's drawn pixels are in the state."""
    ox, oy = game_area_origin(state)
    picture, _, _ = frame_rect(art, picture_id, state_frame)
    look = art.frame(picture, state_frame)
    faults = []
    for frame in frames:
        _, _, (l, t, _, _) = frame_rect(art, picture_id, frame)
        seen = drawn = 0
        for y in range(look.height):
            for x in range(look.width):
                c = look.getpixel((x, y))
                if not c[3]:
                    continue
                drawn += 1
                seen += distance(state.image.getpixel((l + ox + x, t + oy + y)), c[:3]) < 24
        if drawn and seen < least * drawn:
            faults.append("%s: picture %d frame %d's look (frame %d) is covered, %d%% of it seen" %
                          (state.name, picture_id, frame, state_frame, 100 * seen // drawn))
    return faults


def marks_over_fields(art):
    """(b) No mark (a star drawn beside a row) lies over a text field of
    another frame of its picture: the screens show them together."""
    faults = []
    for picture in art.pictures():
        fields = []
        for run in picture["runs"]:
            l, t = run["rect"][:2]
            for f in run["fields"]:
                fl, ft, fr, fb = f["rect"]
                fields.append((run["first"], f["style"], (l + fl, t + ft, l + fr, t + fb)))
        for run in (r for r in picture["runs"] if r["look"] == "mark"):
            a = run["rect"]
            for first, style, b in fields:
                w = min(a[2], b[2]) - max(a[0], b[0])
                h = min(a[3], b[3]) - max(a[1], b[1])
                if w > 0 and h > 0:
                    faults.append("picture %d frame %d: the mark lies over style %d of frame %d by %d x %d" %
                                  (picture["id"], run["first"], style, first, w, h))
    return faults


def under_a_panel(state, art, picture_id, frame):
    """The state without the texts that a panel up over the screen (a
    picture's frame) hides: what is under it is not seen, by design. A text
    across its edge is hidden in part; one inside it with not a pixel of its
    colour (exactly: the panel's buttons are drawn in near greys) is wholly
    under it. The panel's own texts stay."""
    ox, oy = game_area_origin(state)
    _, _, (l, t, r, b) = frame_rect(art, picture_id, frame)
    l, t, r, b = l + ox, t + oy, r + ox, b + oy

    def hidden(x):
        inside = x.box[0] >= l and x.box[1] >= t and x.box[2] <= r and x.box[3] <= b
        apart = x.box[2] <= l or x.box[0] >= r or x.box[3] <= t or x.box[1] >= b
        return not apart and (not inside or ink_count(state.image, x.box, x.colour, near=1) < 4)

    return State(state.name, state.image, [x for x in state.texts if not hidden(x)])


ART_LABEL_INK = (255, 255, 204)  # the art's ivory letters in the built-in palette


def art_labels_read(state, art, picture_id, frames, word):
    """(a) The buttons whose art writes their label (base frames of a
    picture) read `word`, each where it stands, in the ink of its ivory
    letters (on the off and the on look alike)."""
    ox, oy = game_area_origin(state)
    faults = []
    for frame in frames:
        _, _, (l, t, r, b) = frame_rect(art, picture_id, frame)
        crop = state.image.crop((l + ox - 2, t + oy - 2, r + ox + 2, b + oy + 6))
        read = ocr(ink_only(crop, ART_LABEL_INK, near=40), 7, scale=4)
        if word.lower() not in words(read):
            faults.append("%s: the button of picture %d frame %d reads %r, not %r" %
                          (state.name, picture_id, frame, read, word))
    return faults


# Like labels ------------------------------------------------------------------

def stroke_width(image, box, ink, near=64):
    """How wide the letters' strokes are: the mean length of the runs of ink
    along the box's lines (a bold face's are longer than a plain one's)."""
    l, t, r, b = box
    pixels = image.load()
    runs = total = 0
    for y in range(max(0, t), min(image.height, b)):
        run = 0
        for x in range(max(0, l), min(image.width, r) + 1):
            if x < min(image.width, r) and distance(pixels[x, y], ink) < near:
                run += 1
            elif run:
                runs, total, run = runs + 1, total + run, 0
    return total / runs if runs else 0.0


def in_game_area(state, text, box):
    """Whether `text` lies in `box` (left, top, right, bottom) of the 640 x
    480 game area, wherever the state's window places it."""
    ox, oy = game_area_origin(state)
    l, t, r, b = box
    return text.box[0] >= l + ox and text.box[1] >= t + oy and text.box[2] <= r + ox and text.box[3] <= b + oy


def unlike_styles(state, labels, within=(-1000, -1000, 2000, 2000), most_apart=1.35):
    """(b) Labels of one kind (a group of radio buttons, the heads of a
    list's columns, a row of push buttons; those `within` a box of the game
    area) are drawn alike: in one colour, on lines of one height and in
    strokes of one weight."""
    drawn = [t for t in state.texts if state.visible(t) and t.text in labels and in_game_area(state, t, within)]
    if len(drawn) < 2:
        return []
    faults = []
    colours = sorted(set(t.colour for t in drawn))
    if len(colours) > 1:
        faults.append("%s: %s are drawn in %d colours: %s" %
                      (state.name, drawn, len(colours), ", ".join("%02X%02X%02X" % c for c in colours)))
    heights = sorted(set(t.box[3] - t.box[1] for t in drawn))
    if heights[-1] - heights[0] > 1:
        faults.append("%s: %s stand on lines %d to %d pixels high" % (state.name, drawn, heights[0], heights[-1]))
    strokes = [(stroke_width(state.image, t.box, t.colour), t) for t in drawn]
    thin, thick = min(strokes, key=lambda s: s[0]), max(strokes, key=lambda s: s[0])
    if thin[0] and thick[0] / thin[0] > most_apart:
        faults.append("%s: %r's strokes are %.1f pixels wide, %r's %.1f" %
                      (state.name, thick[1], thick[0], thin[1], thin[0]))
    return faults


def small_labels(state, small, large):
    """(a) Labels a player must read at a glance (a button's "-" and "+")
    stand on lines at least as high as those of the labels `large` beside
    them: a label whose field is too low for its size is drawn in the
    smallest type instead."""
    high = lambda t: t.box[3] - t.box[1]
    drawn = [t for t in state.texts if state.visible(t)]
    beside = [t for t in drawn if t.text in large]
    if not beside:
        return []
    least = min(high(t) for t in beside)
    return ["%s: %r stands on a line %d pixels high, %r on one %d high" % (state.name, t, high(t), min(
        beside, key=high), least) for t in drawn if t.text in small and high(t) < least]


def black_margins(state, most=0.05):
    """(e) A window larger than the game area is drawn to its edges: the
    margins around the 640 x 480 game area are no barer than the game area
    itself (their share of pure black pixels, where the backdrop was not
    laid, stands at most 5 points above the game area's; a screen on black
    is black to the edges)."""
    if state.image.width <= 640 and state.image.height <= 480:
        return []
    ox, oy = game_area_origin(state)
    pixels = state.image.load()
    black = {True: 0, False: 0}
    seen = {True: 0, False: 0}
    for y in range(state.image.height):
        for x in range(state.image.width):
            inside = ox <= x < ox + 640 and oy <= y < oy + 480
            seen[inside] += 1
            black[inside] += pixels[x, y] == (0, 0, 0)
    margin, area = black[False] / max(1, seen[False]), black[True] / max(1, seen[True])
    if margin > area + most:
        return ["%s: %.0f%% of the window around the game area is bare black, %.0f%% of the game area" %
                (state.name, 100 * margin, 100 * area)]
    return []


def margin_offsets(state):
    """The game's margin offsets' two parts (a, b) in the state's window:
    seven tenths of the margins of the largest layout the window holds."""
    w, h = state.image.size
    mx, my = ((1024 - 640) // 2, (768 - 480) // 2) if w >= 1024 and h >= 768 else (
        ((800 - 640) // 2, (600 - 480) // 2) if w >= 800 and h >= 600 else (0, 0))
    return mx * 7 // 10, my * 7 // 10


def empty_panels(state, art, picture_id, frame, offset, least=0.6):
    """(e) A panel the screen shows (frame `frame`, placed by `offset` from
    the margin offsets) carries a text: a box with nothing in it looks like
    something failed to come up."""
    _, _, (l, t, r, b) = frame_rect(art, picture_id, frame)
    picture = next(p for p in art.pictures() if p["id"] == picture_id)
    drawn = art.frame(picture, frame)
    ox, oy = game_area_origin(state)
    dx, dy = offset(*margin_offsets(state))
    left, top = l + ox + dx, t + oy + dy
    pixels, shown = drawn.load(), state.image.load()
    opaque = same = 0
    for y in range(drawn.height):
        for x in range(drawn.width):
            if not pixels[x, y][3] or not (0 <= left + x < state.image.width and 0 <= top + y < state.image.height):
                continue
            opaque += 1
            same += pixels[x, y][:3] == shown[left + x, top + y]
    if not opaque or same < least * opaque:
        return []
    inside = [tx for tx in state.texts if state.visible(tx) and left <= (tx.box[0] + tx.box[2]) // 2 < left + drawn.width
              and top <= (tx.box[1] + tx.box[3]) // 2 < top + drawn.height]
    if inside:
        return []
    return ["%s: picture %d frame %d stands at (%d, %d) with nothing in it" % (state.name, picture_id, frame, left, top)]


def unlike_grounds(state, labels):
    """(c) Texts of one kind (the rows of a list's column) stand on one
    ground: a row past the others' ground is drawn on another."""
    drawn = [t for t in state.texts if state.visible(t) and t.text in labels]
    grounds = {}
    for t in drawn:
        grounds.setdefault(ground_of(state.image, t.box, t.colour), []).append(t)
    if len(grounds) < 2:
        return []
    return ["%s: %s stand on %d grounds: %s" % (state.name, drawn, len(grounds), "; ".join(
        "%02X%02X%02X under %s" % (g + (", ".join(repr(t.text) for t in ts),)) for g, ts in grounds.items()))]


def lone_captions(state, beside=80, below=40):
    """(b) A caption (a text ending in ":") stands with what it names: another
    field (a text, or an entry's caret) on its line to its right or just
    beneath it."""
    def names(caption, other):
        l, t, r, b = caption.box
        ol, ot, orr, ob = other.box
        on_line = ot < b and ob > t and l < ol <= r + beside
        under = ol < r and orr > l and b <= ot <= b + below
        return on_line or under

    faults = []
    for t in state.texts:
        if state.visible(t) and t.text.rstrip().endswith(":"):
            if not any(o is not t and names(t, o) for o in state.texts):
                faults.append("%s: the caption %r stands alone, with no field beside or beneath it" % (state.name, t))
    return faults


# Where the composition screen hangs the acronym's tiles (centred on its x)
# and the most letters an acronym has; two letters of most pairs stand 5
# pixels apart, the others closer.
ACRONYM_CENTRE_X = 314
ACRONYM_MOST_LETTERS = 7
LETTER_GAP = 5
BOARD_PICTURE = 11000
BOARD_LAYER_LEFT = (1024 - 640) // 2  # the board's layer spans 1024 x 768 around the game area


def tiles_over_the_board(art):
    """(b) The longest acronym's tiles, laid out as the composition screen
    lays them (each tile's width and the gaps between), end before the score
    board's column in the 640 x 480 layout (its first background frame)."""
    tiles = [(p["id"], r["rect"][2] - r["rect"][0]) for p in art.pictures() for r in p["runs"] if r["look"] == "tile"]
    widths = [w for _, w in tiles]
    board = next(p for p in art.pictures() if p["id"] == BOARD_PICTURE)
    board_left = next(r for r in board["runs"] if r["first"] == 1)["rect"][0] - BOARD_LAYER_LEFT
    total = ACRONYM_MOST_LETTERS * max(widths) + (ACRONYM_MOST_LETTERS - 1) * LETTER_GAP
    right = ACRONYM_CENTRE_X - total // 2 + total
    if right <= board_left:
        return []
    return ["picture %d: %d tiles %d wide end at x %d, over the score board from x %d" %
            (tiles[0][0], ACRONYM_MOST_LETTERS, max(widths), right, board_left)]


# Pictures where they stand ----------------------------------------------------

WINDOW_SIZES = ((640, 480), (800, 600), (1024, 768))
BOARD_LAYER_TOP = (768 - 480) // 2


def margin_parts(size):
    """Seven tenths of the margins between a window and the 640 x 480 game
    area in its middle: how far the screens fly their panels out."""
    w, h = size
    return (w - 640) // 2 * 7 // 10, (h - 480) // 2 * 7 // 10


def boxes_in_window(art, places, k):
    """Where the pictures of `places` (name, picture, frame or one frame a
    window size, and the move (dx, dy) by the margins' parts) stand in the
    game area of window size k of WINDOW_SIZES: (name, picture, frame, box)."""
    a, b = margin_parts(WINDOW_SIZES[k])
    boxes = []
    for name, picture, frames, move in places:
        frame = frames[k] if isinstance(frames, tuple) else frames
        l, t, r, bottom = frame_rect(art, picture, frame)[2]
        dx, dy = move(a, b)
        boxes.append((name, picture, frame, (l + dx, t + dy, r + dx, bottom + dy)))
    return boxes


def placed_overlaps(art, places, nested=()):
    """(b) No two pictures shown at once (`places`, as boxes_in_window takes
    them) lie over each other in any window size, but those drawn one inside
    the other by design (`nested`: inner name, outer name)."""
    faults = []
    for k, size in enumerate(WINDOW_SIZES):
        boxes = boxes_in_window(art, places, k)
        for i, (na, pa, fa, ra) in enumerate(boxes):
            for nb, pb, fb, rb in boxes[i + 1:]:
                w = min(ra[2], rb[2]) - max(ra[0], rb[0])
                h = min(ra[3], rb[3]) - max(ra[1], rb[1])
                if w <= 0 or h <= 0:
                    continue
                inside = lambda x, y: x[0] >= y[0] and x[1] >= y[1] and x[2] <= y[2] and x[3] <= y[3]
                if ((na, nb) in nested and inside(ra, rb)) or ((nb, na) in nested and inside(rb, ra)):
                    continue
                faults.append("%d x %d: the %s (picture %d frame %d at %s) and the %s (picture %d frame %d at %s) "
                              "overlap by %d x %d" % (size + (na, pa, fa, ra, nb, pb, fb, rb, w, h)))
    return faults


def centred_ink(font_path, size, text, left, right):
    """Where the letters of `text` stand (x of the first and past the last
    inked pixel) when it is centred between left and right in the face at
    `size` (a leading blank takes room, but draws nothing)."""
    font = ImageFont.truetype(font_path, size)
    start = left + (right - left - font.getlength(text)) / 2
    letters = text.lstrip()
    start += font.getlength(text[:len(text) - len(letters)])
    ink = font.getbbox(letters)
    return int(start + ink[0]), int(round(start + ink[2]))


def figures(frame):
    """The figures a frame draws on its ground (its commonest colour): the
    boxes of the pieces of pixels of other colours, touching across their
    corners too, but those that reach a quarter of the frame across or down
    (a pattern over the whole frame, a line along its edge)."""
    width, height = frame.size
    pixels = frame.convert("RGB").tobytes()
    colours = [pixels[i:i + 3] for i in range(0, len(pixels), 3)]
    counts = {}
    for c in colours:
        counts[c] = counts.get(c, 0) + 1
    ground = max(counts.items(), key=lambda kv: kv[1])[0]
    seen = bytearray(width * height)
    found = []
    for start in range(width * height):
        if seen[start] or colours[start] == ground:
            continue
        seen[start] = 1
        stack, box = [start], [width, height, -1, -1]
        while stack:
            at = stack.pop()
            x, y = at % width, at // width
            box = [min(box[0], x), min(box[1], y), max(box[2], x + 1), max(box[3], y + 1)]
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    nx, ny = x + dx, y + dy
                    if 0 <= nx < width and 0 <= ny < height:
                        n = ny * width + nx
                        if not seen[n] and colours[n] != ground:
                            seen[n] = 1
                            stack.append(n)
        if box[2] - box[0] < width // 4 and box[3] - box[1] < height // 4:
            found.append(tuple(box))
    return found


# The backdrops' layer spans 1024 x 768 centred on the game area.
BACKDROP_LAYER = ((1024 - 640) // 2, (768 - 480) // 2)


def cut_figures(art, picture_id, frames, screens):
    """(b) No figure of a backdrop (a picture on the backdrops' layer, one
    frame a window size of WINDOW_SIZES) stands partly under a picture that
    one of the screens shown over it places (`screens`: name, places as
    boxes_in_window takes them): wholly under it, or clear of it."""
    picture = next(p for p in art.pictures() if p["id"] == picture_id)
    faults = []
    for k, size in enumerate(WINDOW_SIZES):
        l, t = frame_rect(art, picture_id, frames[k])[2][:2]
        ox, oy = l - BACKDROP_LAYER[0], t - BACKDROP_LAYER[1]
        shown = [(fl + ox, ft + oy, fr + ox, fb + oy) for fl, ft, fr, fb in figures(art.frame(picture, frames[k]))]
        for screen, places in screens:
            for name, over, frame, box in boxes_in_window(art, places, k):
                for figure in shown:
                    w = min(figure[2], box[2]) - max(figure[0], box[0])
                    h = min(figure[3], box[3]) - max(figure[1], box[1])
                    inside = all(figure[i] >= box[i] for i in (0, 1)) and all(figure[i] <= box[i] for i in (2, 3))
                    if w > 0 and h > 0 and not inside:
                        faults.append("%d x %d: picture %d frame %d's figure at %s stands half under the %s's %s "
                                      "(picture %d frame %d at %s)" % (size + (picture_id, frames[k], figure, screen,
                                                                               name, over, frame, box)))
    return faults


def wrapped_size(font_path, field, text):
    """The largest of a field's sizes at which `text`, wrapped at its blanks,
    stands whole in the field (its lines as wide as the field, as many as
    its style allows and its height holds, each as high as the face's line),
    or None."""
    l, t, r, b = field["rect"]
    for size in field["sizes"]:
        font = ImageFont.truetype(font_path, size)
        holds = (b - t) // sum(font.getmetrics())
        most = min(holds, field["lines"]) if field["lines"] else holds
        lines = []
        for word in text.split():
            tried = (lines[-1] + " " + word) if lines else word
            if lines and font.getlength(tried) <= r - l:
                lines[-1] = tried
            else:
                lines.append(word)
        if len(lines) <= most and all(font.getlength(line) <= r - l for line in lines):
            return size
    return None
