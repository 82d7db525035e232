#include "vimbo/core/display_list.h"

namespace vimbo {

PlacedObject* DisplayList::MergeBegin(PlacedObject* object) {
  if (!object) return nullptr;
  PlacedObject* old = object->firstChild;
  object->firstChild = nullptr;
  return old;
}

void DisplayList::MergeAfterSeek(PlacedObject* object, PlacedObject* oldChildren) {
  if (!object) return;
  while (PlacedObject* old = oldChildren) {
    oldChildren = old->nextSibling;
    old->nextSibling = nullptr;

    PlacedObject** link = &object->firstChild;
    while (*link && ((*link)->depth < old->depth || ((*link)->depth == old->depth && (*link)->mergeKept)))
      link = &(*link)->nextSibling;
    PlacedObject* fresh = (*link && (*link)->depth == old->depth) ? *link : nullptr;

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
        *link = old;
        fresh->nextSibling = nullptr;
        DestroyTree(fresh);
      }
    } else if (old->depth >= 0x4000) {
      // Objects placed at depth 0x4000 and above by actions outlive the seek.
      PlacedObject** at = &object->firstChild;
      while (*at && (*at)->depth <= old->depth) at = &(*at)->nextSibling;
      old->nextSibling = *at;
      *at = old;
      keepOld = true;
    }
    if (keepOld) old->mergeKept = true;
    else DestroyTree(old);
  }
  for (PlacedObject* c = object->firstChild; c; c = c->nextSibling) c->mergeKept = false;
}

}  // namespace vimbo
