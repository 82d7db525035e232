#pragma once
// A shape's records as its tag holds them, decoded once: pen positions in
// twips, style indices, and where each new style array starts in the tag. A
// shape drawn again (moved, scaled, recoloured) replays them instead of
// reading the bits once more; its styles are still read from the tag, as
// they depend on the object's colour transform and matrix.
//
// The records are one PlayerAlloc block kept in the shape's character entry
// and counted against its movie's bound (MovieStream::shapeRecordLimit); the
// dictionary frees them with the entry.

#include <cstdint>

#include "vimbo/core/character_entry.h"

namespace vimbo {

enum ShapeRecordKind : uint8_t {
  kRecordLine = 0,   // v[0], v[1]: the pen after the edge
  kRecordCurve = 1,  // v[0], v[1]: the control point; v[2], v[3]: the pen after the edge
  kRecordStyle = 2,  // `flags`; v[0], v[1]: the pen; v[2], v[3]: fill styles 0 and 1; then a kRecordStyleMore
  kRecordStyleMore = 3,  // v[0]: the line style; v[1]: where new styles start, `bits` the bit reader there
  kRecordEnd = 4,
};

struct ShapeRecord {
  uint8_t kind = kRecordEnd;
  uint8_t flags = 0;
  uint16_t bits = 0;  // bit count << 8 | the bits left of the byte read last
  int32_t v[4] = {};
};

struct ShapeRecords {
  int32_t count = 0;
  const ShapeRecord* Records() const { return reinterpret_cast<const ShapeRecord*>(this + 1); }
};

// Gathers the records of one reading of a shape, then keeps them in its entry
// if they end well and fit the movie's bound. Gives up (and the entry is not
// tried again) as soon as they would not fit or memory runs out.
class ShapeRecordRecorder {
 public:
  // Records for `entry` unless it has records or was tried; else does nothing.
  explicit ShapeRecordRecorder(CharacterEntry* entry);
  ~ShapeRecordRecorder();
  ShapeRecordRecorder(const ShapeRecordRecorder&) = delete;
  ShapeRecordRecorder& operator=(const ShapeRecordRecorder&) = delete;

  bool Recording() const { return entry_ != nullptr; }
  void Add(const ShapeRecord& record);
  // The reading failed on its way (its records do not describe the shape).
  void Abandon();
  // The reading reached the end record: the records go to the entry.
  void Keep();

 private:
  bool Grow();

  CharacterEntry* entry_ = nullptr;
  ShapeRecord* records_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};

}  // namespace vimbo
