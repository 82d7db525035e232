// Device context creation, object selection, state, clipping, capabilities.
#include <algorithm>
#include <utility>

#include "common/rect_ops.h"
#include "gfx/StockObjects.h"
#include "gfx/SystemPalette.h"
#include "plat/display.h"

namespace plat {
using namespace gfx;

namespace {

// Creates device contexts and reads or changes the drawing state they hold. newContext fills in
// the default objects, addContext registers the context under a handle, and the other calls look
// it up again with findContext, giving up with their own failure value when the handle is unknown.
// Drawing state lives in one DcState, which saveDC copies whole and restoreDC puts back. Each
// bitmap also carries a selected flag that is shared between contexts and updated by selectObject,
// restoreDC and deleteDC. findContext, addContext and removeContext take gdiLock again while a
// caller holds it, so that lock has to be re-entrant.
std::shared_ptr<DeviceContext> newContext(DcKind kind, HWND window) {
  auto dc = std::make_shared<DeviceContext>();
  dc->kind = kind;
  dc->window = window;
  initialiseContext(*dc);
  return dc;
}

HDC windowDcHook(HWND hwnd) { return getDC(hwnd); }
void releaseDcHook(HWND hwnd, HDC hdc) { releaseDC(hwnd, hdc); }
void fillBackgroundHook(HWND, HDC hdc, HBRUSH brush, const RECT& rect) { fillRect(hdc, &rect, brush); }

// Window contexts reach the display through its hooks, installed when the
// library is loaded.
const bool hooksInstalled = [] {
  WindowDcHooks hooks;
  hooks.getDc = windowDcHook;
  hooks.releaseDc = releaseDcHook;
  hooks.fillBackground = fillBackgroundHook;
  setWindowDcHooks(hooks);
  return true;
}();

}  // namespace

HDC createCompatibleDC(HDC like) {
  std::lock_guard lock(gdiLock());
  // The given context is only checked for existence; nothing is copied from it, and null is
  // accepted.
  if (like && !findContext(like)) return nullptr;
  return addContext(newContext(DcKind::Memory, nullptr));
}

BOOL deleteDC(HDC dc) {
  std::lock_guard lock(gdiLock());
  auto c = findContext(dc);
  // Window contexts are refused here and end in releaseDC, which presents their drawing first.
  // Screen contexts are accepted by both calls.
  if (!c || c->kind == DcKind::Window) return 0;
  // Clearing the flag lets another context select the bitmap, since selectObject refuses one that
  // is still marked. Saved states hold bitmaps too, so they are cleared as well.
  if (c->state.bitmap) c->state.bitmap->selected = false;
  for (auto& s : c->saved)
    if (s.bitmap) s.bitmap->selected = false;
  removeContext(dc);
  return 1;
}

HDC getDC(HWND window) {
  std::lock_guard lock(gdiLock());
  // A screen context has no surface, so its clip rectangle is empty; it serves for state and
  // capability queries.
  if (!window) return addContext(newContext(DcKind::Screen, nullptr));
  WindowView view;
  if (!viewOfWindow(window, view)) return nullptr;
  return addContext(newContext(DcKind::Window, window));
}

HDC getWindowDC(HWND window) {
  std::lock_guard lock(gdiLock());
  WindowView view;
  if (!window || !viewOfWindow(window, view, true)) return nullptr;
  auto context = newContext(DcKind::Window, window);
  context->wholeWindow = true;
  return addContext(context);
}

int releaseDC(HWND, HDC dc) {
  std::lock_guard lock(gdiLock());
  auto c = findContext(dc);
  if (!c || c->kind == DcKind::Memory) return 0;
  // Must run before the context is removed: flushDrawnContexts finds contexts by handle, so
  // drawing still pending after removal would not reach the window.
  c->finishDrawing();
  removeContext(dc);
  return 1;
}

HWND windowFromDC(HDC dc) {
  auto c = findContext(dc);
  return c ? c->window : nullptr;
}

HGDIOBJ selectObject(HDC dc, HGDIOBJ object) {
  std::lock_guard lock(gdiLock());
  auto c = findContext(dc);
  auto o = findObject(object);
  if (!c || !o) return nullptr;
  DcState& s = c->state;
  HGDIOBJ previous = nullptr;
  switch (o->kind) {
    case ObjectKind::Bitmap: {
      auto b = std::static_pointer_cast<BitmapObject>(o);
      if (c->kind != DcKind::Memory) return nullptr;
      // Selecting the current bitmap again succeeds and leaves the clip alone. This test has to
      // precede the next one, which would refuse the bitmap because this context has already
      // marked it.
      if (b.get() == s.bitmap.get()) return s.bitmapHandle;
      if (b->selected) return nullptr;
      if (s.bitmap) s.bitmap->selected = false;
      // Stock bitmaps are not marked, so several contexts can hold the same one at once.
      if (!b->stock) b->selected = true;
      previous = s.bitmapHandle;
      s.bitmapHandle = object;
      s.bitmap = b;
      // The clip is kept in pixels of the old surface and means nothing on the new bitmap.
      s.clipSet = false;
      break;
    }
    case ObjectKind::Pen:
      previous = s.penHandle;
      s.penHandle = object;
      s.pen = std::static_pointer_cast<PenObject>(o);
      break;
    case ObjectKind::Brush:
      previous = s.brushHandle;
      s.brushHandle = object;
      s.brush = std::static_pointer_cast<BrushObject>(o);
      break;
    case ObjectKind::Font:
      previous = s.fontHandle;
      s.fontHandle = object;
      s.font = o;
      break;
    case ObjectKind::Palette: return nullptr;  // palettes go through selectPalette
  }
  return previous;
}

HBITMAP selectObject(HDC dc, HBITMAP bitmap) {
  return static_cast<HBITMAP>(selectObject(dc, static_cast<HGDIOBJ>(bitmap)));
}
HPEN selectObject(HDC dc, HPEN pen) { return static_cast<HPEN>(selectObject(dc, static_cast<HGDIOBJ>(pen))); }
HBRUSH selectObject(HDC dc, HBRUSH brush) {
  return static_cast<HBRUSH>(selectObject(dc, static_cast<HGDIOBJ>(brush)));
}
HFONT selectObject(HDC dc, HFONT font) { return static_cast<HFONT>(selectObject(dc, static_cast<HGDIOBJ>(font))); }

HGDIOBJ getCurrentObject(HDC dc, int kind) {
  auto c = findContext(dc);
  if (!c) return nullptr;
  switch (kind) {
    case OBJ_PEN: return c->state.penHandle;
    case OBJ_BRUSH: return c->state.brushHandle;
    case OBJ_PAL: return c->state.paletteHandle;
    case OBJ_FONT: return c->state.fontHandle;
    case OBJ_BITMAP: return c->state.bitmapHandle;
  }
  return nullptr;
}

int saveDC(HDC dc) {
  std::lock_guard lock(gdiLock());
  auto c = findContext(dc);
  if (!c || c->saved.size() >= 1024) return 0;
  // The returned level is the new depth, so the first save is level 1. Zero is left free to mean
  // failure, which includes reaching 1024 saved states.
  c->saved.push_back(c->state);
  return static_cast<int>(c->saved.size());
}

BOOL restoreDC(HDC dc, int level) {
  std::lock_guard lock(gdiLock());
  auto c = findContext(dc);
  if (!c) return 0;
  int count = static_cast<int>(c->saved.size());
  // Positive levels count from the oldest save, negative ones back from the newest. With 3 saved
  // states, -1 gives 3 + -1 + 1 = 3, the latest, and -3 gives 1, the oldest.
  int target = level > 0 ? level : count + level + 1;
  if (level == 0 || target < 1 || target > count) return 0;
  // Copied before the resize, which destroys this entry along with all the later ones.
  DcState restored = c->saved[target - 1];
  c->saved.resize(target - 1);
  if (c->state.bitmap.get() != restored.bitmap.get()) {
    if (c->state.bitmap) c->state.bitmap->selected = false;
    if (restored.bitmap && !restored.bitmap->stock) restored.bitmap->selected = true;
  }
  c->state = std::move(restored);
  return 1;
}

// Declares the lock and c in the calling function's own scope, so the lock is held until that
// function returns. It therefore has to stand as a plain statement, once per function, and not as
// the body of an if.
#define WITH_DC(dc, fail)          \
  std::lock_guard lock(gdiLock()); \
  auto c = findContext(dc);        \
  if (!c) return fail

COLORREF setTextColor(HDC dc, COLORREF colour) {
  WITH_DC(dc, CLR_INVALID);
  return std::exchange(c->state.textColour, colour);
}
COLORREF getTextColor(HDC dc) {
  WITH_DC(dc, CLR_INVALID);
  return c->state.textColour;
}
COLORREF setBkColor(HDC dc, COLORREF colour) {
  WITH_DC(dc, CLR_INVALID);
  return std::exchange(c->state.bkColour, colour);
}
COLORREF getBkColor(HDC dc) {
  WITH_DC(dc, CLR_INVALID);
  return c->state.bkColour;
}
int setBkMode(HDC dc, int mode) {
  WITH_DC(dc, 0);
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return std::exchange(c->state.bkMode, mode);
}
int getBkMode(HDC dc) {
  WITH_DC(dc, 0);
  return c->state.bkMode;
}
UINT setTextAlign(HDC dc, UINT align) {
  WITH_DC(dc, 0xFFFFFFFFu);
  return std::exchange(c->state.textAlign, align);
}
UINT getTextAlign(HDC dc) {
  WITH_DC(dc, 0xFFFFFFFFu);
  return c->state.textAlign;
}
BOOL setViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
  WITH_DC(dc, 0);
  if (previous) *previous = c->state.origin;
  c->state.origin = POINT{x, y};
  return 1;
}

int intersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  WITH_DC(dc, ERROR);
  // Read before the conversions below: clipRect calls surface(), which for a window refreshes the
  // base that toSurfaceX and toSurfaceY add. With origin.x 10 and base.x 4, left 5 becomes 19.
  RECT current = c->clipRect();
  RECT r{c->toSurfaceX(left), c->toSurfaceY(top), c->toSurfaceX(right), c->toSurfaceY(bottom)};
  c->state.clip = intersectRects(current, r);
  c->state.clipSet = true;
  RECT now = c->clipRect();
  return (now.right > now.left && now.bottom > now.top) ? SIMPLEREGION : NULLREGION;
}

int selectClipRect(HDC dc, const RECT* rect) {
  WITH_DC(dc, ERROR);
  if (!rect) {
    c->state.clipSet = false;
  } else {
    // Called only to bring base() up to date; the returned surface is not needed.
    c->surface();
    POINT b = c->base();
    // Only the base is added, not the viewport origin, so the rectangle is in device coordinates,
    // unlike the logical ones intersectClipRect takes. It also replaces the old clip instead of
    // narrowing it.
    c->state.clip = RECT{rect->left + b.x, rect->top + b.y, rect->right + b.x, rect->bottom + b.y};
    c->state.clipSet = true;
  }
  RECT now = c->clipRect();
  return (now.right > now.left && now.bottom > now.top) ? SIMPLEREGION : NULLREGION;
}

int getClipBox(HDC dc, RECT* rect) {
  WITH_DC(dc, ERROR);
  if (!rect) return ERROR;
  RECT r = c->clipRect();
  // Subtracting the surface position of logical (0,0) turns the box back into logical coordinates.
  // clipRect has just refreshed the base used here.
  int dx = c->toSurfaceX(0), dy = c->toSurfaceY(0);
  *rect = RECT{r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
  return (r.right > r.left && r.bottom > r.top) ? SIMPLEREGION : NULLREGION;
}

int getDeviceCaps(HDC dc, int index) {
  WITH_DC(dc, 0);
  // A memory context answers for the screen it is compatible with, whatever
  // bitmap is selected into it.
  bool paletted = screenIsPaletted();
  DisplayMode mode = getDisplayMode();
  switch (index) {
    case HORZRES: return mode.width;
    case VERTRES: return mode.height;
    case BITSPIXEL: return screenBitsPerPixel();
    case PLANES: return 1;
    case NUMCOLORS: return paletted ? 20 : -1;
    case RASTERCAPS: return paletted ? RC_PALETTE : 0;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return paletted ? 256 : 0;
    case NUMRESERVED: return paletted ? 20 : 0;
  }
  return 0;
}

}  // namespace plat
