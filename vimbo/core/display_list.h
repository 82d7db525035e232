#pragma once
// The scene of one player: the tree of placed objects under one root, the view
// transform, the background, the timelines the frame tick advances, the action
// queue and the dirty rectangles. UI thread, under the mixer's lock.

#include <cstdint>

#include "vimbo/core/action_queue.h"
#include "vimbo/core/block_pool.h"
#include "vimbo/core/color_types.h"
#include "vimbo/core/dirty_rect_list.h"
#include "vimbo/core/fixed_types.h"
#include "vimbo/core/place_info.h"
#include "vimbo/core/placed_object.h"

namespace vimbo {

class Timeline;
class SceneDrawer;

class DisplayList {
 public:
  // Bounds on what a movie can build: nesting of sprites and buttons, and objects in all.
  static constexpr int kMaxNesting = 32;
  static constexpr int kMaxObjects = 16384;

  DisplayList();
  // Frees every object and detaches every timeline.
  ~DisplayList();
  DisplayList(const DisplayList&) = delete;
  DisplayList& operator=(const DisplayList&) = delete;

  // Pushes a timeline at the head of the list (once).
  void AttachTimeline(Timeline* timeline);
  // Unlinks it and drops its queued actions and any SetTarget on it.
  void DetachTimeline(Timeline* timeline);
  // Calls f(timeline) for each attached timeline, newest first; safe when f
  // destroys timelines (a destroyed one that is still ahead is passed over).
  // Not re-entrant: f must not start another ForEachTimeline.
  template <typename F>
  void ForEachTimeline(F&& f) {
    Timeline* t = timelines;
    while (t) {
      iterationNext_ = NextOf(t);
      f(t);
      t = iterationNext_;
    }
    iterationNext_ = nullptr;
  }

  // Stores the colour unless a colour of at least this priority is stored.
  void SetBackground(PackedColor color, int priority);

  // A new object under `parent` before the first child at or above its depth, or null.
  PlacedObject* PlaceObject(PlacedObject* parent, const PlaceInfo& info);
  // Changes the object at exactly that depth as flagged; null when there is none.
  PlacedObject* MoveObject(PlacedObject* parent, const PlaceInfo& info);
  // Removes the first child at exactly `depth`.
  void RemoveObject(PlacedObject* parent, uint16_t depth);
  // Unlinks `object` from its parent and destroys it with its children.
  void RemovePlaced(PlacedObject* object);
  // Takes the children of `object` aside before a backward seek replays its timeline.
  PlacedObject* MergeBegin(PlacedObject* object);
  // Merges the old children with the ones the replay placed; returns the
  // objects it walked (work the caller counts with the tags).
  int64_t MergeAfterSeek(PlacedObject* object, PlacedObject* oldChildren);
  // Shows the button's records of `state` (0 none, 1 up).
  void SetButtonState(PlacedObject* button, int state);

  // Adds a rectangle in bitmap units; returns whether a merge took place.
  bool AddDirtyRect(const FixedRect& r);
  void MarkAllDirty();
  // Union of the dirty rectangles since the last render pass, in pixels.
  FixedRect ChangedArea();
  // Recomputes bounds of every object whose transform changed.
  void UpdateTransforms();
  // Marks every object's transform for recomputation.
  void MarkAllTransformsDirty();

  // The view transform and drawing settings (from the player's layout).
  // Returns whether anything changed (the whole view is then dirty).
  bool SetViewTransform(const FixedMatrix& view, bool highQuality, bool smoothing);
  // The bitmap's size in pixels (0 x 0: no bitmap; the bitmap rectangle is then 2000 x 2000 units).
  void SetBitmapSize(int32_t width, int32_t height);

  // Render pass: updates transforms, makes the dirty rectangles disjoint and
  // hands each one, in pixels, to `renderRect` (the renderer's per-rectangle
  // pass); then clears the list. Without a bitmap the list is only cleared.
  template <typename F>
  void RenderDirty(F&& renderRect) {
    UpdateTransforms();
    if (dirty.count() > 0 && bitmapWidth > 0 && bitmapHeight > 0) {
      dirty.MakeDisjoint();
      for (int i = 0; i < dirty.count(); ++i) {
        FixedRect pixels = ToPixels(dirty.rect(i));
        renderedArea = RectUnionPixels(renderedArea, pixels);
        renderRect(pixels);
        MarkDrawn(&root, dirty.rect(i));
      }
    }
    dirty.Clear();
  }

  int ObjectCount() const { return objectCount_; }

  FixedMatrix viewMatrix;
  ColorXform viewCxform;
  PlacedObject root;
  PackedColor background = 0xFFFFFFFF;
  int backgroundPriority = 0;
  bool antiAliased = true;
  bool smoothing = false;   // bilinear bitmap sampling
  int paletteMapping = 2;   // 2 error diffusion, 1 ordered dither
  bool multiFrame = false;
  int32_t bitmapWidth = 0;
  int32_t bitmapHeight = 0;
  FixedRect bitmapRect{0, 2000, 0, 2000};
  bool transformsChanged = false;
  DirtyRectList dirty;
  FixedRect renderedArea;  // pixels rendered but not yet shown
  Timeline* timelines = nullptr;
  ActionQueue actionQueue;
  // The renderer that keeps the objects' edges and fills, or null (nothing is cached).
  SceneDrawer* drawer = nullptr;

 private:
  static Timeline* NextOf(Timeline* t);
  FixedRect ToPixels(const FixedRect& r) const;
  static FixedRect RectUnionPixels(const FixedRect& a, const FixedRect& b);
  bool MayNest(const PlacedObject* parent, const CharacterEntry* character) const;
  void DestroyTree(PlacedObject* object);
  void UpdateObject(PlacedObject* object, const FixedMatrix& parentWorld, bool parentChanged);
  void MarkTreeDirty(PlacedObject* object);
  // Objects whose bounds meet `area` (bitmap units) were drawn by this pass.
  void MarkDrawn(PlacedObject* object, const FixedRect& area);
  bool StartSprite(PlacedObject* object);
  void ReadButtonRecords(PlacedObject* button, int oldMask, int newMask, bool placing);

  BlockPool objectPool_;
  int objectCount_ = 0;
  Timeline* iterationNext_ = nullptr;
};

}  // namespace vimbo
