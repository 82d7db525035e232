/*
 * Tracks what has to be redrawn as placed objects, the view or the background change.
 * UpdateTransforms walks the object tree from the view matrix, and each changed object adds its
 * old and new bounds to the dirty list. Rectangles are in quarter pixels while antiAliased is set
 * and in whole pixels otherwise, so a change of quality discards the old ones. Timelines are
 * linked in but not owned.
 */
#include "vimbo/core/display_list.h"

#include <new>

#include "vimbo/core/fixed_matrix.h"
#include "vimbo/core/fixed_rect.h"
#include "vimbo/core/timeline.h"

namespace vimbo {

DisplayList::DisplayList() : objectPool_(sizeof(PlacedObject), 32, true) {
  root.displayList = this;
  root.bounds = RectEmpty();
  renderedArea = RectEmpty();
}

DisplayList::~DisplayList() {
  while (PlacedObject* child = root.firstChild) {
    // Unhooked first, so the root never points at a destroyed child.
    root.firstChild = child->nextSibling;
    DestroyTree(child);
  }
  while (Timeline* t = timelines) {
    timelines = t->next;
    t->next = nullptr;
    t->displayList = nullptr;
  }
}

Timeline* DisplayList::NextOf(Timeline* t) { return t->next; }

void DisplayList::AttachTimeline(Timeline* timeline) {
  // Linking a timeline twice would make it its own successor. One held by another list must be
  // detached there first, since `next` is overwritten.
  if (!timeline || timeline->displayList == this) return;
  timeline->next = timelines;
  timelines = timeline;
  timeline->displayList = this;
}

void DisplayList::DetachTimeline(Timeline* timeline) {
  if (!timeline) return;
  actionQueue.DropTarget(timeline);
  // A walk under way continues with the next timeline; this must happen before `next` is cleared
  // below.
  if (iterationNext_ == timeline) iterationNext_ = timeline->next;
  Timeline** link = &timelines;
  while (*link && *link != timeline) link = &(*link)->next;
  if (*link) *link = timeline->next;
  timeline->next = nullptr;
  timeline->displayList = nullptr;
}

void DisplayList::SetBackground(PackedColor color, int priority) {
  // Only a strictly higher priority gets through, and it is recorded even if the colour stays the
  // same.
  if (backgroundPriority >= priority) return;
  if (color != background) {
    background = color;
    MarkAllDirty();
  }
  backgroundPriority = priority;
}

// Both margins are at least two units; 8 quarter pixels are 2 whole pixels.
bool DisplayList::AddDirtyRect(const FixedRect& r) { return dirty.Add(r, bitmapRect, antiAliased ? 8 : 2); }

void DisplayList::MarkAllDirty() { AddDirtyRect(bitmapRect); }

FixedRect DisplayList::ToPixels(const FixedRect& r) const {
  if (RectIsEmpty(r) || !antiAliased) return r;
  // Quarter pixels to whole pixels, widened so a partly covered pixel is included.
  return {r.xmin >> 2, static_cast<int32_t>((static_cast<int64_t>(r.xmax) + 3) >> 2), r.ymin >> 2,
          static_cast<int32_t>((static_cast<int64_t>(r.ymax) + 3) >> 2)};
}

FixedRect DisplayList::RectUnionPixels(const FixedRect& a, const FixedRect& b) { return RectUnion(a, b); }

FixedRect DisplayList::ChangedArea() {
  // Pending moves must reach the dirty list before its union is read.
  UpdateTransforms();
  return ToPixels(dirty.unionRect());
}

void DisplayList::UpdateObject(PlacedObject* object, const FixedMatrix& parentWorld, bool parentChanged) {
  // Needed even for an unchanged object, as its children build on it.
  FixedMatrix world = MatrixConcat(object->matrix, parentWorld);
  bool changed = parentChanged || object->transformDirty;
  if (changed) {
    object->FreeEdges();
    // Only an object that was drawn has old pixels to clear; its previous bounds must be added
    // before they are replaced.
    if (object->drawn) {
      AddDirtyRect(object->bounds);
      object->drawn = false;
    }
    object->bounds = object->Bounds(world);
    AddDirtyRect(object->bounds);
    object->transformDirty = false;
  }
  // Nesting is capped when objects are placed, so this recursion is bounded.
  for (PlacedObject* c = object->firstChild; c; c = c->nextSibling) UpdateObject(c, world, changed);
}

void DisplayList::UpdateTransforms() {
  if (!transformsChanged) return;
  for (PlacedObject* c = root.firstChild; c; c = c->nextSibling) UpdateObject(c, viewMatrix, false);
  transformsChanged = false;
}

void DisplayList::MarkTreeDirty(PlacedObject* object) {
  for (PlacedObject* c = object->firstChild; c; c = c->nextSibling) {
    c->MarkDirty();
    MarkTreeDirty(c);
  }
}

void DisplayList::MarkDrawn(PlacedObject* object, const FixedRect& area) {
  for (PlacedObject* c = object->firstChild; c; c = c->nextSibling) {
    // Children are visited even when their parent misses the area.
    if (RectsOverlap(c->bounds, area)) c->drawn = true;
    MarkDrawn(c, area);
  }
}

void DisplayList::MarkAllTransformsDirty() { MarkTreeDirty(&root); }

bool DisplayList::SetViewTransform(const FixedMatrix& view, bool highQuality, bool smooth) {
  if (view == viewMatrix && highQuality == antiAliased && smooth == smoothing) return false;
  viewMatrix = view;
  antiAliased = highQuality;
  smoothing = smooth;
  // Runs after antiAliased is set, because bitmapRect is scaled by it: a width of 640 becomes 2560
  // in high quality.
  SetBitmapSize(bitmapWidth, bitmapHeight);
  // Everything is dirty now; older rectangles may be in the other units.
  dirty.Clear();
  MarkAllDirty();
  MarkAllTransformsDirty();
  return true;
}

void DisplayList::SetBitmapSize(int32_t width, int32_t height) {
  // Quarter-pixel units of the largest bitmap must still fit in 32 bits.
  constexpr int32_t kMaxSide = 1 << 20;
  bitmapWidth = width > 0 ? (width < kMaxSide ? width : kMaxSide) : 0;
  bitmapHeight = height > 0 ? (height < kMaxSide ? height : kMaxSide) : 0;
  if (bitmapWidth && bitmapHeight) {
    int32_t scale = antiAliased ? 4 : 1;
    bitmapRect = {0, bitmapWidth * scale, 0, bitmapHeight * scale};
  } else {
    bitmapRect = {0, 2000, 0, 2000};
  }
}

}  // namespace vimbo
