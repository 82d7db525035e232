#pragma once
// A record of the built-in text style table: one per text field of the
// game's screens.

#include <cstdint>

#include "duvo/core/xColor.h"

struct FieldStyle {
  int16_t id;          // a multiple of 10; 0 is the default record
  int16_t family;      // 2 "Arial", 4 "Zant", 5 "Zant SemiBold"
  int16_t sizes[4];    // pixels, largest first; 0 ends the list
  int16_t alignment;   // 0 left, 1 centred, 2 right, 3 top, 4 bottom, 5 centred, cut by character
  int16_t spacing;     // line spacing in percent
  int16_t maxLines;    // 0 = no limit
  int16_t maxLength;   // characters
  int16_t slot;        // render slot 0-7 of the mask kinds
  xColor colors[8];    // 1-4 text colours, 5-8 second colours (FCFDFE: no box)
};

constexpr int kFieldStyleCount = 269;
// The table, in its fixed order (record 0 is the default).
extern const FieldStyle kFieldStyles[kFieldStyleCount];
