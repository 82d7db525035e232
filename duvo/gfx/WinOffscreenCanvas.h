#pragma once
// A memory canvas with the library's own software blitter: clipped, scaled
// and mirrored copies between memory canvases in three pixel modes, and the
// row-by-row form of the same that the sprite decoder feeds. Index 0 is the
// transparent value of the transparent and mask-fill modes.

#include <cstdint>

#include "duvo/core/xColor.h"
#include "duvo/gfx/WinDIBCanvas.h"

// Flags of the blits: bit 0 mirror horizontally, bit 1 mirror vertically.
constexpr int kMirrorHorizontal = 1;
constexpr int kMirrorVertical = 2;

// State of a row-by-row scaled draw, owned by the caller.
struct xScaledRowState {
  int32_t dw = 0, dh = 0;       // unclipped destination size
  int32_t kind = 0;             // 0 plain, 1 shrink, 2 stretch, +3 mirrored horizontally
  int32_t step = 0, rem = 0;    // horizontal (shrink)
  int32_t vstep = 0, vrem = 0;  // vertical
  int32_t acc = 0;              // vertical accumulator
  int32_t len = 0;              // clipped row length
  int32_t rowsLeft = 0;
  int32_t direction = 1;
  int32_t sw = 0;
  int32_t x = 0;                // destination x of the first pixel of each row
  int32_t row = 0;              // current destination row
  const uint8_t* src = nullptr; // row buffer + clipped source left
};

class WinOffscreenCanvas : public WinDIBCanvas {
 public:
  // Copies srcRect of src into dstRect of this canvas; clip limits the source
  // side (null: src's bounds). mode 0 mask fill with colour, 6 blend through
  // table, 12 transparent copy; anything else draws nothing.
  virtual void Blit(const xRect* dstRect, WinOffscreenCanvas* src, const xRect* srcRect, const xRect* clip,
                    uint8_t colour, int flags, const uint8_t* table, int mode);
  virtual void TransparentBlit(const xRect* dstRect, WinOffscreenCanvas* src, const xRect* srcRect, const xRect* clip,
                               int flags);
  // Prepares drawing a srcWidth x srcHeight image, delivered row by row in
  // rowBuffer, into dstRect clipped by clip (destination coordinates) and the
  // bounds. 0 when nothing is visible, else the clipped source top + 1.
  virtual int16_t BeginScaledRows(const xRect* dstRect, const xRect* clip, int16_t srcWidth, int16_t srcHeight,
                                  int flags, const uint8_t* rowBuffer, xScaledRowState* state);
  // Draws the buffered row (transparent) into the next destination row or
  // rows; returns the source rows to advance, or -1 when all rows are drawn.
  virtual int16_t DrawScaledRow(xScaledRowState* state);

  void MaskFillBlit(const xRect* dstRect, WinOffscreenCanvas* src, const xRect* srcRect, const xRect* clip,
                    uint8_t colour, int flags) {
    Blit(dstRect, src, srcRect, clip, colour, flags, nullptr, kMaskMode);
  }
  // The nearest-colour search in the palette canvas's table (0 without one).
  uint8_t NearestColor(const xColor& color) const;

 private:
  static constexpr int kMaskMode = 0;
};
