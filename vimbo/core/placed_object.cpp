/*
 * Computes an object's transformed bounds and manages what depends on its transform: the dirty
 * flags and the renderer's cached edges and fills.
 */
#include "vimbo/core/placed_object.h"

#include "vimbo/core/character_entry.h"
#include "vimbo/core/display_list.h"
#include "vimbo/core/fixed_matrix.h"
#include "vimbo/core/fixed_rect.h"
#include "vimbo/core/morph_lerp.h"
#include "vimbo/core/scene_drawer.h"

namespace vimbo {

FixedRect PlacedObject::Bounds(const FixedMatrix& world) const {
  if (!character) return RectEmpty();
  FixedRect local = character->bounds;
  if (character->type == CharacterType::MorphShape) {
    // A morph with either end empty counts as empty at any ratio, so the blend below gets two real
    // rectangles.
    if (RectIsEmpty(character->bounds) || RectIsEmpty(character->endBounds)) return RectEmpty();
    local = RectLerp(character->bounds, character->endBounds, ratio);
  }
  return MatrixTransformRect(world, local);
}

// The list-wide flag is raised along with the object's own.
void PlacedObject::MarkDirty() {
  transformDirty = true;
  if (displayList) displayList->transformsChanged = true;
}

void PlacedObject::FreeEdges() {
  // The renderer must get the object before its pointers are cleared, as it finds the caches
  // through them.
  if ((edges || fills) && displayList && displayList->drawer) displayList->drawer->ReleaseObject(*this);
  edges = nullptr;
  fills = nullptr;
}

bool PlacedObject::IsSprite() const { return character && character->type == CharacterType::Sprite; }
bool PlacedObject::IsButton() const { return character && character->type == CharacterType::Button; }

}  // namespace vimbo
