#pragma once
// Inflating zlib data held in movie bytes, through zlib with the player's
// allocator. Reads stop at the stream's end or at its first error.

#include <cstdint>
#include <memory>

#include "vimbo/core/character_entry.h"

namespace vimbo {

class ZlibStream {
 public:
  ZlibStream();
  ~ZlibStream();
  ZlibStream(const ZlibStream&) = delete;
  ZlibStream& operator=(const ZlibStream&) = delete;

  // Starts inflating `input`; false when zlib cannot start.
  bool Begin(MovieSpan input);
  // Up to `count` bytes into `out`; how many came (fewer at the end or an error).
  int32_t Read(void* out, int32_t count);
  // The stream ended properly (its checksum included).
  bool Ended() const { return ended_; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  bool started_ = false;
  bool ended_ = false;
  bool failed_ = false;
};

}  // namespace vimbo
