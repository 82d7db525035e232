#pragma once
// A picture of the table as an 'off4' sprite: every frame of a run is the
// drawn picture the drawing script made for it (an indexed PNG in the
// built-in palette, index 0 transparent), and the run's text fields become
// sub-item parts (part number = the field's style id + kind 0).

#include <cstdint>
#include <string>

#include "GameDataTable.h"
#include "off4_writer.h"

namespace gamedata {

// False with the reason when a frame's drawing is missing or of the wrong size.
bool BuildSprite(const Picture& picture, const std::string& artFolder, off4tool::Sprite* sprite, std::string* error);
// The palette index nearest to an RGB colour, never 0.
uint8_t PaletteIndex(uint32_t rgb);

}  // namespace gamedata
