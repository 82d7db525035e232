#include "duvo/gfx/BlitSpans.h"

#include <cstring>

namespace {

// Sixteen pixels at a time for the plain forward transparent and mask
// spans: the vector compare gives a mask of the zero source pixels.
using Bytes16 = uint8_t __attribute__((vector_size(16)));

inline Bytes16 load16(const uint8_t* p) {
  Bytes16 v;
  std::memcpy(&v, p, 16);
  return v;
}
inline void store16(uint8_t* p, Bytes16 v) { std::memcpy(p, &v, 16); }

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
  int i = 0;
  if constexpr (!Mirrored && Mode != kBlitModeBlend) {
    const Bytes16 zero = {};
    const Bytes16 fill = zero + a.colour;
    for (; i + 16 <= a.len; i += 16) {
      Bytes16 src = load16(s + i);
      Bytes16 keep = (Bytes16)(src == zero);  // 0xFF where the destination stays
      Bytes16 put = Mode == kBlitModeMask ? fill : src;
      store16(d + i, (load16(d + i) & keep) | (put & ~keep));
    }
  }
  for (; i < a.len; ++i) putPixel<Mode>(Mirrored ? d - i : d + i, s[i], a);
}

template <int Mode, bool Mirrored>
void shrinkSpan(const SpanArgs& a) {
  uint8_t* d = a.dst;
  const uint8_t* s = a.src;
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
