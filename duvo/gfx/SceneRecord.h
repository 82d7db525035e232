#pragma once
// One record of a sprite scene: a drawable item at a place and depth, with
// its redraw state and the areas it covered when last drawn.

#include <cstdint>

#include "duvo/core/xRect.h"
#include "duvo/gfx/DirtyRectList.h"

class xDrawable;

// Life of a record.
constexpr uint8_t kRecordFree = 0;
constexpr uint8_t kRecordAdded = 1;  // added in this frame
constexpr uint8_t kRecordLive = 2;
// Redraw states.
constexpr int8_t kRedrawHidden = 0;
constexpr int8_t kRedrawClean = 1;
constexpr int8_t kRedrawChanged = 2;  // only the changed parts are redrawn
constexpr int8_t kRedrawDirty = 3;    // redrawn whole
constexpr int8_t kRedrawStamp = 4;    // redrawn whole and drawn into the background
// Flag bit that allows the changed-in-place state.
constexpr int16_t kRecordChangesInPlace = 4;

struct SceneRecord {
  uint8_t life = kRecordFree;
  int8_t redraw = kRedrawHidden;
  int16_t item = 0;
  int16_t depth = 0;
  int16_t flags = 0;
  int32_t param = 0;
  xDrawable* drawable = nullptr;
  xRect bounds;
  DirtyRectList covered{DirtyRectList::kRecordCapacity};
};

// Copies a record, its covered list entry by entry.
void xCopySceneRecord(SceneRecord& to, const SceneRecord& from);
