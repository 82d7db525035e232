#pragma once
// Placeholder art for a picture of the table: every frame of a run is a box
// of the run's colour with an edge, a strip along its foot that grows from
// frame to frame (so a run is seen to play), and its frame number; text
// fields become sub-item parts (part number = the field's style id + kind 0).
// Pixels are indices of the built-in palette, nearest colour, never index 0
// (transparent in sprites).

#include <cstdint>

#include "GameDataTable.h"
#include "off4_writer.h"

namespace gamedata {

off4tool::Sprite BuildSprite(const Picture& picture);
// The palette index nearest to an RGB colour, never 0.
uint8_t PaletteIndex(uint32_t rgb);

}  // namespace gamedata
