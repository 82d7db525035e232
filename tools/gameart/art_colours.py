"""Colours of the art: WCAG 2 contrast, the built-in palette's nearest
colour, and fills chosen to keep the game's text readable."""
import colorsys

_palette = []
_nearest = {}

# Text must stand at least this far from what is behind it; the fill is
# chosen with a margin, as anti-aliased edges and the palette's steps lose some.
MIN_CONTRAST = 4.5
FIT_CONTRAST = 5.2


# The screen shows the system's own colours in the palette's first and last
# ten entries, whatever the built-in table holds there (its last, black in
# the table, shows white; index 0 is the transparent one): the art draws in
# the 236 entries between them.
SYSTEM_ENTRIES = frozenset(range(0, 10)) | frozenset(range(246, 256))


def set_palette(palette):
    global _palette
    _palette = [tuple(c) for c in palette]
    _nearest.clear()


def palette_entry(i):
    return _palette[i]


def usable_indices():
    """The entries the art may draw in, as the screen shows them."""
    return [i for i in range(len(_palette)) if i not in SYSTEM_ENTRIES]


def _usable():
    return [_palette[i] for i in usable_indices()]


def rgb(hex_text):
    v = int(hex_text, 16)
    return (v >> 16 & 255, v >> 8 & 255, v & 255)


def snapped(c):
    """The built-in palette's colour nearest to c (the system's entries
    excluded)."""
    c = tuple(int(round(v)) for v in c[:3])
    if c not in _nearest:
        best, best_d = c, None
        for p in _usable():
            d = (p[0] - c[0]) ** 2 + (p[1] - c[1]) ** 2 + (p[2] - c[2]) ** 2
            if best_d is None or d < best_d:
                best, best_d = p, d
        _nearest[c] = best
    return _nearest[c]


def luminance(c):
    def channel(v):
        v /= 255.0
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4

    r, g, b = c[:3]
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    if la < lb:
        la, lb = lb, la
    return (la + 0.05) / (lb + 0.05)


def with_lightness(c, lightness):
    h, _, s = colorsys.rgb_to_hls(*(v / 255.0 for v in c[:3]))
    r, g, b = colorsys.hls_to_rgb(h, max(0.0, min(1.0, lightness)), s)
    return (int(r * 255), int(g * 255), int(b * 255))


def lightness(c):
    return colorsys.rgb_to_hls(*(v / 255.0 for v in c[:3]))[1]


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def shade(c, amount):
    """Lighter (amount > 0) or darker towards white or black."""
    return mix(c, (255, 255, 255), amount) if amount > 0 else mix(c, (0, 0, 0), -amount)


def shade_apart(c, amount):
    """c lighter (amount > 0) or darker by `amount`, or by as much more as
    the built-in palette needs to show it apart from c: its steps are far
    apart in the darkest shades."""
    ground = snapped(c)
    step = 0.05 if amount > 0 else -0.05
    while abs(amount) <= 1.0:
        shaded = snapped(shade(c, amount))
        if shaded != ground:
            return shaded
        amount += step
    return ground


def fit_fill(base, texts, spread=0.0):
    """The fill of base's hue nearest to its lightness that every text colour
    reads on, and on the fill lighter by `spread` (the light along a panel's
    top), as the built-in palette has them; None when no one fill serves
    them all."""
    if not texts:
        return base
    return _fit(base, texts, spread, FIT_CONTRAST) or _fit(base, texts, spread, MIN_CONTRAST)


def fit_fill_towards(base, texts, spread, target):
    """As fit_fill, the fill nearest to lightness `target` instead."""
    return _fit(base, texts, spread, FIT_CONTRAST, target) or _fit(base, texts, spread, MIN_CONTRAST, target)


def _fit(base, texts, spread, wanted, target=None):
    target = lightness(base) if target is None else target
    best = None
    for step in range(0, 101):
        level = step / 100.0
        fill = snapped(with_lightness(base, level))
        ends = [fill, snapped(shade(fill, spread))]
        if all(contrast(e, t) >= wanted for e in ends for t in texts):
            distance = abs(level - target)
            if best is None or distance < best[0]:
                best = (distance, fill)
    return None if best is None else best[1]


def darkest_for(texts):
    """The palette's colour that stands farthest from the darkest of the
    texts: the darkest ground there is, for light texts and a dark red."""
    darkest = min(texts, key=luminance) if texts else (255, 255, 255)
    return max(_usable(), key=lambda p: contrast(p, darkest) if luminance(p) < luminance(darkest) else 0)


def readable_on(fill, text):
    return contrast(snapped(fill), text) >= FIT_CONTRAST
