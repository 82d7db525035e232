/*
 * Builds an 8-bit DIB section with its memory device context, takes both down again, and copies
 * pixels in and out. Create begins with Destroy, so a canvas can be rebuilt at another size, and
 * it allocates rows_ last, which is why IsCreated can test that pointer alone. CopyTo stretches
 * through GDI, whereas CopyPixelsFrom works directly on the row tables.
 */
#include "duvo/gfx/WinDIBCanvas.h"

#include <algorithm>
#include <cstring>

#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/core/xMemory.h"
#include "duvo/gfx/WinScreenCanvas.h"
#include "duvo/gfx/xCanvasHost.h"
#include "duvo/gfx/xRectOps.h"

WinDIBCanvas::~WinDIBCanvas() { Destroy(); }

void WinDIBCanvas::Destroy() {
  // Setting the count to 1 lets a single EndDraw close the bracket, however deeply it was nested.
  if (lockCount_ > 0) {
    lockCount_ = 1;
    EndDraw(nullptr);
  }
  xMemFree(rows_);
  rows_ = nullptr;
  if (dc_) {
    // GDI does not delete a bitmap while a device context holds it, so the original bitmap goes
    // back first. The pen and brush likewise wait until the context is gone.
    if (previousBitmap_) plat::selectObject(dc_, previousBitmap_);
    plat::deleteDC(dc_);
    dc_ = nullptr;
  }
  if (bitmap_) plat::deleteObject(bitmap_);
  bitmap_ = nullptr;
  bits_ = nullptr;
  DeleteObjects();
}

void WinDIBCanvas::Create(WinScreenCanvas* paletteCanvas, int16_t width, int16_t height) {
  Destroy();
  kind_ = kCanvasMemory;
  paletteCanvas_ = paletteCanvas;
  // The old surface is already gone at this point, so a refused size leaves the canvas without
  // one.
  if (width < 1 || height < 1) {
    xThrow(ERR_NO_RESOURCES);
    return;
  }
  bounds_ = xRect(0, 0, width, height);
  info_ = plat::BITMAPINFO{};
  info_.bmiHeader.biWidth = width;
  info_.bmiHeader.biHeight = height;
  info_.bmiHeader.biBitCount = 8;
  info_.bmiHeader.biClrUsed = 256;
  plat::PALETTEENTRY entries[256];
  // The colours are taken only when all 256 entries can be read; otherwise the table stays as
  // initialised above.
  if (paletteCanvas && paletteCanvas->Palette() &&
      plat::getPaletteEntries(paletteCanvas->Palette(), 0, 256, entries) == 256) {
    for (int i = 0; i < 256; ++i)
      info_.bmiColors[i] = plat::RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
  }
  dc_ = plat::createCompatibleDC(nullptr);
  if (!dc_) {
    xThrow(ERR_NO_RESOURCES);
    return;
  }
  void* bits = nullptr;
  bitmap_ = plat::createDIBSection(dc_, &info_, plat::DIB_RGB_COLORS, &bits);
  if (!bitmap_ || !bits) {
    xThrow(ERR_NO_RESOURCES);
    return;
  }
  bits_ = static_cast<uint8_t*>(bits);
  previousBitmap_ = plat::selectObject(dc_, bitmap_);
  plat::setBkMode(dc_, plat::TRANSPARENT);
  plat::setTextAlign(dc_, plat::TA_BASELINE | plat::TA_UPDATECP);
  plat::selectObject(dc_, static_cast<plat::HBRUSH>(plat::getStockObject(plat::BLACK_BRUSH)));
  plat::selectObject(dc_, static_cast<plat::HPEN>(plat::getStockObject(plat::BLACK_PEN)));
  stride_ = plat::dibStride(width, 8);
  rows_ = static_cast<uint8_t**>(xMemAlloc(sizeof(uint8_t*) * static_cast<size_t>(height)));
  if (!rows_) {
    xThrow(ERR_NO_MEMORY);
    return;
  }
  // The bitmap is stored bottom row first, and its rows are padded to 4 bytes. With width 10 the
  // stride is 12, so at height 3 row 0 starts at byte 24 and row 2 at byte 0.
  for (int y = 0; y < height; ++y) rows_[y] = bits_ + static_cast<size_t>(stride_) * (height - 1 - y);
}

void WinDIBCanvas::ReservedTwo(int, int) {}
void WinDIBCanvas::ReservedNone() {}

uint32_t WinDIBCanvas::ColourOf(uint8_t index) const {
  const plat::RGBQUAD& q = info_.bmiColors[index];
  return (static_cast<uint32_t>(q.rgbRed) << 16) | (static_cast<uint32_t>(q.rgbGreen) << 8) | q.rgbBlue;
}

void WinDIBCanvas::CopyTo(const xRect* srcRect, xCanvas* dst, const xRect* dstRect) {
  if (!(dst->Kind() & (kCanvasMemory | kCanvasWindow))) return;
  StretchCopy(dst, dstRect, this, srcRect);
}

void WinDIBCanvas::CopyFrom(const xRect* dstRect, xCanvas* src, const xRect* srcRect) {
  if (src->Kind() & kCanvasMemory) {
    StretchCopy(this, dstRect, src, srcRect);
  } else if (src->Kind() & kCanvasWindow) {
    src->CopyTo(srcRect, this, dstRect);
  }
}

// Source and target use the same coordinates, and clipping to both bounds keeps each row access
// inside both surfaces. Colour indexes are copied unchanged, one byte per pixel, so the colour
// tables should agree.
void WinDIBCanvas::CopyPixelsFrom(const WinDIBCanvas& src, const xRect& r) {
  xRect clipped;
  if (!RectIntersect(r, bounds_, &clipped) || !RectIntersectWith(&clipped, src.bounds_)) return;
  const size_t width = static_cast<size_t>(clipped.Width());
  for (int y = clipped.top; y < clipped.bottom; ++y)
    std::memcpy(rows_[y] + clipped.left, src.rows_[y] + clipped.left, width);
}
