#pragma once
// What a place or move of an object passes to the display list.

#include <cstdint>

#include "vimbo/core/color_types.h"
#include "vimbo/core/fixed_types.h"

namespace vimbo {

struct CharacterEntry;

enum PlaceFlags : uint32_t {
  kPlaceMove = 0x01,
  kPlaceCharacter = 0x02,
  kPlaceMatrix = 0x04,
  kPlaceCxform = 0x08,
  kPlaceRatio = 0x10,
  kPlaceName = 0x20,
  kPlaceClipDepth = 0x40,
};

struct PlaceInfo {
  FixedMatrix matrix;
  ColorXform cxform;
  uint32_t flags = 0;
  CharacterEntry* character = nullptr;
  uint16_t depth = 0;
  uint16_t ratio = 0;
  uint16_t clipDepth = 0;
  const char* name = nullptr;  // terminated inside its tag
};

}  // namespace vimbo
