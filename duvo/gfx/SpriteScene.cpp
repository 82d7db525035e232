/*
 * Keeps a scene of drawable records in an off-screen back buffer and brings the screen up to date
 * by touching only the rectangles that differ from the last frame. Callers edit the records in
 * current_, and Update compares them with previous_, the state that was last drawn. The areas
 * found go through gather_ into update_, which then drives the background restore, the marking of
 * overlapped records, the clipped drawing and the copy to the target. EndFrame saves the drawn
 * state for the next comparison. Init must come first, and the steps of Update depend on their
 * order.
 */
#include "duvo/gfx/SpriteScene.h"

#include <algorithm>

#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/gfx/WinScreenCanvas.h"
#include "duvo/gfx/xDrawable.h"
#include "duvo/gfx/xRectOps.h"

#include <utility>

// The covered list is copied with the plain fields because the previous copy's coverage is what
// CollectChanges restores once the record moves, hides or goes away.
void xCopySceneRecord(SceneRecord& to, const SceneRecord& from) {
  to.life = from.life;
  to.redraw = from.redraw;
  to.item = from.item;
  to.depth = from.depth;
  to.flags = from.flags;
  to.param = from.param;
  to.drawable = from.drawable;
  to.bounds = from.bounds;
  to.covered.CopyFrom(from.covered);
}

SpriteScene::SpriteScene() = default;

// Only the record arrays are deleted here; the drawables that records point to are not.
SpriteScene::~SpriteScene() {
  delete[] current_;
  delete[] previous_;
}

void SpriteScene::Init(WinScreenCanvas* target, const xRect* area) {
  target_ = target;
  // targetArea_ stays in target coordinates while area_ is the same size moved to 0,0. Records,
  // buffers and dirty rectangles use area_ coordinates. With a target area starting at 100,50,
  // back buffer pixel 10,10 is copied to 110,60.
  targetArea_ = (area && !area->IsEmpty()) ? *area : target->Bounds();
  area_ = targetArea_;
  RectMoveToOrigin(&area_);
  back_.Create(target, area_.right, area_.bottom);
  background_.Create(target, area_.right, area_.bottom);
  delete[] current_;
  delete[] previous_;
  current_ = new SceneRecord[kMaxRecords];
  previous_ = new SceneRecord[kMaxRecords];
  if (!current_ || !previous_) {
    xThrow(ERR_NO_MEMORY);
    return;
  }
  // Calling Init again drops all records, so indices handed out earlier no longer count.
  mark_ = previousMark_ = inUse_ = 0;
  update_.Init(DirtyRectList::kSceneCapacity);
  reveal_list_.Init(DirtyRectList::kSceneCapacity);
  scratch_.Init(DirtyRectList::kSceneCapacity);
  // This has to come last: it fills background_ and adds to update_, so both must be set up by
  // now.
  SetBackground(xColor(0, 0, 0));
}

// Putting the whole area on the update list makes the next Update restore everything and redraw
// each visible record that covers part of it. Filling background_ also wipes earlier stamps and
// captures.
void SpriteScene::SetBackground(xColor colour) {
  update_.Clear();
  update_.Add(area_, kItemWasteLimit, kItemMergeDepth);
  xCanvasState saved;
  background_.BeginDraw(&saved);
  background_.ResetState();
  background_.SetColor(&colour);
  background_.FillRect(&area_);
  background_.EndDraw(&saved);
  // While this is set, RestoreBackground fills with the colour and does not read background_.
  plainBackground_ = 1;
  backgroundColour_ = colour;
}

// Setting the previous copies to hidden makes CollectChanges skip them in the next Update, so the
// old places of baked-in records are not collected for restoring. EndFrame then overwrites those
// copies with the current state.
void SpriteScene::CaptureBackground() {
  plainBackground_ = 0;
  background_.CopyPixelsFrom(back_, area_);
  for (int i = 0; i < previousMark_; ++i)
    if (previous_[i].life == kRecordLive && previous_[i].redraw == kRedrawClean) previous_[i].redraw = kRedrawHidden;
}

void SpriteScene::Update() {
  if (!current_) return;
  // Runs before the scene collects its own changes, so the reveal list grows only by areas put on
  // the update list from outside.
  AccumulateReveal();
  CollectChanges();
  CollectRecordAreas();
  // Every area of the frame is restored before anything is drawn again, the
  // new places of moved records too: a part that blends with what lies under
  // it must find the background there, not its own last drawing.
  RestoreBackground();
  // Needs the finished update list, and must precede the sort because it turns clean records into
  // ones to draw.
  MarkOverlapped();
  SortByDepth();
  DrawRecords();
  // Comes after drawing, so a reveal limits what is copied to the screen but not what is drawn in
  // the back buffer.
  RestrictToReveal();
  CopyToScreen();
  ClearUpdateList();
  EndFrame();
}

void SpriteScene::AccumulateReveal() {
  if (reveal_) reveal_list_.AddList(update_, kRevealWasteLimit, kRevealMergeDepth);
}

void SpriteScene::CollectChanges() {
  // Callers can add areas through UpdateList(), so these may reach outside the buffer.
  update_.ClipToArea(area_);
  // The areas are gathered apart from the list and cut apart at the end:
  // one pass each instead of bands merged again and again, and no pixel
  // restored, drawn or copied twice.
  gather_.Clear();
  gather_.GatherAsIs(update_, kRecordWasteLimit);
  // Runs to the previous mark, not the current one, so records removed from the end still get
  // their old area restored.
  for (int i = 0; i < previousMark_; ++i) {
    SceneRecord& prev = previous_[i];
    if (prev.life != kRecordLive || prev.redraw != kRedrawClean) continue;
    SceneRecord& cur = current_[i];
    if (cur.life == kRecordLive && cur.redraw == kRedrawClean) {
      // Another depth or drawable needs a full redraw, since an in-place change compares two
      // appearances of the same drawable.
      if (cur.depth != prev.depth || cur.drawable != prev.drawable) {
        cur.redraw = kRedrawDirty;
      } else if (cur.item != prev.item || !(cur.bounds == prev.bounds) || cur.flags != prev.flags ||
                 cur.param != prev.param) {
        cur.redraw = (cur.drawable && (cur.flags & kRecordChangesInPlace)) ? kRedrawChanged : kRedrawDirty;
      }
    }
    // What gets past this line has lost its old appearance: changed, dirty, hidden, removed, or a
    // slot already reused by a new record. For all but the changed case the whole old coverage is
    // restored.
    if (cur.life == kRecordLive && cur.redraw == kRedrawClean) continue;
    if (cur.life == kRecordLive && cur.redraw == kRedrawChanged) {
      // Of the old appearance only the parts that changed.
      prev.covered.Clear();
      if (prev.drawable)
        prev.drawable->AddChangedArea(&prev.covered, &prev.bounds, prev.item, prev.flags, prev.param, &cur.bounds,
                                      cur.item, cur.flags, cur.param);
      prev.covered.ClipToArea(area_);
      prev.covered.Trim();
    }
    gather_.GatherWidened(prev.covered, kRecordWasteLimit);
  }
  // The records' new areas join these before they are cut apart and restored.
}

void SpriteScene::RestoreBackground() {
  if (plainBackground_) {
    xCanvasState saved;
    back_.BeginDraw(&saved);
    back_.ResetState();
    back_.SetColor(&backgroundColour_);
    for (int i = 0; i < update_.Count(); ++i) back_.FillRect(&update_.Entry(i).rect);
    back_.EndDraw(&saved);
  } else {
    for (int i = 0; i < update_.Count(); ++i) back_.CopyPixelsFrom(background_, update_.Entry(i).rect);
  }
}

void SpriteScene::CollectRecordAreas() {
  for (int i = 0; i < mark_; ++i) {
    SceneRecord& cur = current_[i];
    if (cur.life == kRecordFree || cur.redraw <= kRedrawHidden || !cur.drawable) continue;
    // A new record has no earlier appearance in previous_ to compare with, so it must not take the
    // changed path below.
    if (cur.life == kRecordAdded && cur.redraw < kRedrawDirty) cur.redraw = kRedrawDirty;
    if (cur.redraw == kRedrawClean) continue;
    cur.covered.Clear();
    if (cur.redraw == kRedrawChanged) {
      const SceneRecord& prev = previous_[i];
      cur.drawable->AddChangedArea(&cur.covered, &cur.bounds, cur.item, cur.flags, cur.param, &prev.bounds,
                                   prev.item, prev.flags, prev.param);
    } else {
      cur.drawable->AddArea(&cur.covered, &cur.bounds, cur.item, cur.flags, cur.param);
    }
    cur.covered.ClipToArea(area_);
    cur.covered.Trim();
    gather_.GatherWidened(cur.covered, kRecordWasteLimit);
    if (cur.redraw == kRedrawChanged) {
      // What the record covers now, for the next frame.
      cur.covered.Clear();
      cur.drawable->AddArea(&cur.covered, &cur.bounds, cur.item, cur.flags, cur.param);
    } else if (cur.redraw == kRedrawStamp) {
      // A stamp becomes part of the background. With empty coverage, moving the record later does
      // not erase it, and overlaps do not redraw it.
      cur.covered.Clear();
    }
  }
  gather_.Separate(kRecordWasteLimit);
  gather_.WriteTo(&update_);
}

void SpriteScene::MarkOverlapped() {
  for (int i = 0; i < mark_; ++i) {
    SceneRecord& cur = current_[i];
    if (cur.life == kRecordLive && cur.redraw == kRedrawClean && cur.covered.IntersectsList(update_))
      cur.redraw = kRedrawDirty;
  }
}

void SpriteScene::SortByDepth() {
  const int n = mark_;
  for (int i = 0; i < n; ++i) {
    order_[i] = static_cast<int16_t>(i);
    const SceneRecord& r = current_[i];
    // Depths are 16-bit, so subtracting 65536 puts each record to be drawn before all others: at
    // depth 5 its key is -65531, while the lowest unshifted key is -32768. Order by depth is kept
    // within both groups.
    keys_[i] = r.depth - ((r.life != kRecordFree && r.redraw > kRedrawClean) ? 65536 : 0);
  }
  if (n < 2) {
    order_[0] = 0;
    return;
  }
  // Heap sort of the indices by key: sift-down takes the larger child and
  // moves down only while the sifted key is strictly smaller.
  auto siftDown = [&](int start, int end) {
    int root = start;
    while (2 * root + 1 < end) {
      int child = 2 * root + 1;
      if (child + 1 < end && keys_[order_[child + 1]] > keys_[order_[child]]) ++child;
      if (keys_[order_[root]] < keys_[order_[child]]) {
        std::swap(order_[root], order_[child]);
        root = child;
      } else {
        return;
      }
    }
  };
  // Starts at the last index that has a child: with 5 records that is index 1, whose children are
  // 3 and 4.
  for (int start = n / 2 - 1; start >= 0; --start) siftDown(start, n);
  // Moving the largest key to the end each time leaves ascending order, so higher depths are drawn
  // later and end up on top. Records of equal depth have no guaranteed order.
  for (int end = n - 1; end > 0; --end) {
    std::swap(order_[0], order_[end]);
    siftDown(0, end);
  }
}

void SpriteScene::DrawRecords() {
  for (int pos = 0; pos < inUse_ && pos < mark_; ++pos) {
    SceneRecord& r = current_[order_[pos]];
    // The sort put all records to draw first, so the first one that is free, hidden or clean ends
    // the work.
    if (r.life == kRecordFree || r.redraw < kRedrawChanged) break;
    if (r.drawable) {
      if (r.redraw == kRedrawChanged) {
        r.drawable->DrawClipped(&back_, &r.bounds, r.item, r.flags, r.param, &update_);
      } else {
        r.drawable->Draw(&back_, &r.bounds, r.item, r.flags, r.param);
      }
      if (r.redraw == kRedrawStamp) {
        // The pixels of background_ start to matter with the first stamp. It is filled with the
        // plain colour once, and clearing the flag makes later restores copy from it.
        if (plainBackground_) {
          xCanvasState saved;
          background_.BeginDraw(&saved);
          background_.ResetState();
          background_.SetColor(&backgroundColour_);
          background_.FillRect(&area_);
          background_.EndDraw(&saved);
          plainBackground_ = 0;
        }
        r.drawable->Draw(&background_, &r.bounds, r.item, r.flags, r.param);
      }
    }
    // EndFrame copies this state, and CollectChanges compares only records whose previous copy is
    // clean.
    r.redraw = kRedrawClean;
  }
}

void SpriteScene::RestrictToReveal() {
  if (!reveal_) return;
  scratch_.CopyFrom(update_);
  update_.IntersectLists(scratch_, reveal_list_, kRevealWasteLimit, kRevealMergeDepth);
}

void SpriteScene::CopyToScreen() {
  if (!target_ || update_.Count() == 0) return;
  // One call for all copies: the window shows them together, as one frame.
  xRect areas[DirtyRectList::kSceneCapacity];
  // The limit keeps the copy inside the fixed array on the stack.
  const int count = std::min<int>(update_.Count(), DirtyRectList::kSceneCapacity);
  for (int i = 0; i < count; ++i) areas[i] = update_.Entry(i).rect;
  target_->BeginDraw(nullptr);
  target_->CopyAreasFrom(&back_, areas, count, targetArea_.left, targetArea_.top);
  target_->EndDraw(nullptr);
}

void SpriteScene::ClearUpdateList() { update_.Clear(); }

void SpriteScene::EndFrame() {
  for (int i = 0; i < mark_; ++i) {
    // Copies before the life changes, so both sides are promoted from added to live; from the next
    // frame on the record is compared instead of drawn as new.
    xCopySceneRecord(previous_[i], current_[i]);
    if (current_[i].life == kRecordAdded) current_[i].life = kRecordLive;
    if (previous_[i].life == kRecordAdded) previous_[i].life = kRecordLive;
  }
  previousMark_ = mark_;
}

int16_t SpriteScene::AddRecord(xDrawable* drawable, int16_t item, const xRect* bounds, int16_t depth, int16_t flags,
                               int32_t param) {
  if (!current_ || inUse_ >= kMaxRecords) {
    xThrow(ERR_NO_MEMORY);
    return -1;
  }
  int16_t index = mark_;
  // Fewer records in use than the mark means there is a free slot below it, and the lowest is
  // reused. With 3 in use and a mark of 5, two slots are free and the mark stays 5.
  if (inUse_ < mark_) {
    for (int16_t i = 0; i < mark_; ++i)
      if (current_[i].life == kRecordFree) {
        index = i;
        break;
      }
  } else {
    ++mark_;
  }
  SceneRecord& r = current_[index];
  r.life = kRecordAdded;
  r.redraw = bounds->IsEmpty() ? kRedrawClean : kRedrawDirty;
  r.item = item;
  r.depth = depth;
  r.flags = flags;
  r.param = param;
  r.drawable = drawable;
  r.bounds = *bounds;
  r.covered.Init(DirtyRectList::kRecordCapacity);
  ++inUse_;
  return index;
}

SceneRecord* SpriteScene::Valid(int16_t index) {
  if (!current_ || index < 0 || index >= mark_ || current_[index].life == kRecordFree) return nullptr;
  return &current_[index];
}

// Unlike Valid, this also returns free slots and slots above the mark, so the caller has to look
// at life.
const SceneRecord* SpriteScene::Record(int16_t index) const {
  if (!current_ || index < 0 || index >= kMaxRecords) return nullptr;
  return &current_[index];
}

// The previous copy is left alone so that the next Update can restore the area. Other indices do
// not shift; only free slots at the end are trimmed: with a mark of 5 and slot 3 free, removing 4
// lowers the mark to 3.
void SpriteScene::RemoveRecord(int16_t index) {
  SceneRecord* r = Valid(index);
  if (!r) return;
  r->life = kRecordFree;
  --inUse_;
  while (mark_ > 0 && current_[mark_ - 1].life == kRecordFree) --mark_;
}

// The setters from here to SetParam only store the value and ignore an invalid index.
// CollectChanges notices the difference from the previous frame, so a value changed and set back
// before Update causes no redraw.
void SpriteScene::SetDrawable(int16_t index, xDrawable* drawable) {
  if (SceneRecord* r = Valid(index)) r->drawable = drawable;
}
void SpriteScene::SetItem(int16_t index, int16_t item) {
  if (SceneRecord* r = Valid(index)) r->item = item;
}
void SpriteScene::SetBounds(int16_t index, const xRect* bounds) {
  if (SceneRecord* r = Valid(index)) r->bounds = *bounds;
}
void SpriteScene::SetItemAndBounds(int16_t index, int16_t item, const xRect* bounds) {
  if (SceneRecord* r = Valid(index)) {
    r->item = item;
    r->bounds = *bounds;
  }
}
void SpriteScene::SetDepth(int16_t index, int16_t depth) {
  if (SceneRecord* r = Valid(index)) r->depth = depth;
}
void SpriteScene::SetFlags(int16_t index, int16_t flags) {
  if (SceneRecord* r = Valid(index)) r->flags = flags;
}
void SpriteScene::SetParam(int16_t index, int32_t param) {
  if (SceneRecord* r = Valid(index)) r->param = param;
}
// Raises only a clean record, so a hidden one stays hidden and a stronger request is kept.
void SpriteScene::MarkMoved(int16_t index) {
  if (SceneRecord* r = Valid(index); r && r->redraw == kRedrawClean) r->redraw = kRedrawChanged;
}
void SpriteScene::Show(int16_t index, bool show) {
  SceneRecord* r = Valid(index);
  if (!r) return;
  // Hiding needs no area here: CollectChanges sees that the record is no longer clean and restores
  // its old coverage.
  if (!show) {
    r->redraw = kRedrawHidden;
  } else if (r->redraw <= kRedrawHidden) {
    r->redraw = kRedrawDirty;
  }
}
void SpriteScene::MarkStamp(int16_t index) {
  if (SceneRecord* r = Valid(index); r && r->redraw != kRedrawHidden) r->redraw = kRedrawStamp;
}
// Asking for dirty also brings a hidden record back, while passing false leaves a hidden one
// hidden.
void SpriteScene::SetRedraw(int16_t index, bool dirty) {
  SceneRecord* r = Valid(index);
  if (!r) return;
  if (dirty) {
    if (r->redraw < kRedrawDirty) r->redraw = kRedrawDirty;
  } else if (r->redraw > kRedrawClean) {
    r->redraw = kRedrawClean;
  }
}
// Areas pending so far are dropped, so the reveal starts from nothing and shows only what is added
// to the update list afterwards.
void SpriteScene::StartReveal() {
  reveal_list_.Clear();
  update_.Clear();
  reveal_ = 1;
}
void SpriteScene::EndReveal() { reveal_ = 0; }
void SpriteScene::InvalidateAll() {
  update_.Clear();
  update_.Add(area_, kItemWasteLimit, kItemMergeDepth);
}
