// bitBlt, stretchBlt, transparentBlt and flush.
#include "gfx/Blitter.h"

namespace plat {
using namespace gfx;

namespace {

// Holds gdiLock from the look-ups to the end of runBlit, while d and s keep alive the contexts the
// request points to. A null src leaves q.src null, which runBlit accepts only for operations that
// read no source.
BOOL blit(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop, bool keyed,
          COLORREF key) {
  std::lock_guard lock(gdiLock());
  auto d = findContext(dest);
  if (!d) return 0;
  std::shared_ptr<DeviceContext> s = src ? findContext(src) : nullptr;
  if (src && !s) return 0;
  BlitRequest q;
  q.dest = d.get();
  q.x = x;
  q.y = y;
  q.width = w;
  q.height = h;
  if (s) {
    q.src = s->surface();
    q.srcDc = s.get();
    // Source coordinates are logical in the source context.
    q.xSrc = s->toSurfaceX(xs);
    q.ySrc = s->toSurfaceY(ys);
    if (!q.src) return 0;
  }
  q.srcWidth = ws;
  q.srcHeight = hs;
  q.rop = rop;
  q.keyed = keyed;
  q.key = key;
  return runBlit(q) ? 1 : 0;
}

}  // namespace

BOOL bitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
  return blit(dest, x, y, width, height, src, xSrc, ySrc, width, height, rop, false, 0);
}

BOOL stretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop) {
  return blit(dest, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, rop, false, 0);
}

BOOL transparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, UINT keyColour) {
  // Negative sizes would mirror in runBlit, so they are refused here; a zero size passes and draws
  // nothing.
  if (!src || width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0) return 0;
  return blit(dest, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, SRCCOPY, true, keyColour);
}

// Copies each area unscaled, shifted by (dx, dy): left 10, right 30 and dx 5 give destination x 15
// and width 20.
BOOL bitBltAreas(HDC dest, int dx, int dy, HDC src, const RECT* areas, size_t count) {
  std::lock_guard lock(gdiLock());
  auto d = findContext(dest);
  auto s = src ? findContext(src) : nullptr;
  if (!d || !s || (count > 0 && !areas)) return 0;
  BlitRequest q;
  q.dest = d.get();
  q.src = s->surface();
  q.srcDc = s.get();
  if (!q.src) return 0;
  bool ok = true;
  auto copyAll = [&] {
    for (size_t i = 0; i < count; ++i) {
      const RECT& a = areas[i];
      q.x = a.left + dx;
      q.y = a.top + dy;
      q.width = q.srcWidth = a.right - a.left;
      q.height = q.srcHeight = a.bottom - a.top;
      q.xSrc = s->toSurfaceX(a.left);
      q.ySrc = s->toSurfaceY(a.top);
      // runBlit stands first so that a failed area does not stop the later ones.
      ok = runBlit(q) && ok;
    }
  };
  // The window's view is looked up before the presented picture is locked
  // (the look-up takes the window system's lock, which a resize holds while
  // it takes the picture's), and serves every copy.
  Surface* view = d->kind == DcKind::Window && d->drawnNothing() && count > 0 ? d->surface() : nullptr;
  if (view) {
    q.surface = view;
    q.presentedAsDrawn = true;
    const bool drawn = drawPresented(d->view(), [&](uint8_t* presented) {
      // Set only during the callback: runBlit copies each drawn area to this address at the
      // surface's own row offsets, so both need the same layout.
      view->mirrorBits = presented;
      copyAll();
      view->mirrorBits = nullptr;
    });
    if (drawn) return ok ? 1 : 0;
    // Nothing was presented, so both fields go back to their defaults: runBlit then looks up the
    // surface itself and records the areas through touched.
    q.surface = nullptr;
    q.presentedAsDrawn = false;
  }
  copyAll();
  return ok ? 1 : 0;
}

BOOL gdiFlush() {
  flushDrawnContexts();
  return 1;
}

BOOL patBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  // These four read no source, so the null one below is enough; PATCOPY with no brush or a hollow
  // one draws nothing yet returns 1.
  if (rop != PATCOPY && rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT) return 0;
  return blit(dc, x, y, width, height, nullptr, 0, 0, width, height, rop, false, 0);
}

}  // namespace plat
