"""The looks of the game's art, one function a look, each drawing one frame
of a run into an RGBA image of the frame's size."""
import colorsys
import json
import math

from PIL import Image, ImageDraw, ImageFont

import art_colours as colours

NIGHT = (14, 22, 52)
NIGHT_LIGHT = (34, 50, 104)
GOLD = (230, 182, 70)
GOLD_DARK = (132, 96, 34)
IVORY = (248, 238, 212)
IVORY_SHADE = (214, 196, 156)
INK = (36, 26, 18)
CLEAR = (0, 0, 0, 0)

# Outlines larger than this are areas of the screen, not things: no rim.
RIM_AREA_LIMIT = 200 * 200
# Looks whose frames differ from one another along their run.
ANIMATED = {"tile", "tile-leaving", "progress", "level", "pulse", "outline"}


class Faces:
    """The display face (titles, tiles, labels) and the text face."""

    def __init__(self, display, text):
        self._paths = {"display": display, "text": text}
        self._fonts = {}

    def get(self, kind, size):
        key = (kind, size)
        if key not in self._fonts:
            self._fonts[key] = ImageFont.truetype(self._paths[kind], size)
        return self._fonts[key]


def cache_key(picture, run, i, width, height):
    look = look_of(run, width, height)
    same = {k: v for k, v in run.items() if k != "first"}
    return (json.dumps(same, sort_keys=True), picture["edge"], i if look in ANIMATED else -1, width, height)


def look_of(run, width, height):
    if run["look"]:
        return run["look"]
    if run["pattern"] == "frame":
        return "outline"
    if run["pattern"] == "checker":
        return "stage-tile"
    if width >= 600 and height >= 440:
        return "backdrop"
    return "panel"


def text_colours(run):
    return [colours.rgb(f["colours"][0]) for f in run["fields"]]


def canvas(width, height, fill=CLEAR):
    image = Image.new("RGBA", (width, height), fill)
    return image, ImageDraw.Draw(image)


def radius_for(width, height, largest=12):
    return max(2, min(largest, width // 5, height // 4))


def filled_rounded(image, box, fill, radius):
    """A rounded rectangle of one colour. The built-in palette's steps are
    far apart (a grey goes from 0x33 to 0x44 in one), so a gradient drawn
    in it is a band of two colours with a hard edge across whatever stands
    on it: a ground is one colour, its light is the line along its top."""
    ImageDraw.Draw(image).rounded_rectangle(box, radius=radius, fill=colours.snapped(fill) + (255,))


def rim(draw, box, radius, colour, width=2):
    draw.rounded_rectangle(box, radius=radius, outline=colour + (255,), width=width)


def panel_fill(base, texts, spread):
    """The panel's fill and the texts it cannot serve."""
    fill = colours.fit_fill(base, texts, spread)
    if fill is not None:
        return fill, []
    # No one fill serves every text: the most of them, wells for the rest.
    dark = colours.fit_fill(base, [t for t in texts if colours.luminance(t) > 0.18], spread)
    light = colours.fit_fill(base, [t for t in texts if colours.luminance(t) <= 0.18], spread)
    fill = dark or light or colours.snapped(colours.with_lightness(base, 0.15))
    return fill, [t for t in texts if not colours.readable_on(fill, t)]


def draw_wells(image, run, fill, spread):
    draw = ImageDraw.Draw(image)
    for field in run["fields"]:
        text = colours.rgb(field["colours"][0])
        if colours.readable_on(fill, text) and colours.readable_on(colours.shade(fill, spread), text):
            continue
        well = colours.fit_fill(fill, [text]) or colours.snapped(
            (0, 0, 0) if colours.luminance(text) > 0.18 else (255, 255, 255))
        l, t, r, b = field["rect"]
        box = (max(0, l - 2), max(0, t - 1), min(image.width - 1, r + 1), min(image.height - 1, b))
        draw.rounded_rectangle(box, radius=radius_for(box[2] - box[0], box[3] - box[1], 6), fill=well + (255,),
                               outline=colours.mix(well, GOLD, 0.45) + (255,))


def panel(picture, run, i, width, height, faces, spread=0.10, more_texts=()):
    image, draw = canvas(width, height)
    base = colours.rgb(run["colour"])
    texts = text_colours(run) + list(more_texts)
    fill, _ = panel_fill(base, texts, spread)
    radius = radius_for(width, height)
    box = (0, 0, width - 1, height - 1)
    filled_rounded(image, box, fill, radius)
    edge = colours.mix(colours.rgb(picture["edge"]), GOLD, 0.55)
    rim(draw, box, radius, edge, 2 if min(width, height) >= 16 else 1)
    if width > 8 and height > 8:
        draw.line([(radius, 2), (width - 1 - radius, 2)], fill=colours.shade(fill, spread + 0.18) + (255,))
    draw_wells(image, run, fill, spread)
    return image


def answer_row(picture, run, i, width, height, faces):
    """A voting row: as dark a ground as the palette has, for the game draws
    its answer in three colours (its style's first, second and third: plain,
    voted and the player's own) and the voted one, a dark red, reads best
    on black; the row's own colour (the winner's, the second's) is its rim."""
    image, draw = canvas(width, height)
    answer = [colours.rgb(c) for c in run["fields"][0]["colours"][:3]] if run["fields"] else []
    fill = colours.darkest_for(text_colours(run) + answer)
    radius = radius_for(width, height)
    box = (0, 0, width - 1, height - 1)
    draw.rounded_rectangle(box, radius=radius, fill=fill + (255,))
    own = colours.rgb(run["colour"])
    rim(draw, box, radius, colours.mix(colours.with_lightness(own, 0.55), GOLD, 0.35), 2)
    return image


def plate(picture, run, i, width, height, faces):
    """A name plate: a panel with gold studs at its ends."""
    image = panel(picture, run, i, width, height, faces, spread=0.06)
    draw = ImageDraw.Draw(image)
    r = max(2, min(4, height // 8))
    for x in (r + 4, width - r - 5):
        y = height // 2
        if all(not (f["rect"][0] - r <= x <= f["rect"][2] + r) for f in run["fields"]):
            draw.ellipse((x - r, y - r, x + r, y + r), fill=GOLD + (255,), outline=GOLD_DARK + (255,))
    return image


def entry(picture, run, i, width, height, faces):
    """A text entry: a dark well with a light rim below, as if cut in. The
    entry's text is the lowest field; fields above it are its caption, on
    the ground around the well."""
    image, draw = canvas(width, height)
    base = colours.rgb(run["colour"])
    fill = colours.fit_fill(colours.with_lightness(base, 0.08), text_colours(run) or [(255, 255, 204)]) or (8, 8, 8)
    top = max([f["rect"][1] for f in run["fields"]] or [0])
    top = max(0, top - 4) if len(run["fields"]) > 1 else 0
    radius = radius_for(width, height - top, 6)
    draw.rounded_rectangle((0, top, width - 1, height - 1), radius=radius, fill=fill + (255,),
                           outline=colours.mix(fill, GOLD, 0.6) + (255,), width=2)
    draw.line([(radius, top + 2), (width - radius, top + 2)], fill=colours.shade(fill, -0.5) + (255,))
    return image


def stage_colour(base):
    """The stage's night blue tinged with a screen's colour."""
    return colours.mix(NIGHT, colours.with_lightness(base, 0.12), 0.5)


def backdrop(picture, run, i, width, height, faces, ground=None):
    """A whole screen: the stage's night blue (or `ground`), a lattice of
    faint diamonds, a gold line along the foot."""
    image, draw = canvas(width, height)
    base = colours.rgb(run["colour"])
    dark = ground or stage_colour(base)
    texts = text_colours(run)
    if texts:
        dark = colours.fit_fill(dark, texts) or dark
    dark = colours.snapped(dark)
    draw.rectangle((0, 0, width, height), fill=dark + (255,))
    step, line = 64, colours.shade_apart(dark, 0.10)
    # Lines every `step` along the top, each way, from beyond both corners:
    # those that leave the top past its right end still cross the foot.
    for k in range(-height // step - 1, (width + height) // step + 2):
        x = k * step
        draw.line([(x, 0), (x + height, height)], fill=line + (255,))
        draw.line([(x, 0), (x - height, height)], fill=line + (255,))
    draw.line([(0, height - 3), (width, height - 3)], fill=GOLD_DARK + (255,), width=2)
    draw_wells(image, run, dark, 0.0)
    return image


# The stage's pattern repeats every so many pixels across and down; a tile
# holds it as often as fits, so a larger tile (fewer of them cover a window,
# each taking one of the screen's sprite records while it is laid) looks the
# same on the screen.
STAGE_CELL = (128, 96)


def stage_cell(width, height):
    image, draw = canvas(width, height, NIGHT + (255,))
    line = colours.shade(NIGHT, 0.12)
    draw.line([(0, height // 2), (width // 2, 0)], fill=line + (255,))
    draw.line([(width // 2, 0), (width, height // 2)], fill=line + (255,))
    draw.line([(width, height // 2), (width // 2, height)], fill=line + (255,))
    draw.line([(width // 2, height), (0, height // 2)], fill=line + (255,))
    for x, y in ((width // 2, height // 2), (width // 6, height // 6), (5 * width // 6, 4 * height // 5)):
        draw.point((x, y), fill=colours.shade(NIGHT, 0.6) + (255,))
        draw.point((x + 1, y), fill=colours.shade(NIGHT, 0.3) + (255,))
    return image


def stage_tile(picture, run, i, width, height, faces):
    """The tile the stage is paved with: seamless, a diamond per cell of the
    pattern and a star here and there."""
    cw, ch = STAGE_CELL
    if width % cw or height % ch:
        cw, ch = width, height
    cell = stage_cell(cw, ch)
    image, _ = canvas(width, height)
    for x in range(0, width, cw):
        for y in range(0, height, ch):
            image.paste(cell, (x, y))
    return image


def category_ground(base):
    """A category's stage: a dark shade of the category's own hue, never the
    grey its dimmest shades snap to (the letter tiles' ink)."""
    hue = colorsys.rgb_to_hls(*(v / 255.0 for v in base))[0]
    return colours.snapped(tuple(int(v * 255) for v in colorsys.hls_to_rgb(hue, 0.2, 0.6)))


def category(picture, run, i, width, height, faces):
    """A category's backdrop: the stage and its lattice in the category's
    colour. It stays behind the composition, the voting and the whole
    face-off, whose panels cover most of it, each screen in other places:
    a figure of its own (a light, a badge) would stand cut in two at their
    edges, so the colour and the pattern, which read as ground wherever a
    panel ends, are all it has."""
    return backdrop(picture, run, i, width, height, faces, category_ground(colours.rgb(run["colour"])))


def outline(picture, run, i, width, height, faces):
    """What the game draws inside (a button's label, a list's rows): a thin
    rim round a button's label, nothing elsewhere; a run of them pulses."""
    image, draw = canvas(width, height)
    labelled = any(f["label"] for f in run["fields"])
    if labelled and width * height <= RIM_AREA_LIMIT and width > 6 and height > 6:
        level = 0.55
        if run["count"] > 1:
            level = 0.35 + 0.5 * abs(math.sin(math.pi * (i + 1) / run["count"]))
        rim(draw, (0, 0, width - 1, height - 1), radius_for(width, height), colours.mix(GOLD_DARK, GOLD, level), 1)
    return image


def pulse(picture, run, i, width, height, faces):
    image, draw = canvas(width, height)
    level = abs(math.sin(math.pi * (i + 1) / max(1, run["count"])))
    rim(draw, (0, 0, width - 1, height - 1), radius_for(width, height), colours.mix(GOLD_DARK, (255, 240, 160), level),
        3)
    return image


def tile_face(width, height, letter, faces):
    image, draw = canvas(width, height)
    radius = radius_for(width, height, 8)
    draw.rounded_rectangle((0, 0, width - 1, height - 1), radius=radius, fill=IVORY_SHADE + (255,),
                           outline=GOLD_DARK + (255,), width=2)
    draw.rounded_rectangle((2, 2, width - 3, height - 6), radius=max(2, radius - 2), fill=IVORY + (255,))
    # As tall as the tile allows, and no wider than its face (a W is the widest).
    font = faces.get("display", min(int(height * 0.62), int(width * 0.8)))
    draw.text((width / 2, (height - 4) / 2), letter, font=font, fill=INK + (255,), anchor="mm")
    return image


def tile(picture, run, i, width, height, faces):
    """A letter tile dropping into its place: the last frame of the run is
    the tile at rest."""
    face = tile_face(width, height, run["arg"], faces)
    t = (i + 1) / run["count"]
    offset = int(-height * (1 - t) ** 3)
    image, _ = canvas(width, height)
    image.paste(face, (0, offset), face)
    return image


def tile_leaving(picture, run, i, width, height, faces):
    """The tile going: it folds towards its middle line."""
    face = tile_face(width, height, run["arg"], faces)
    keep = max(2, int(height * (1 - (i + 1) / (run["count"] + 1))))
    image, _ = canvas(width, height)
    squeezed = face.resize((width, keep))
    image.paste(squeezed, (0, (height - keep) // 2), squeezed)
    return image


def button(picture, run, i, width, height, faces, on):
    """A button's state art under its label (the label's colour is the
    look's argument): off is the panel's colour, on is lit and gold-rimmed."""
    image, draw = canvas(width, height)
    label = colours.rgb(run["arg"]) if run["arg"] else (255, 255, 255)
    base = colours.rgb(run["colour"])
    off = (colours.fit_fill(base, [label], 0.12) or colours.fit_fill(base, [label], 0.0) or
           colours.snapped(colours.with_lightness(base, 0.1)))
    fill = off
    if on:
        # Lit: a step lighter (or darker, where the label would not read)
        # than the off look of the same colour, and gold-rimmed.
        level = colours.lightness(off)
        candidates = [colours.fit_fill_towards(base, [label], 0.12, level + d) for d in (0.2, -0.2)]
        candidates = [c for c in candidates if c and abs(colours.lightness(c) - level) > 0.08]
        fill = candidates[0] if candidates else colours.snapped(colours.mix(off, GOLD, 0.3))
    radius = radius_for(width, height, 10)
    box = (0, 0, width - 1, height - 1)
    filled_rounded(image, box, fill, radius)
    rim(draw, box, radius, GOLD if on else colours.mix(fill, GOLD_DARK, 0.6), 2 if on else 1)
    if on and width > 12 and height > 12:
        rim(draw, (2, 2, width - 3, height - 3), max(1, radius - 2), colours.shade(GOLD, 0.4), 1)
    return image


def button_off(picture, run, i, width, height, faces):
    return button(picture, run, i, width, height, faces, False)


def button_on(picture, run, i, width, height, faces):
    return button(picture, run, i, width, height, faces, True)


def arrow(picture, run, i, width, height, faces, up, on):
    image = button(picture, run, i, width, height, faces, on)
    draw = ImageDraw.Draw(image)
    cx, cy = width / 2, height / 2
    s = min(width, height) * 0.28
    points = [(cx - s, cy + s * 0.6), (cx + s, cy + s * 0.6), (cx, cy - s * 0.7)]
    if not up:
        points = [(x, 2 * cy - y) for x, y in points]
    draw.polygon(points, fill=(INK if on else IVORY) + (255,))
    return image


def check(picture, run, i, width, height, faces, on, round_box):
    image, draw = canvas(width, height)
    box = (1, 1, width - 2, height - 2)
    if round_box:
        draw.ellipse(box, fill=IVORY + (255,), outline=GOLD_DARK + (255,), width=2)
        if on:
            m = max(3, width // 5)
            draw.ellipse((m, m, width - 1 - m, height - 1 - m), fill=(170, 30, 30, 255))
    else:
        # Ticked, the whole box turns green: seen at a glance, not only by the tick.
        draw.rounded_rectangle(box, radius=3, fill=((40, 140, 50) if on else IVORY) + (255,),
                               outline=GOLD_DARK + (255,), width=2)
        if on:
            draw.line([(width * 0.22, height * 0.52), (width * 0.42, height * 0.74), (width * 0.80, height * 0.26)],
                      fill=IVORY + (255,), width=max(2, width // 8))
    return image


def thumb(picture, run, i, width, height, faces):
    image, draw = canvas(width, height)
    draw.rounded_rectangle((0, 0, width - 1, height - 1), radius=radius_for(width, height, 6), fill=GOLD + (255,),
                           outline=GOLD_DARK + (255,))
    for k in (-3, 0, 3):
        y = height // 2 + k
        draw.line([(4, y), (width - 5, y)], fill=GOLD_DARK + (255,))
    return image


def groove(picture, run, i, width, height, faces):
    image, draw = canvas(width, height)
    fill = colours.with_lightness(colours.rgb(run["colour"]), 0.07)
    draw.rounded_rectangle((0, 0, width - 1, height - 1), radius=radius_for(width, height, 6), fill=fill + (255,),
                           outline=colours.mix(fill, GOLD_DARK, 0.7) + (255,))
    return image


def progress(picture, run, i, width, height, faces):
    """The countdown's bar: frame i of n shows (n - i) / n of the time left."""
    image, draw = canvas(width, height)
    draw.rounded_rectangle((0, 0, width - 1, height - 1), radius=radius_for(width, height, 6), fill=NIGHT + (255,),
                           outline=GOLD_DARK + (255,))
    left = (run["count"] - i) / run["count"]
    end = max(3, int((width - 3) * left))
    hot = colours.mix((220, 60, 40), colours.rgb(run["colour"]), left)
    draw.rounded_rectangle((2, 2, end, height - 3), radius=radius_for(end, height - 4, 5), fill=hot + (255,))
    return image


def level(picture, run, i, width, height, faces):
    """A level of a row of steps (the volume): frame i lights i of n - 1 bars."""
    image, draw = canvas(width, height)
    draw.rounded_rectangle((0, 0, width - 1, height - 1), radius=radius_for(width, height, 6), fill=NIGHT + (255,),
                           outline=GOLD_DARK + (255,))
    steps = max(1, run["count"] - 1)
    gap = 3
    bar = (width - 4 - gap * (steps + 1)) / steps
    for k in range(steps):
        x = 2 + gap + k * (bar + gap)
        top = int(height - 4 - (height - 8) * (k + 1) / steps)
        lit = k < i
        draw.rectangle((int(x), top, int(x + bar), height - 5), fill=(GOLD if lit else NIGHT_LIGHT) + (255,))
    return image


def mark(picture, run, i, width, height, faces):
    """A round won: a gold star."""
    image, draw = canvas(width, height)
    cx, cy, r = width / 2, height / 2, min(width, height) * 0.46
    points = []
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        rr = r if k % 2 == 0 else r * 0.45
        points.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    draw.polygon(points, fill=GOLD + (255,), outline=GOLD_DARK + (255,))
    return image


def wrap(draw, text, font, width):
    lines, line = [], ""
    for word in text.split():
        tried = (line + " " + word).strip()
        if draw.textlength(tried, font=font) <= width or not line:
            line = tried
        else:
            lines.append(line)
            line = word
    if line:
        lines.append(line)
    return lines


def write_card(image, box, text, faces):
    """An ivory, gold-rimmed card in box (left, top, right, bottom) of image,
    with `text` written on it as large as it fits."""
    draw = ImageDraw.Draw(image)
    left, top, right, bottom = box
    width, height = right - left, bottom - top
    radius = radius_for(width, height, 14)
    draw.rounded_rectangle((left, top, right - 1, bottom - 1), radius=radius, fill=IVORY_SHADE + (255,),
                           outline=GOLD_DARK + (255,), width=3)
    draw.rounded_rectangle((left + 4, top + 4, right - 5, bottom - 7), radius=max(2, radius - 4), fill=IVORY + (255,))
    size = max(14, min(30, height // 4))
    while size > 12:
        font = faces.get("display", size)
        lines = wrap(draw, text, font, width - 32)
        if len(lines) * size * 1.25 <= height - 24:
            break
        size -= 2
    font = faces.get("display", size)
    lines = wrap(draw, text, font, width - 32)
    y = top + (height - 3 - len(lines) * size * 1.25) / 2 + size * 0.62
    for line in lines:
        draw.text((left + width / 2, y), line, font=font, fill=INK + (255,), anchor="mm")
        y += size * 1.25


def card(picture, run, i, width, height, faces):
    """An instruction card: ivory, gold-rimmed, its rule written on it."""
    image, _ = canvas(width, height)
    write_card(image, (0, 0, width, height), run["arg"], faces)
    return image


def rules(picture, run, i, width, height, faces, margin=14):
    """A panel with its fields at the top (a heading, a title) and a card
    beneath them with the rules written on it: a player who cannot hear the
    host reads them."""
    image = panel(picture, run, i, width, height, faces)
    below = max([f["rect"][3] for f in run["fields"]] or [0])
    write_card(image, (margin, below + margin // 2, width - margin, height - margin), run["arg"], faces)
    return image


def caption(picture, run, i, width, height, faces):
    """A button's label written by the art (the look's argument), over its
    state art: light ivory with a dark edge, read on the off and the on look."""
    image, draw = canvas(width, height)
    text = run["arg"]
    size = max(10, int(height * 0.45))
    font = faces.get("display", size)
    while size > 10 and draw.textlength(text, font=font) > width - 8:
        size -= 1
        font = faces.get("display", size)
    # A button's label frame comes down (height + 4) / 9 pixels while the
    # button is up: written that much higher, it stands in the middle.
    draw.text((width / 2, height / 2 - (height + 4) // 9), text, font=font, fill=IVORY + (255,), anchor="mm",
              stroke_width=1, stroke_fill=INK + (255,))
    return image


def rim_only(picture, run, i, width, height, faces):
    """A gold rim round what lies inside (drawn above it, so it is clear)."""
    image, draw = canvas(width, height)
    rim(draw, (0, 0, width - 1, height - 1), radius_for(width, height, 8), GOLD, 2)
    return image


def ring(picture, run, i, width, height, faces):
    """The countdown's ring around its number."""
    image, draw = canvas(width, height)
    radius = radius_for(width, height, 40)
    draw.rounded_rectangle((0, 0, width - 1, height - 1), radius=radius, outline=GOLD + (255,), width=4)
    draw.rounded_rectangle((5, 5, width - 6, height - 6), radius=max(2, radius - 5), outline=GOLD_DARK + (255,),
                           width=1)
    return image


LOOKS = {
    "panel": panel,
    "plate": plate,
    "row": answer_row,
    "entry": entry,
    "backdrop": backdrop,
    "stage-tile": stage_tile,
    "category": category,
    "outline": outline,
    "pulse": pulse,
    "tile": tile,
    "tile-leaving": tile_leaving,
    "button-off": button_off,
    "button-on": button_on,
    "up-off": lambda *a: arrow(*a, True, False),
    "up-on": lambda *a: arrow(*a, True, True),
    "down-off": lambda *a: arrow(*a, False, False),
    "down-on": lambda *a: arrow(*a, False, True),
    "check-off": lambda *a: check(*a, False, False),
    "check-on": lambda *a: check(*a, True, False),
    "radio-off": lambda *a: check(*a, False, True),
    "radio-on": lambda *a: check(*a, True, True),
    "thumb": thumb,
    "groove": groove,
    "progress": progress,
    "level": level,
    "mark": mark,
    "card": card,
    "rules": rules,
    "ring": ring,
    "caption": caption,
    "rim": rim_only,
    "none": lambda picture, run, i, w, h, faces: canvas(w, h)[0],
}


def draw(picture, run, i, width, height, faces):
    look = look_of(run, width, height)
    if look not in LOOKS:
        raise ValueError("picture %d frame %d: no look %r" % (picture["id"], run["first"] + i, look))
    return LOOKS[look](picture, run, i, width, height, faces)
