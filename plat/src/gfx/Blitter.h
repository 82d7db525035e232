#pragma once
// The one pixel pipeline behind every blit, DIB copy and fill: clipping,
// nearest-pixel scaling and mirroring, format conversion and raster operations.

#include "gfx/DeviceContext.h"

namespace plat::gfx {

struct BlitRequest {
  DeviceContext* dest = nullptr;
  int x = 0, y = 0, width = 0, height = 0;  // logical; negative sizes mirror
  const Surface* src = nullptr;
  const DeviceContext* srcDc = nullptr;  // for the monochrome rule; may be null
  int xSrc = 0, ySrc = 0, srcWidth = 0, srcHeight = 0;  // source pixels; negative sizes mirror
  DWORD rop = SRCCOPY;
  bool keyed = false;
  COLORREF key = 0;
  // The surface of dest already looked up (then it is not looked up again),
  // and whether what is drawn goes to the screen with the blit itself
  // (written into the surface's mirror too), so dest keeps nothing of it
  // for its release.
  Surface* surface = nullptr;
  bool presentedAsDrawn = false;
};

// False for an unknown raster operation or a missing source it needs.
bool runBlit(const BlitRequest& request);
// Writes one pixel value over a surface rectangle (already clipped, surface pixels).
void fillSurface(Surface& surface, const RECT& rect, uint32_t value);
// Pixel value of the context's brush or pen colour on its surface.
uint32_t rawColour(DeviceContext& dc, Surface& surface, COLORREF colour);

}  // namespace plat::gfx
