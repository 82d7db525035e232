/*
 * Gathers decoded shape records in a scratch array that grows as needed, then copies them into one
 * exact-size block hung on the character entry. A non-null entry_ marks an active recorder, so Add
 * and Keep do nothing once it is cleared. Keep and a failed Add both end in Abandon, which frees
 * the scratch array; the entry gets only the finished block, whose bytes are added to its movie's
 * total.
 */
#include "vimbo/render/shape_records.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "vimbo/core/movie_stream.h"
#include "vimbo/core/player_memory.h"

namespace vimbo {
namespace {

// Bytes of the kept block for `count` records.
int64_t BlockBytes(int64_t count) { return int64_t{sizeof(ShapeRecords)} + count * int64_t{sizeof(ShapeRecord)}; }

// What the entry's movie may still keep.
int64_t RoomLeft(const CharacterEntry& entry) {
  const MovieStream* movie = entry.movie;
  if (!movie) return 0;
  return std::max<int64_t>(0, movie->shapeRecordLimit - movie->shapeRecordBytes);
}

}  // namespace

ShapeRecordRecorder::ShapeRecordRecorder(CharacterEntry* entry) {
  if (!entry || entry->shapeRecords || entry->shapeRecordsTried) return;
  // Set before the room check, so a shape that does not fit counts as tried too.
  entry->shapeRecordsTried = true;
  if (RoomLeft(*entry) < BlockBytes(1)) return;
  entry_ = entry;
}

ShapeRecordRecorder::~ShapeRecordRecorder() { Abandon(); }

bool ShapeRecordRecorder::Grow() {
  int64_t wanted = std::max<int64_t>(64, int64_t{capacity_} * 2);
  // Never more than the movie could keep.
  int64_t most = (RoomLeft(*entry_) - BlockBytes(0)) / int64_t{sizeof(ShapeRecord)};
  // From 64 the capacity doubles to 128, 256 and so on until a bound cuts it; the last term keeps
  // the byte size within 32 bits.
  wanted = std::min({wanted, most, int64_t{INT32_MAX / int32_t{sizeof(ShapeRecord)}}});
  if (wanted <= capacity_) return false;
  auto* grown = static_cast<ShapeRecord*>(PlayerAlloc(static_cast<size_t>(wanted) * sizeof(ShapeRecord)));
  if (!grown) return false;
  if (count_) std::memcpy(static_cast<void*>(grown), records_, static_cast<size_t>(count_) * sizeof(ShapeRecord));
  PlayerFree(records_);
  records_ = grown;
  capacity_ = static_cast<int32_t>(wanted);
  return true;
}

void ShapeRecordRecorder::Add(const ShapeRecord& record) {
  if (!entry_) return;
  if (count_ == capacity_ && !Grow()) {
    Abandon();
    return;
  }
  records_[count_++] = record;
}

void ShapeRecordRecorder::Abandon() {
  PlayerFree(records_);
  records_ = nullptr;
  count_ = capacity_ = 0;
  entry_ = nullptr;
}

void ShapeRecordRecorder::Keep() {
  if (!entry_) return;
  const int64_t bytes = BlockBytes(count_);
  void* block = bytes <= RoomLeft(*entry_) ? PlayerAlloc(static_cast<size_t>(bytes)) : nullptr;
  if (block) {
    auto* kept = new (block) ShapeRecords();
    kept->count = count_;
    // The records start right behind the header, where Records() looks for them.
    std::memcpy(static_cast<void*>(kept + 1), records_, static_cast<size_t>(count_) * sizeof(ShapeRecord));
    entry_->shapeRecords = kept;
    entry_->shapeRecordBytes = bytes;
    entry_->movie->shapeRecordBytes += bytes;
  }
  Abandon();
}

}  // namespace vimbo
