#pragma once
// One object of the display list's tree. A block of the display list's object pool.

#include <cstdint>

#include "vimbo/core/color_types.h"
#include "vimbo/core/fixed_types.h"

namespace vimbo {

class DisplayList;
class Timeline;
struct CharacterEntry;

struct PlacedObject {
  DisplayList* displayList = nullptr;
  PlacedObject* parent = nullptr;
  PlacedObject* nextSibling = nullptr;
  PlacedObject* firstChild = nullptr;  // ascending depth
  CharacterEntry* character = nullptr;
  uint16_t depth = 0;
  uint16_t ratio = 0;
  char* name = nullptr;  // own copy (PlayerAlloc); empty text for a sprite without one
  Timeline* timeline = nullptr;  // the sprite's own, else the timeline that placed it
  bool ownsTimeline = false;
  FixedMatrix matrix;
  ColorXform cxform;
  FixedRect bounds;  // bitmap units, from the last transform update
  int buttonState = 0;
  bool drawn = false;
  bool transformDirty = false;
  bool mergeKept = false;  // an old child already taken over during a merge
  uint16_t clipDepth = 0;
  int nesting = 0;  // levels below the display list's root
  void* edges = nullptr;  // cached RasterEdges for the current transform (renderer)
  void* fills = nullptr;  // cached RasterFills

  // The character's bounds (a morph's at the object's ratio) through `world`; empty without a character.
  FixedRect Bounds(const FixedMatrix& world) const;
  // Transform and bounds must be recomputed before the next draw.
  void MarkDirty();
  // Returns the cached edges and fills (kept by the renderer) to their pools.
  void FreeEdges();
  bool IsSprite() const;
  bool IsButton() const;
};

}  // namespace vimbo
