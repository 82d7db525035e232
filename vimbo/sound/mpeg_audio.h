#pragma once
// The MPEG audio decoder the MP3 sounds go through, by the roles the player
// relies on: create, reset, feed compressed bytes, decode into a PCM buffer
// with a status, end of input, destroy. This one wraps libmpg123 in feed
// mode, with gapless decoding off and 16-bit signed output forced.
//
// libmpg123 has no notion of a lost sync of its own: it looks for the next
// header by itself, and only when it gives up (or is told not to look) does a
// read fail with an out-of-sync error. That error is reported as SyncLost;
// every other failure as Error. It has no input-space query either, so
// InputSpace reports a fixed 4096 bytes: enough for several frames at any
// bit rate, small enough that skipping by frame headers still pays.

#include <cstddef>
#include <cstdint>

struct mpg123_handle_struct;

namespace vimbo {

enum class MpegStatus {
  Output,    // bytes came out (a new format is reported as output too)
  NeedMore,  // feed more input
  SyncLost,
  End,       // end of input reached and everything decoded
  Error,
};

class MpegAudio {
 public:
  static constexpr int kInputSpace = 4096;

  // A decoder whose output has `channels` (1 or 2) whatever the stream
  // carries, so the caller's frame size always holds; null when the library
  // cannot make one or memory runs out.
  static MpegAudio* Create(int channels);
  static void Destroy(MpegAudio* decoder);
  ~MpegAudio();
  MpegAudio(const MpegAudio&) = delete;
  MpegAudio& operator=(const MpegAudio&) = delete;

  // Forgets every byte fed and every decoded sample.
  void Reset();
  // Decodes up to `size` bytes of PCM into `out`.
  MpegStatus Decode(uint8_t* out, size_t size, size_t* produced);
  int InputSpace() const { return kInputSpace; }
  // Hands over compressed bytes; returns how many were taken.
  int Feed(const uint8_t* bytes, int count);
  // No more input will come: what is fed is decoded, then End.
  void EndOfInput() { endOfInput_ = true; }

 private:
  explicit MpegAudio(mpg123_handle_struct* handle, int channels) : handle_(handle), channels_(channels) {}
  bool Open();

  mpg123_handle_struct* handle_;
  int channels_;
  bool endOfInput_ = false;
};

}  // namespace vimbo
