/*
 * Turns placement and removal tags into calls on the timeline's display list. The two place
 * handlers fill a PlaceInfo whose flags say which fields came from the tag, and look the character
 * up in the owner movie's dictionary. Removal needs only a depth.
 */
#include "vimbo/core/display_list.h"
#include "vimbo/core/movie_stream.h"
#include "vimbo/core/place_info.h"
#include "vimbo/core/tag_handlers.h"
#include "vimbo/core/timeline.h"

namespace vimbo {

void HandlePlaceObject(Timeline& timeline, TagReader& r) {
  if (!timeline.displayList || !timeline.owner) return;
  PlaceInfo info;
  info.flags = kPlaceCharacter | kPlaceMatrix;
  info.character = timeline.owner->FindCharacter(r.ReadU16());
  info.depth = r.ReadU16();
  info.matrix = r.ReadMatrix();
  // The color transform is optional and has no flag here: bytes left after the matrix mean it is
  // present.
  if (!r.AtEnd()) {
    info.cxform = r.ReadCxform(false);
    info.flags |= kPlaceCxform;
  }
  if (info.character) timeline.displayList->PlaceObject(timeline.placedObject, info);
}

void HandlePlaceObject2(Timeline& timeline, TagReader& r) {
  if (!timeline.displayList || !timeline.owner) return;
  PlaceInfo info;
  uint8_t flags = r.ReadU8();
  info.depth = r.ReadU16();
  // The fields have no markers of their own, so these reads must keep this order; the id is
  // consumed even when the lookup finds nothing.
  if (flags & kPlaceCharacter) info.character = timeline.owner->FindCharacter(r.ReadU16());
  if (flags & kPlaceMatrix) info.matrix = r.ReadMatrix();
  if (flags & kPlaceCxform) info.cxform = r.ReadCxform(true);
  if (flags & kPlaceRatio) info.ratio = r.ReadU16();
  if (flags & kPlaceName) info.name = r.ReadStringInPlace();
  if (flags & kPlaceClipDepth) info.clipDepth = r.ReadU16();
  info.flags = flags & ~kPlaceMove;
  // A move with an unknown id still applies its other fields, while a plain place with one does
  // nothing.
  if (!info.character) info.flags &= ~kPlaceCharacter;
  if (flags & kPlaceMove) {
    timeline.displayList->MoveObject(timeline.placedObject, info);
  } else if (info.character) {
    timeline.displayList->PlaceObject(timeline.placedObject, info);
  }
}

void HandleRemoveObject(Timeline& timeline, TagReader& r, bool withCharacterId) {
  if (!timeline.displayList) return;
  if (withCharacterId) r.ReadU16();
  timeline.displayList->RemoveObject(timeline.placedObject, r.ReadU16());
}

}  // namespace vimbo
