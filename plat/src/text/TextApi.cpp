// Text metrics, extents and drawing.
#include <algorithm>
#include <cstring>

#include "gfx/Blitter.h"
#include "text/FontObject.h"

namespace plat {
using namespace gfx;
using text::FontObject;

namespace {

// Sums the advances of the characters alone, so an empty string measures 0. textOut aligns, fills
// the background and draws underlines by this same sum.
int textWidth(FontObject& font, const char* s, int count) {
  int w = 0;
  for (int i = 0; i < count; ++i) w += font.advance(windows1252ToUnicode(static_cast<unsigned char>(s[i])));
  return w;
}

// Blends a glyph's coverage into the surface within clip. The glyph's
// rectangle is clipped once, and 8- and 32-bit rows are written directly:
// text is most of what the game draws in a frame.
void drawGlyph(Surface& s, const RECT& clip, const text::Glyph& g, int penX, int baseline, COLORREF colour,
               uint32_t raw, bool smooth) {
  // g.left counts right from the pen and g.top counts up from the baseline. With baseline 20 and
  // g.top 9 the first glyph row is surface row 11; a clip.top of 13 then gives yFrom 2. The clip
  // must lie inside the surface, because the rows below are written without another bounds test.
  const int x0 = penX + g.left, y0 = baseline - g.top;
  const int yFrom = std::max<int>(0, clip.top - y0), yTo = std::min<int>(g.height, clip.bottom - y0);
  const int xFrom = std::max<int>(0, clip.left - x0), xTo = std::min<int>(g.width, clip.right - x0);
  for (int y = yFrom; y < yTo; ++y) {
    const int sy = y0 + y;
    const uint8_t* coverage = g.coverage.data() + static_cast<size_t>(y) * g.width;
    uint8_t* row = s.row(sy);
    for (int x = xFrom; x < xTo; ++x) {
      const uint8_t a = coverage[x];
      if (a == 0) continue;
      const int sx = x0 + x;
      // Without smoothing, any non-zero coverage paints the full colour, so blending is left to
      // partly covered pixels of smooth text.
      if (!smooth || a == 255) {
        if (s.bpp == 8) {
          row[sx] = static_cast<uint8_t>(raw);
        } else if (s.bpp == 32) {
          std::memcpy(row + 4 * sx, &raw, 4);
        } else {
          s.setRaw(sx, sy, raw);
        }
        continue;
      }
      COLORREF under = s.rawToRgb(s.raw(sx, sy));
      // Adding 127 before dividing by 255 rounds to the nearest value: fg 200 over bg 100 at a =
      // 128 gives 38427 / 255 = 150.
      auto mix = [a](int fg, int bg) { return static_cast<BYTE>((fg * a + bg * (255 - a) + 127) / 255); };
      s.setRaw(sx, sy, s.rgbToRaw(rgb(mix(getRValue(colour), getRValue(under)), mix(getGValue(colour), getGValue(under)),
                                      mix(getBValue(colour), getBValue(under)))));
    }
  }
}

}  // namespace

// Declares lock, c and font in the calling function's own scope, so the drawing lock stays held
// until that function returns. It must come before any use of the context or font, and it makes
// the function return 0 when either is not found.
#define WITH_FONT(dc)                   \
  std::lock_guard lock(gdiLock());      \
  auto c = findContext(dc);             \
  if (!c) return 0;                     \
  FontObject* font = text::fontOf(c->state); \
  if (!font) return 0

BOOL getTextMetrics(HDC dc, TEXTMETRIC* metrics) {
  WITH_FONT(dc);
  if (!metrics) return 0;
  *metrics = font->metrics();
  return 1;
}

BOOL getTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size) {
  WITH_FONT(dc);
  if (!size || count < 0 || (count && !text)) return 0;
  size->cx = textWidth(*font, text, count);
  size->cy = font->metrics().tmHeight;
  return 1;
}

// Fills dx and size for the whole string, whatever maxExtent is; only fit depends on the limit.
// Advances of 5, 5, 5 with maxExtent 12 give dx 5, 10, 15, fit 2 and a width of 15.
BOOL getTextExtentExPoint(HDC dc, const char* text, int count, int maxExtent, int* fit, int* dx, SIZE* size) {
  WITH_FONT(dc);
  if (count < 0 || (count && !text)) return 0;
  int w = 0, fitting = 0;
  for (int i = 0; i < count; ++i) {
    w += font->advance(windows1252ToUnicode(static_cast<unsigned char>(text[i])));
    if (dx) dx[i] = w;
    // The test against i lets the count grow only while every earlier character fitted, so fit is
    // always the length of a prefix.
    if (w <= maxExtent && fitting == i) fitting = i + 1;
  }
  if (fit) *fit = maxExtent < 0 ? 0 : fitting;
  if (size) {
    size->cx = w;
    size->cy = font->metrics().tmHeight;
  }
  return 1;
}

BOOL getCharWidth32(HDC dc, UINT first, UINT last, int* widths) {
  WITH_FONT(dc);
  if (!widths || first > last || last > 255) return 0;
  for (UINT ch = first; ch <= last; ++ch)
    widths[ch - first] = font->advance(windows1252ToUnicode(static_cast<unsigned char>(ch)));
  return 1;
}

// The two answers count differently: without a buffer the result includes the closing zero, with
// one it does not. For "Arial" the first gives 6, while a count of 5 copies "Aria" and returns 4.
int getTextFace(HDC dc, int count, char* name) {
  WITH_FONT(dc);
  const std::string& face = font->faceName();
  if (!name || count <= 0) return static_cast<int>(face.size()) + 1;
  size_t n = std::min(face.size(), static_cast<size_t>(count - 1));
  std::memcpy(name, face.data(), n);
  name[n] = 0;
  return static_cast<int>(n);
}

BOOL textOut(HDC dc, int x, int y, const char* text, int count) {
  WITH_FONT(dc);
  if (count < 0 || (count && !text)) return 0;
  const TEXTMETRIC& m = font->metrics();
  int width = textWidth(*font, text, count);
  UINT align = c->state.textAlign;
  // With TA_UPDATECP the context's current position replaces the x and y passed in.
  if (align & TA_UPDATECP) {
    x = c->state.position.x;
    y = c->state.position.y;
  }
  int left = x;
  // TA_CENTER covers both horizontal alignment bits, so it serves as the mask too. For x = 100 and
  // a width of 50, left becomes 50 for TA_RIGHT and 75 for TA_CENTER.
  switch (align & TA_CENTER) {
    case TA_RIGHT: left = x - width; break;
    case TA_CENTER: left = x - width / 2; break;
    default: break;
  }
  int baseline = y;
  // TA_BASELINE is likewise the mask for the vertical bits. By default y is the top of the cell: y
  // = 100 with an ascent of 12 puts the baseline at 112.
  switch (align & TA_BASELINE) {
    case TA_BASELINE: baseline = y; break;
    case TA_BOTTOM: baseline = y - m.tmDescent; break;
    default: baseline = y + m.tmAscent; break;
  }
  // Left-aligned text moves the position to its right end and right-aligned text to its left end;
  // centred text leaves it alone. This comes before the surface test, so the position advances
  // even when there is nothing to draw on.
  if (align & TA_UPDATECP) {
    if ((align & TA_CENTER) == TA_LEFT) c->state.position.x = x + width;
    else if ((align & TA_CENTER) == TA_RIGHT) c->state.position.x = x - width;
  }
  Surface* s = c->surface();
  if (!s) return 1;
  RECT clip = c->clipRect();
  int sx = c->toSurfaceX(left), sBase = c->toSurfaceY(baseline);
  // The background has to be filled before the glyphs, which blend with whatever is already there.
  if (c->state.bkMode == OPAQUE) {
    RECT cell{std::max<LONG>(clip.left, sx), std::max<LONG>(clip.top, sBase - m.tmAscent),
              std::min<LONG>(clip.right, sx + width), std::min<LONG>(clip.bottom, sBase + m.tmDescent)};
    fillSurface(*s, cell, rawColour(*c, *s, c->state.bkColour));
  }
  COLORREF colour = c->resolve(c->state.textColour);
  uint32_t raw = s->rgbToRaw(colour);
  bool smooth = font->wantsSmooth() && s->bpp == 32 && !s->quantizeToSystem;
  int pen = sx;
  for (int i = 0; i < count; ++i) {
    char32_t cp = windows1252ToUnicode(static_cast<unsigned char>(text[i]));
    if (const text::Glyph* g = font->glyph(cp, smooth)) {
      drawGlyph(*s, clip, *g, pen, sBase, colour, raw, smooth);
      pen += g->advance;
    }
  }
  // A positive offset lies above the baseline, a negative one below. With sBase 50, offset -2 and
  // thickness 2, top is 51 and the bar covers rows 51 and 52.
  auto bar = [&](int offset, int thickness) {
    int top = sBase - offset - thickness / 2;
    RECT r{std::max<LONG>(clip.left, sx), std::max<LONG>(clip.top, top), std::min<LONG>(clip.right, sx + width),
           std::min<LONG>(clip.bottom, top + thickness)};
    fillSurface(*s, r, raw);
  };
  if (font->request().lfUnderline) bar(font->underlineOffset(), font->underlineThickness());
  if (font->request().lfStrikeOut) bar(font->strikeOffset(), font->strikeThickness());
  c->touched();
  return 1;
}

}  // namespace plat
