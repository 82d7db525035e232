#pragma once
// A canvas on an 8-bit bottom-up DIB section selected into a memory device
// context: GDI draws text and shapes into it while the library reaches every
// pixel through a table of row addresses (row 0 is the top row). The colour
// table is copied from the logical palette of a screen canvas.

#include <cstdint>

#include "duvo/gfx/WinCanvas.h"
#include "plat/gdi.h"

class WinScreenCanvas;

class WinDIBCanvas : public WinCanvas {
 public:
  WinDIBCanvas() = default;
  ~WinDIBCanvas() override;

  void CopyTo(const xRect* srcRect, xCanvas* dst, const xRect* dstRect) override;
  void CopyFrom(const xRect* dstRect, xCanvas* src, const xRect* srcRect) override;

  // Builds the surface; raises ERR_NO_RESOURCES (also for a size below 1).
  virtual void Create(WinScreenCanvas* paletteCanvas, int16_t width, int16_t height);
  // Kept free for memory canvases; nothing calls them.
  virtual void ReservedTwo(int a, int b);
  virtual void ReservedNone();

  bool IsCreated() const { return rows_ != nullptr; }
  uint8_t* Row(int y) const { return rows_[y]; }
  int32_t Stride() const { return stride_; }
  int Width() const { return bounds_.right; }
  int Height() const { return bounds_.bottom; }
  WinScreenCanvas* PaletteCanvas() const { return paletteCanvas_; }
  // Colour table entry i as 0x00RRGGBB (for images of the surface).
  uint32_t ColourOf(uint8_t index) const;
  // Copies a rectangle of pixels from a canvas of the same size, row by row.
  void CopyPixelsFrom(const WinDIBCanvas& src, const xRect& r);

 protected:
  void Destroy();

  plat::HBITMAP bitmap_ = nullptr;
  plat::BITMAPINFO info_;
  uint8_t* bits_ = nullptr;
  int32_t stride_ = 0;
  uint8_t** rows_ = nullptr;
  plat::HBITMAP previousBitmap_ = nullptr;
  WinScreenCanvas* paletteCanvas_ = nullptr;
};
