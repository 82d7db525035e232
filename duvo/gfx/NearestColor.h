#pragma once
// The nearest-colour search the text code uses in a screen palette table (768
// bytes of RGB). Not a plain least-distance search: the indices 1-253 except
// 8, 9, 246 and 247 are candidates; for a grey only greys qualify, for any
// other colour a candidate must match every component that is 255 or 0. The
// distance is the sum of the component differences, ties keep the lower
// index, and 0 comes back when no candidate qualifies.

#include <cstdint>

#include "duvo/core/xColor.h"

uint8_t xNearestPaletteIndex(const uint8_t* rgbTable, const xColor& color);
