// bitBlt, stretchBlt, transparentBlt and flush.
#include "gfx/Blitter.h"

namespace plat {
using namespace gfx;

namespace {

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
  if (!src || width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0) return 0;
  return blit(dest, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, SRCCOPY, true, keyColour);
}

BOOL gdiFlush() {
  flushDrawnContexts();
  return 1;
}

BOOL patBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  if (rop != PATCOPY && rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT) return 0;
  return blit(dc, x, y, width, height, nullptr, 0, 0, width, height, rop, false, 0);
}

}  // namespace plat
