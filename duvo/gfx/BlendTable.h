#pragma once
// The additive blend table of translucent sprite parts: entry [s * 256 + d]
// is the palette index nearest (the text code's search) to the sum of the
// two colours, each component capped at 255. Built on first use for a
// palette and kept while that palette's colours stay the same.

#include <cstdint>

class WinScreenCanvas;

// The 64 KB table for the palette canvas's colours; null without a palette canvas.
const uint8_t* xAdditiveBlendTable(const WinScreenCanvas* paletteCanvas);
