// Lines, rectangles, ellipses and single pixels.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gfx/Blitter.h"

namespace plat {
using namespace gfx;

namespace {

// Draws shapes into a context's surface, mostly as one-row spans cut to the clip rectangle. Each
// drawing call takes the lock, finds the context, turns its coordinates into surface ones and the
// colour into a raw pixel value, draws, and then calls touched(). A context without a surface
// makes the shape calls succeed without drawing, while the pixel calls return CLR_INVALID. Right
// and bottom edges are exclusive throughout.
struct Painter {
  DeviceContext& dc;
  Surface& s;
  RECT clip;
  void span(int x0, int x1, int y, uint32_t v) {  // surface pixels, x1 exclusive
    if (y < clip.top || y >= clip.bottom) return;
    x0 = std::max<int>(x0, clip.left);
    x1 = std::min<int>(x1, clip.right);
    if (x0 < x1) fillSurface(s, RECT{x0, y, x1, y + 1}, v);
  }
  void square(int x, int y, int width, uint32_t v) {  // a pen dot centred on (x, y)
    // Even widths put the extra pixel to the right and below: at x = 10, width 3 covers 9 to 11
    // and width 4 covers 9 to 12.
    int a = x - (width - 1) / 2, b = y - (width - 1) / 2;
    for (int yy = b; yy < b + width; ++yy) span(a, a + width, yy, v);
  }
};

bool penDraws(const DeviceContext& dc) { return dc.state.pen && dc.state.pen->style != PS_NULL; }
bool brushFills(const DeviceContext& dc) { return dc.state.brush && !dc.state.brush->hollow; }

// Half-widths of the ellipse inscribed in a w x h box, for row centre offset dy.
// Returns the span [x0, x1) relative to the box's left edge, or false when empty.
bool ellipseSpan(int w, int h, int row, int& x0, int& x1) {
  if (w <= 0 || h <= 0) return false;
  double a = w / 2.0, b = h / 2.0;
  // The row is sampled at its centre. In a 4 x 4 box, row 0 has yc = -1.5 and half = 1.32, which
  // gives [1, 3); row 1 has half = 1.94, which gives [0, 4).
  double yc = row + 0.5 - b;
  double t = 1.0 - (yc * yc) / (b * b);
  if (t < 0) return false;
  double half = a * std::sqrt(t);
  x0 = static_cast<int>(std::lround(a - half));
  x1 = static_cast<int>(std::lround(a + half));
  return x1 > x0;
}

}  // namespace

// Declares lock, c and surface in the calling function, so the lock is held until that function
// returns. An unknown context returns fail; surface may still be null and each user must test it.
#define WITH_SURFACE(dc, fail)             \
  std::lock_guard lock(gdiLock());         \
  auto c = findContext(dc);                \
  if (!c) return fail;                     \
  Surface* surface = c->surface();

BOOL moveToEx(HDC dc, int x, int y, POINT* previous) {
  std::lock_guard lock(gdiLock());
  auto c = findContext(dc);
  if (!c) return 0;
  if (previous) *previous = c->state.position;
  c->state.position = POINT{x, y};
  return 1;
}

BOOL getCurrentPositionEx(HDC dc, POINT* position) {
  std::lock_guard lock(gdiLock());
  auto c = findContext(dc);
  if (!c || !position) return 0;
  *position = c->state.position;
  return 1;
}

BOOL lineTo(HDC dc, int x, int y) {
  WITH_SURFACE(dc, 0);
  POINT from = c->state.position;
  // Moved before any early return, so a chain of lines goes on from the right point even when
  // nothing is drawn.
  c->state.position = POINT{x, y};
  if (!surface || !penDraws(*c)) return 1;
  Painter p{*c, *surface, c->clipRectOf(*surface)};
  uint32_t v = rawColour(*c, *surface, c->state.pen->colour);
  int width = c->state.pen->width;
  int x0 = c->toSurfaceX(from.x), y0 = c->toSurfaceY(from.y), x1 = c->toSurfaceX(x), y1 = c->toSurfaceY(y);
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // dy is held negative, so err balances both axes. From (0,0) to (3,1), dx = 3, dy = -1 and err
  // starts at 2; the dots fall on (0,0), (1,0) and (2,1). Equal end points draw nothing, and the
  // loop's step limit cuts off extremely long lines.
  int err = dx + dy;
  // Bresenham; the end point itself is not drawn.
  for (long steps = 0; !(x0 == x1 && y0 == y1) && steps < 200000; ++steps) {
    p.square(x0, y0, width, v);
    // Taken once for both tests, so that one pass can step in x and y together for a diagonal
    // move.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  c->touched();
  return 1;
}

BOOL rectangle(HDC dc, int left, int top, int right, int bottom) {
  WITH_SURFACE(dc, 0);
  if (!surface) return 1;
  // Corners may come in any order; the code below needs left <= right and top <= bottom.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  Painter p{*c, *surface, c->clipRectOf(*surface)};
  int l = c->toSurfaceX(left), t = c->toSurfaceY(top), r = c->toSurfaceX(right), b = c->toSurfaceY(bottom);
  bool pen = penDraws(*c);
  if (brushFills(*c)) {
    uint32_t v = rawColour(*c, *surface, c->state.brush->colour);
    // Without a pen the shape is one pixel smaller on the right and bottom.
    int fr = pen ? r - 1 : r - 1, fb = pen ? b - 1 : b - 1;
    // With a pen the fill starts just inside the outline; a wider pen covers part of it, since the
    // frame is drawn afterwards. For 0..10, the fill covers 1 to 8 with a pen and 0 to 8 without.
    int fl = pen ? l + 1 : l, ft = pen ? t + 1 : t;
    for (int y = ft; y < fb; ++y) p.span(fl, fr, y, v);
  }
  if (pen) {
    uint32_t v = rawColour(*c, *surface, c->state.pen->colour);
    int w = c->state.pen->width;
    // For width 3, inset is 1 and o runs -1, 0, 1, so the top edge takes rows t-1 to t+1 and the
    // bottom edge rows b-2 to b.
    int inset = (w - 1) / 2;
    // The frame is centred on the outline l..r-1 x t..b-1.
    for (int k = 0; k < w; ++k) {
      int o = k - inset;
      p.span(l + o, r - 1 - o + 1, t + o, v);
      p.span(l + o, r - 1 - o + 1, b - 1 - o, v);
    }
    // The sides run the full height of the frame, which fills the corners where the inner
    // horizontal spans are shorter.
    for (int y = t - inset; y < b + (w - 1 - inset); ++y) {
      p.span(l - inset, l - inset + w, y, v);
      p.span(r - 1 - inset, r - 1 - inset + w, y, v);
    }
  }
  c->touched();
  return 1;
}

BOOL ellipse(HDC dc, int left, int top, int right, int bottom) {
  WITH_SURFACE(dc, 0);
  if (!surface) return 1;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  Painter p{*c, *surface, c->clipRectOf(*surface)};
  int l = c->toSurfaceX(left), t = c->toSurfaceY(top), r = c->toSurfaceX(right), b = c->toSurfaceY(bottom);
  bool pen = penDraws(*c);
  int w = r - l, h = b - t;
  // As in rectangle, a shape without a pen loses its last column and row.
  if (!pen) {
    --w;
    --h;
  }
  int pw = pen ? c->state.pen->width : 0;
  uint32_t fill = brushFills(*c) ? rawColour(*c, *surface, c->state.brush->colour) : 0;
  uint32_t line = pen ? rawColour(*c, *surface, c->state.pen->colour) : 0;
  for (int row = 0; row < h; ++row) {
    int x0, x1;
    if (!ellipseSpan(w, h, row, x0, x1)) continue;
    int y = t + row;
    if (!pen) {
      if (brushFills(*c)) p.span(l + x0, l + x1, y, fill);
      continue;
    }
    int i0 = 0, i1 = 0;
    // A row has an interior only if it lies at least pw from the top and bottom and the ellipse
    // inset by pw has a span there; otherwise the whole row is pen.
    bool inner = row >= pw && row < h - pw && ellipseSpan(w - 2 * pw, h - 2 * pw, row - pw, i0, i1);
    if (!inner) {
      p.span(l + x0, l + x1, y, line);
      continue;
    }
    // From the inner box's left edge to the outer one's. In a 10 x 10 box with pen 1, row 5 gives
    // an inner span of [0, 8), now [1, 9): pen at 0 and 9, fill between.
    i0 += pw;
    i1 += pw;
    // The clamps keep both pen pieces within the outer span when rounding puts an inner edge
    // outside it.
    p.span(l + x0, l + std::min(i0, x1), y, line);
    p.span(l + std::max(i1, x0), l + x1, y, line);
    if (brushFills(*c)) p.span(l + i0, l + i1, y, fill);
  }
  c->touched();
  return 1;
}

int fillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  WITH_SURFACE(dc, 0);
  auto b = findAs<BrushObject>(brush, ObjectKind::Brush);
  if (!rect || !b) return 0;
  // A hollow brush counts as success, though nothing is drawn.
  if (!surface || b->hollow) return 1;
  RECT clip = c->clipRectOf(*surface);
  // Cut to the clip rectangle here because the fill goes straight to fillSurface, not through
  // Painter.
  RECT r{std::max<LONG>(clip.left, c->toSurfaceX(rect->left)), std::max<LONG>(clip.top, c->toSurfaceY(rect->top)),
         std::min<LONG>(clip.right, c->toSurfaceX(rect->right)),
         std::min<LONG>(clip.bottom, c->toSurfaceY(rect->bottom))};
  fillSurface(*surface, r, rawColour(*c, *surface, b->colour));
  c->touched();
  return 1;
}

int frameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  WITH_SURFACE(dc, 0);
  auto b = findAs<BrushObject>(brush, ObjectKind::Brush);
  if (!rect || !b) return 0;
  // An empty rectangle must stop here, or the bottom row bt - 1 would land above the top.
  if (!surface || b->hollow || rect->right <= rect->left || rect->bottom <= rect->top) return 1;
  Painter p{*c, *surface, c->clipRectOf(*surface)};
  uint32_t v = rawColour(*c, *surface, b->colour);
  int l = c->toSurfaceX(rect->left), t = c->toSurfaceY(rect->top), r = c->toSurfaceX(rect->right),
      bt = c->toSurfaceY(rect->bottom);
  p.span(l, r, t, v);
  p.span(l, r, bt - 1, v);
  // The frame is one pixel thick and lies inside the rectangle; the corners are simply written
  // twice in the same colour.
  for (int y = t; y < bt; ++y) {
    p.span(l, l + 1, y, v);
    p.span(r - 1, r, y, v);
  }
  c->touched();
  return 1;
}

COLORREF setPixel(HDC dc, int x, int y, COLORREF colour) {
  WITH_SURFACE(dc, CLR_INVALID);
  if (!surface) return CLR_INVALID;
  RECT clip = c->clipRectOf(*surface);
  int sx = c->toSurfaceX(x), sy = c->toSurfaceY(y);
  if (sx < clip.left || sy < clip.top || sx >= clip.right || sy >= clip.bottom) return CLR_INVALID;
  uint32_t v = rawColour(*c, *surface, colour);
  surface->setRaw(sx, sy, v);
  c->touched();
  // The raw value is converted back, so the caller gets the colour the surface format could hold,
  // which may differ from the one asked for.
  return surface->rawToRgb(v);
}

COLORREF getPixel(HDC dc, int x, int y) {
  WITH_SURFACE(dc, CLR_INVALID);
  if (!surface) return CLR_INVALID;
  RECT clip = c->clipRectOf(*surface);
  int sx = c->toSurfaceX(x), sy = c->toSurfaceY(y);
  // Reading obeys the clip as well: a pixel outside it gives CLR_INVALID even if the surface has
  // it.
  if (sx < clip.left || sy < clip.top || sx >= clip.right || sy >= clip.bottom) return CLR_INVALID;
  return surface->rawToRgb(surface->raw(sx, sy));
}

}  // namespace plat
