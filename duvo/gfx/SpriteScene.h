#pragma once
// Composes the screen: up to 100 records of drawable items, redrawn by
// dirty rectangles. Once per frame Update works out which areas changed,
// restores the background there, redraws the affected records in depth
// order into the back buffer and copies only those areas to the target.
// Game thread only.

#include <cstdint>

#include "duvo/core/xColor.h"
#include "duvo/core/xRect.h"
#include "duvo/gfx/DirtyAreaGather.h"
#include "duvo/gfx/DirtyRectList.h"
#include "duvo/gfx/SceneRecord.h"
#include "duvo/gfx/WinOffscreenCanvas.h"

class WinScreenCanvas;
class xDrawable;

// The waste limit of the record areas entering the update list, and the
// limits of reveals.
constexpr int32_t kRecordWasteLimit = 2000;
constexpr int32_t kRevealWasteLimit = 0;
constexpr int16_t kRevealMergeDepth = 10;

class SpriteScene {
 public:
  static constexpr int16_t kMaxRecords = 100;

  SpriteScene();
  ~SpriteScene();
  SpriteScene(const SpriteScene&) = delete;
  SpriteScene& operator=(const SpriteScene&) = delete;

  // An empty area means the target's bounds. Makes the back buffer and the
  // background (the target is their palette canvas), then SetBackground(black).
  void Init(WinScreenCanvas* target, const xRect* area);

  // The virtual operations, in slot order.
  virtual void SetBackground(xColor colour);
  // The back buffer becomes the background; live clean records are baked in.
  virtual void CaptureBackground();
  virtual void Update();
  virtual void AccumulateReveal();
  virtual void CollectChanges();
  virtual void RestoreBackground();
  virtual void CollectRecordAreas();
  virtual void MarkOverlapped();
  virtual void SortByDepth();
  virtual void DrawRecords();
  virtual void RestrictToReveal();
  virtual void CopyToScreen();
  virtual void ClearUpdateList();
  virtual void EndFrame();

  // Raises ERR_NO_MEMORY with 100 records in use.
  int16_t AddRecord(xDrawable* drawable, int16_t item, const xRect* bounds, int16_t depth, int16_t flags,
                    int32_t param);
  void RemoveRecord(int16_t index);
  void SetDrawable(int16_t index, xDrawable* drawable);
  void SetItem(int16_t index, int16_t item);
  void SetBounds(int16_t index, const xRect* bounds);
  void SetItemAndBounds(int16_t index, int16_t item, const xRect* bounds);
  void SetDepth(int16_t index, int16_t depth);
  void SetFlags(int16_t index, int16_t flags);
  void SetParam(int16_t index, int32_t param);
  void MarkMoved(int16_t index);
  void Show(int16_t index, bool show);
  void MarkStamp(int16_t index);
  void SetRedraw(int16_t index, bool dirty);
  void StartReveal();
  void EndReveal();
  void InvalidateAll();

  DirtyRectList* UpdateList() { return &update_; }
  const SceneRecord* Record(int16_t index) const;
  WinOffscreenCanvas* BackBuffer() { return &back_; }
  WinOffscreenCanvas* Background() { return &background_; }
  const xRect& Area() const { return area_; }
  const xRect& TargetArea() const { return targetArea_; }
  bool Revealing() const { return reveal_ != 0; }
  int16_t RecordsInUse() const { return inUse_; }

 private:
  SceneRecord* Valid(int16_t index);

  WinScreenCanvas* target_ = nullptr;
  WinOffscreenCanvas back_;
  WinOffscreenCanvas background_;
  SceneRecord* current_ = nullptr;
  SceneRecord* previous_ = nullptr;
  int16_t mark_ = 0;
  int16_t previousMark_ = 0;
  int16_t inUse_ = 0;
  int16_t order_[kMaxRecords] = {};
  int32_t keys_[kMaxRecords] = {};
  DirtyRectList update_;
  DirtyRectList reveal_list_;
  DirtyRectList scratch_;
  DirtyAreaGather gather_;  // the update list while a frame's areas are collected
  xRect area_;
  xRect targetArea_;
  int16_t reveal_ = 0;
  int16_t plainBackground_ = 0;
  xColor backgroundColour_;
};
