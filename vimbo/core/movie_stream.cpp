#include "vimbo/core/movie_stream.h"

#include <algorithm>
#include <cstring>

#include "vimbo/core/display_list.h"
#include "vimbo/core/movie_player.h"
#include "vimbo/core/player_memory.h"
#include "vimbo/core/swf_tags.h"

namespace vimbo {
namespace {

// Up to this declared length the copy is made whole at once. A larger
// declaration gets a copy that grows with the bytes actually given, so a false
// length cannot claim gigabytes, while a true one may still arrive in any split.
constexpr int64_t kWholeCopyLimit = int64_t{16} << 20;
constexpr int64_t kFirstGrowingCopy = int64_t{64} << 10;
constexpr int64_t kMaxMovieBytes = 0x7FFFFFF0;

}  // namespace

MovieStream::MovieStream() { owner = this; }

MovieStream::~MovieStream() {
  Reset();
  // The timeline part must not reach back into this stream once it is gone.
  owner = nullptr;
}

bool MovieStream::TakeHeader(const uint8_t*& data, int32_t& count) {
  while (headerCount < 8 && count > 0) {
    headerBytes[headerCount++] = *data++;
    --count;
  }
  return headerCount == 8;
}

int64_t MovieStream::CopyLimit() const { return std::min(declaredLength, kMaxMovieBytes); }

bool MovieStream::Reserve(int64_t total) {
  total = std::min(total, CopyLimit());
  if (total <= capacity_) return true;
  // The copy may only move while nothing points into it (nothing dispatched yet).
  if (bytes_ && bytesShared) return false;
  auto* grown = static_cast<uint8_t*>(PlayerAlloc(static_cast<size_t>(total)));
  if (!grown) return false;
  if (bytes_) std::memcpy(grown, bytes_, static_cast<size_t>(length));
  PlayerFree(bytes_);
  bytes_ = grown;
  capacity_ = static_cast<int32_t>(total);
  reader.data = bytes_;
  return true;
}

void MovieStream::PushData(const uint8_t* data, int32_t count) {
  if (streamError || !data || count < 0) return;
  if (!bytes_) {
    if (!TakeHeader(data, count)) return;
    declaredLength = static_cast<uint32_t>(headerBytes[4] | (headerBytes[5] << 8) | (headerBytes[6] << 16)) |
                     (static_cast<uint32_t>(headerBytes[7]) << 24);
    if (headerBytes[0] != 'F' || headerBytes[1] != 'W' || headerBytes[2] != 'S' || declaredLength < 8) {
      streamError = kStreamBadHeader;
      return;
    }
    version = headerBytes[3];
    int64_t copy = declaredLength <= kWholeCopyLimit ? declaredLength : std::max(kFirstGrowingCopy, 8 + int64_t{count});
    if (!Reserve(copy)) {
      streamError = kStreamNoMemory;
      return;
    }
    std::memcpy(bytes_, headerBytes, 8);
    length = 8;
    reader.Init(bytes_, 8, 8);
  }
  int64_t wanted = std::min<int64_t>(int64_t{length} + count, CopyLimit());
  if (wanted > capacity_) {
    // Doubling keeps a movie fed in small pieces linear.
    int64_t grown = std::max<int64_t>(wanted, int64_t{capacity_} * 2);
    if (!Reserve(grown) && !Reserve(wanted) && !bytesShared) {
      streamError = kStreamNoMemory;
      return;
    }
  }
  int32_t take = std::min<int32_t>(count, capacity_ - length);
  if (take > 0) {
    std::memcpy(bytes_ + length, data, take);
    length += take;
  }
  if (!headerParsed) ParseHeader();
  if (headerParsed) {
    if (length >= CopyLimit()) framesLoaded = kAllFramesLoaded;
    else ScanFrames();
  }
}

void MovieStream::ParseHeader() {
  if (!bytes_ || length <= 8) return;
  bool allIn = dataCompleted || length >= CopyLimit();
  // RECT, rate and count must lie inside the bytes given.
  int rectBits = bytes_[8] >> 3;
  int32_t rectBytes = (5 + 4 * rectBits + 7) / 8;
  int32_t needed = 8 + rectBytes + 4;
  if (length < needed) {
    if (allIn) streamError = kStreamBadHeader;
    return;
  }
  TagReader header(bytes_, 8, needed);
  frameRect = header.ReadRect();
  header.pos = 8 + rectBytes;
  uint16_t rate = header.ReadU16();
  frameCount = header.ReadU16();
  // A rate of 0 has no delay; such a movie runs at one frame per second.
  frameRate = (rate ? rate : 256) << 8;
  frameDelay = 65536000 / frameRate;
  firstTag = scanPosition = needed;
  reader.Init(bytes_, firstTag, length);
  frame = -1;
  label = MovieSpan{};
  // Frames loaded stays -1 until the first ShowFrame is in.
  headerParsed = true;
}

void MovieStream::ScanFrames() {
  TagReader scan(bytes_, scanPosition, length);
  for (;;) {
    int code = scan.ReadTagHeader(length);
    if (code < 0) break;
    if (code == kTagShowFrame && framesLoaded < kAllFramesLoaded - 1) ++framesLoaded;
    scan.pos = scan.tagEnd;
    scanPosition = scan.pos;
  }
}

void MovieStream::DataComplete() {
  dataCompleted = true;
  if (bytes_ && !headerParsed) ParseHeader();
  if (headerParsed) framesLoaded = kAllFramesLoaded;
  if (player && static_cast<MovieStream*>(player) == this) player->StartLayerZero();
}

void MovieStream::Reset() {
  StopSounds();
  // Event sounds play from the movie's bytes: they end before the bytes go.
  if (player && HasData()) player->StopAllSounds();
  if (displayList) {
    if (placedObject) displayList->RemovePlaced(placedObject);
    // Queued lists point into the bytes about to be freed.
    displayList->actionQueue.DropTarget(this);
  }
  placedObject = nullptr;
  dictionary.Clear();
  jpegTables = MovieSpan{};
  PlayerFree(bytes_);
  bytes_ = nullptr;
  capacity_ = 0;
  bytesShared = false;
  reader = TagReader{};
  tagCode = -1;
  firstTag = 0;
  length = 0;
  ended = false;
  frame = -1;
  seeking = false;
  seekTarget = -1;
  seekRewind = false;
  streamRestart = true;
  playing = true;
  frameCount = 0;
  streamError = 0;
  label = MovieSpan{};
  streamPrebuffer = true;
  streamEnded = false;
  streamSound = SoundRecord{};
  declaredLength = -1;
  headerCount = 0;
  headerParsed = false;
  framesLoaded = -1;
  scanPosition = 0;
  frameRect = FixedRect{0, 1440, 0, 1440};
  frameRate = 0;
  frameDelay = 0;
  version = 0;
  dataCompleted = false;
}

}  // namespace vimbo
