#pragma once
// The base of everything a sprite scene can draw: sprite images, styled text
// fields. Items are numbered (frames of a sprite, fields of the text); flags
// and a parameter travel with each call.

#include <cstdint>

#include "duvo/core/xRect.h"

class WinOffscreenCanvas;
class DirtyRectList;

// Limits of the areas drawables add to dirty lists.
constexpr int32_t kItemWasteLimit = 9000;
constexpr int16_t kItemMergeDepth = 4;

class xDrawable {
 public:
  xDrawable() = default;
  xDrawable(const xDrawable&) = delete;
  xDrawable& operator=(const xDrawable&) = delete;

  // The virtual operations, in slot order.
  virtual ~xDrawable();
  virtual void Unload();
  virtual void ItemBounds(xRect* out, int16_t item);
  virtual void Bounds(xRect* out);
  virtual int16_t ItemCount();
  virtual int16_t HasItem(int16_t item);
  virtual void Draw(WinOffscreenCanvas* canvas, const xRect* at, int16_t item, int flags, int32_t param) = 0;
  // Draw when any rectangle of dirty overlaps at.
  virtual void DrawClipped(WinOffscreenCanvas* canvas, const xRect* at, int16_t item, int flags, int32_t param,
                           const DirtyRectList* dirty);
  // Adds at with limits (9000, 4).
  virtual void AddArea(DirtyRectList* list, const xRect* at, int16_t item, int flags, int32_t param);
  // AddArea when item, flags, rectangle or param differ from the old ones.
  virtual void AddChangedArea(DirtyRectList* list, const xRect* at, int16_t item, int flags, int32_t param,
                              const xRect* oldAt, int16_t oldItem, int oldFlags, int32_t oldParam);
  virtual void Reserved(int32_t value);
};
