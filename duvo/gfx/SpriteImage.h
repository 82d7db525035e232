#pragma once
// A sprite set loaded from an SRF resource of type 'off4': frames made of
// parts placed in the frame. A part is a compressed 8-bit image, decoded on
// every draw straight into the canvas rows (or through the scaled-row
// blitter when scaled or mirrored), or a sub-item drawn by another drawable.
// Parts carry a layer 1-48 that can be hidden.
//
// The resource comes from a downloaded file, so every number in it is
// checked: frames, records, aliases and parts outside the resource do not
// exist, part counts stop at 48 and at the record's end, rectangles are
// clipped to the canvas, and the pixel decoder stays inside its data.

#include <cstdint>

#include "duvo/core/xPoint.h"
#include "duvo/core/xRect.h"
#include "duvo/gfx/DecodedParts.h"
#include "duvo/gfx/xDrawable.h"

class SrfFileTable;
class WinOffscreenCanvas;

constexpr uint32_t kOff4Type = 0x6F666634;  // 'off4'
constexpr int kMaxFrameParts = 48;
constexpr int kLayerCount = 48;

// A part entry of a frame, placed.
struct SpritePartEntry {
  int16_t flags = 0;  // bit 0/1 mirror, bits 2-4 kind tag, 0x20 sub-item, high byte layer
  xRect rect;
  int16_t part = 0;
  int Layer() const { return (flags >> 8) & 0xFF; }
  int KindTag() const { return (flags >> 2) & 7; }
  bool IsSubItem() const { return (flags & 0x20) != 0; }
  int Mirror() const { return flags & 3; }
};

struct SpritePartList {
  int16_t alias = 0;
  xRect frame;
  int16_t count = 0;
  SpritePartEntry parts[kMaxFrameParts];
};

class SpriteImage : public xDrawable {
 public:
  SpriteImage() = default;
  ~SpriteImage() override;

  void Unload() override;
  void ItemBounds(xRect* out, int16_t frame) override;
  void Bounds(xRect* out) override;
  int16_t ItemCount() override;
  int16_t HasItem(int16_t frame) override;
  void Draw(WinOffscreenCanvas* canvas, const xRect* at, int16_t frame, int flags, int32_t param) override;
  void DrawClipped(WinOffscreenCanvas* canvas, const xRect* at, int16_t frame, int flags, int32_t param,
                   const DirtyRectList* dirty) override;
  void AddArea(DirtyRectList* list, const xRect* at, int16_t frame, int flags, int32_t param) override;
  void AddChangedArea(DirtyRectList* list, const xRect* at, int16_t frame, int flags, int32_t param,
                      const xRect* oldAt, int16_t oldFrame, int oldFlags, int32_t oldParam) override;
  void Reserved(int32_t value) override;

  // Loads resource 'off4' id from any open file of the table (the third
  // argument is not used). Raises what the resource layer raises.
  virtual void Load(SrfFileTable* table, int16_t id, int ignored, xDrawable* subItems);
  virtual void AddPartRects(DirtyRectList* list, const xRect* at, int16_t frame);
  virtual void PartBounds(xRect* out, int16_t part);
  virtual void AllPartsBounds(xRect* out);
  virtual int16_t PartCount();
  virtual int16_t HasPart(int16_t part);
  virtual void DrawPart(WinOffscreenCanvas* canvas, const xRect* dst, int16_t part, const xRect* clip, int flags,
                        int32_t param);
  virtual void DrawPartClipped(WinOffscreenCanvas* canvas, const xRect* dst, int16_t part, int flags, int32_t param,
                               const DirtyRectList* dirty);
  virtual void AddPartArea(DirtyRectList* list, const xRect* rect, int16_t part, int flags, int32_t param);
  virtual void AddPartChangedArea(DirtyRectList* list, const xRect* rect, int16_t part, int flags, int32_t param,
                                  const xRect* oldRect, int16_t oldPart, int oldFlags, int32_t oldParam);
  // The frame's header and parts placed at `at`; null when the frame does not
  // exist. Valid until the second call after this one.
  virtual const SpritePartList* FramePartList(int16_t frame, xPoint at, int flags);
  virtual void FrameRect(xRect* out, int16_t frame);
  virtual int16_t FrameRunLength(int16_t first);
  // The layer of the frame's first part whose kind tag is `kind`, or 0.
  virtual int16_t FindPartByKind(int16_t frame, int16_t kind);
  // 1-48, or 0 for all.
  virtual void HideLayer(int16_t layer);
  virtual void ShowLayer(int16_t layer);

  // Takes a resource block already in memory (owned from now on, freed with
  // xFreeResource); what Load does after reading.
  void Adopt(void* block, xDrawable* subItems);
  bool LayerHidden(int layer) const { return layer >= 1 && layer <= kLayerCount && hidden_[layer - 1]; }

 private:
  // Word index of a frame's record, or -1 when the frame does not exist.
  // Inline, as Word: every frame reads the records of every cel shown.
  int32_t RecordWord(int16_t frame) const {
    if (frame < 1 || frame > frameCount_) return -1;
    return RecordWordOfNumber(Word(5 + frame - 1));
  }
  int32_t RecordWordOfNumber(int32_t record) const {
    if (record < 1 || record > recordCount_) return -1;
    return 5 + frameCount_ + (record - 1) * recordWords_;
  }
  // The big-endian word at a word index of the resource.
  int16_t Word(int32_t index) const {
    return static_cast<int16_t>((data_[2 * index] << 8) | data_[2 * index + 1]);
  }
  bool PartEntry(int16_t part, uint32_t* offset, int16_t* width, int16_t* height) const;
  // The number of part entries of a frame (-1: no such frame) and in *from
  // the word index of the record that holds them (the frame's or its alias's).
  int PartRecord(int16_t frame, int32_t* from) const;
  bool Visible(const SpritePartEntry& e) const { return !LayerHidden(e.Layer()); }
  // An unscaled part from its decoded pixels, inside `visible` (table: additive blend).
  static void DrawDecoded(WinOffscreenCanvas* canvas, const DecodedParts::Part& part, const xRect* dst,
                          const xRect& visible, const uint8_t* table);

  // What each of the two lists holds: the frame, its flags and its place.
  struct PlacedList {
    bool valid = false;
    int16_t frame = 0;
    int flags = 0;
    xPoint at;
  };
  SpritePartList lists_[2];
  PlacedList placed_[2];
  int16_t listInUse_ = 0;
  const uint8_t* data_ = nullptr;
  void* block_ = nullptr;
  uint32_t size_ = 0;
  uint32_t frameAreaBytes_ = 0;  // N
  int16_t recordWords_ = 0;      // R
  int32_t recordCount_ = 0;      // records that fit in the frame area
  xDrawable* subItems_ = nullptr;
  int16_t partCount_ = 0;   // P
  int16_t threshold_ = 0;   // T
  int16_t frameCount_ = 0;  // F
  xRect allParts_;
  xRect allFrames_;
  DecodedParts decoded_;
  uint8_t hidden_[kLayerCount] = {};
};
