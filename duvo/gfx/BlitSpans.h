#pragma once
// The eighteen row routines of the software blitter: three pixel modes (mask
// fill, blend through a 64 KB table, transparent copy) times plain, shrink,
// stretch and their horizontally mirrored forms. Each is its own tight loop;
// scaling uses integer accumulators only.
//
// Kinds: mode (0 mask, 6 blend, 12 transparent) + 0 plain, 1 shrink, 2
// stretch, + 3 mirrored (the destination address then decreases).

#include <cstdint>

constexpr int kBlitModeMask = 0;
constexpr int kBlitModeBlend = 6;
constexpr int kBlitModeTransparent = 12;
constexpr int kSpanPlain = 0;
constexpr int kSpanShrink = 1;
constexpr int kSpanStretch = 2;
constexpr int kSpanMirrored = 3;

struct SpanArgs {
  uint8_t* dst = nullptr;        // first destination pixel
  const uint8_t* src = nullptr;  // first source pixel
  int len = 0;                   // destination pixels
  int dw = 0;                    // unclipped destination width
  int sw = 0;                    // unclipped source width (stretch)
  int step = 0;                  // sw / dw (shrink)
  int rem = 0;                   // sw % dw (shrink)
  uint8_t colour = 0;            // mask fill
  const uint8_t* table = nullptr;  // blend: table[s * 256 + d]
};

using SpanRoutine = void (*)(const SpanArgs&);
// The routine of a kind 0-17.
SpanRoutine xSpanRoutine(int kind);

// How many source pixels a span of `len` destination pixels reads (the last
// index read + 1) for a scale kind 0-2 (mirroring does not change it).
int64_t xSpanSourceExtent(int scaleKind, int len, int dw, int sw);
