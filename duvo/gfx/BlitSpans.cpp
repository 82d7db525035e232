/*
 * Draws one row of 8-bit pixels through a routine that xSpanRoutine picks by kind. Mode and
 * direction are template arguments, so the tests on them are settled at compile time and putPixel
 * leaves just the mode's own work in each loop. xSpanSourceExtent works out how far the same loops
 * read in the source, without running them.
 */
#include "duvo/gfx/BlitSpans.h"

#include "duvo/gfx/MaskedBytes.h"

namespace {

template <int Mode>
inline void putPixel(uint8_t* d, uint8_t s, const SpanArgs& a) {
  if constexpr (Mode == kBlitModeMask) {
    if (s) *d = a.colour;
  } else if constexpr (Mode == kBlitModeBlend) {
    *d = a.table[s * 256 + *d];
  } else {
    if (s) *d = s;
  }
}

template <int Mode, bool Mirrored>
void plainSpan(const SpanArgs& a) {
  uint8_t* d = a.dst;
  const uint8_t* s = a.src;
  // Forward transparent and mask spans: a row of bytes put where the source is not 0.
  if constexpr (!Mirrored && Mode == kBlitModeTransparent) return CopyWhereSet(d, s, s, a.len);
  if constexpr (!Mirrored && Mode == kBlitModeMask) return FillWhereSet(d, a.colour, s, a.len);
  for (int i = 0; i < a.len; ++i) putPixel<Mode>(Mirrored ? d - i : d + i, s[i], a);
}

template <int Mode, bool Mirrored>
void shrinkSpan(const SpanArgs& a) {
  uint8_t* d = a.dst;
  const uint8_t* s = a.src;
  // acc counts down the fractional part of sw / dw, and each time it runs out one more source
  // pixel is skipped. For sw 5 and dw 3 (step 1, rem 2) acc goes 3, 1, then -1, so the pixels read
  // are 0, 1 and 3.
  int acc = a.dw;
  for (int i = 0; i < a.len; ++i) {
    putPixel<Mode>(d, *s, a);
    d += Mirrored ? -1 : 1;
    acc -= a.rem;
    if (acc <= 0) {
      acc += a.dw;
      s += a.step + 1;
    } else {
      s += a.step;
    }
  }
}

template <int Mode, bool Mirrored>
void stretchSpan(const SpanArgs& a) {
  uint8_t* d = a.dst;
  const uint8_t* s = a.src;
  int left = a.len;
  int sum = 0;
  while (left > 0) {
    const uint8_t pixel = *s++;
    // Each source pixel adds dw and each pixel written takes sw away, so dw must be above 0 for
    // the row to advance. For sw 2 and dw 5 the first pixel is written three times and the second
    // twice.
    sum += a.dw;
    while (sum > 0 && left > 0) {
      putPixel<Mode>(d, pixel, a);
      d += Mirrored ? -1 : 1;
      --left;
      sum -= a.sw;
    }
  }
}

template <int Mode>
constexpr SpanRoutine kModeRoutines[6] = {plainSpan<Mode, false>,  shrinkSpan<Mode, false>,
                                          stretchSpan<Mode, false>, plainSpan<Mode, true>,
                                          shrinkSpan<Mode, true>,  stretchSpan<Mode, true>};

}  // namespace

SpanRoutine xSpanRoutine(int kind) {
  if (kind < 0 || kind >= 18) return nullptr;
  if (kind < 6) return kModeRoutines<kBlitModeMask>[kind];
  if (kind < 12) return kModeRoutines<kBlitModeBlend>[kind - 6];
  return kModeRoutines<kBlitModeTransparent>[kind - 12];
}

int64_t xSpanSourceExtent(int scaleKind, int len, int dw, int sw) {
  if (len <= 0) return 0;
  const int64_t last = len - 1;
  switch (scaleKind) {
    case kSpanShrink:  // pixel i reads i * step + floor(i * rem / dw) = floor(i * sw / dw)
    case kSpanStretch:  // destination j takes source floor(j * sw / dw)
      return last * sw / dw + 1;
    default:
      return len;
  }
}
