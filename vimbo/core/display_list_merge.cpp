#include "vimbo/core/display_list.h"

namespace vimbo {

PlacedObject* DisplayList::MergeBegin(PlacedObject* object) {
  if (!object) return nullptr;
  PlacedObject* old = object->firstChild;
  object->firstChild = nullptr;
  return old;
}

int64_t DisplayList::MergeAfterSeek(PlacedObject* object, PlacedObject* oldChildren) {
  if (!object) return 0;
  // Both lists are in depth order, so one cursor walks the new children once
  // for all the old ones: the work is linear in the two lengths.
  int64_t work = 0;
  PlacedObject** cursor = &object->firstChild;
  while (PlacedObject* old = oldChildren) {
    oldChildren = old->nextSibling;
    old->nextSibling = nullptr;
    ++work;

    while (*cursor && ((*cursor)->depth < old->depth || ((*cursor)->depth == old->depth && (*cursor)->mergeKept))) {
      cursor = &(*cursor)->nextSibling;
      ++work;
    }
    PlacedObject* fresh = (*cursor && (*cursor)->depth == old->depth) ? *cursor : nullptr;

    bool keepOld = false;
    if (fresh) {
      bool sameTransform = fresh->matrix == old->matrix && fresh->cxform == old->cxform;
      bool sameShape = fresh->character == old->character && fresh->ratio == old->ratio && fresh->clipDepth == old->clipDepth;
      bool bothSprites = fresh->IsSprite() && old->IsSprite() && fresh->ratio == old->ratio;
      if ((sameShape && (sameTransform || old->IsSprite())) || (!sameShape && bothSprites)) {
        // The old object stays (a sprite keeps its own timeline and frame).
        if (!sameTransform) {
          old->matrix = fresh->matrix;
          old->cxform = fresh->cxform;
          old->MarkDirty();
        }
        keepOld = true;
        old->nextSibling = fresh->nextSibling;
        *cursor = old;
        fresh->nextSibling = nullptr;
        DestroyTree(fresh);
      }
    } else if (old->depth >= 0x4000) {
      // Objects placed at depth 0x4000 and above by actions outlive the seek.
      PlacedObject** at = cursor;
      while (*at && (*at)->depth <= old->depth) {
        at = &(*at)->nextSibling;
        ++work;
      }
      old->nextSibling = *at;
      *at = old;
      keepOld = true;
    }
    if (keepOld) old->mergeKept = true;
    else DestroyTree(old);
  }
  for (PlacedObject* c = object->firstChild; c; c = c->nextSibling, ++work) c->mergeKept = false;
  return work;
}

}  // namespace vimbo
