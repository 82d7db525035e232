#pragma once
// The built-in palette the screen canvas installs when its window is made:
// 256 RGB triples (768 bytes) followed by a 16-bit word (0).

#include <cstdint>

constexpr int kPaletteTableBytes = 768;
constexpr int kPaletteRecordBytes = kPaletteTableBytes + 2;

// The 770-byte record (table and word).
const uint8_t* xDefaultPalette();
