#pragma once
// The pixel stream of an 'off4' part: an LZ77 variant with a 4096-byte
// window, decompressed group by group into an 8192-byte buffer, and the row
// reader that turns the decompressed skip/copy runs into pixels.
//
// Stream: three plain bytes, then groups of a flag byte and eight items (most
// significant flag bit first; 0 a literal byte, 1 a match b0 b1 [b2]: distance
// (b1 & 15) * 256 + b0, 0 = end; length code b1 >> 4, 1-15 = length + 2, 0 =
// b2 + 18). Every match copies byte by byte from `distance` back, so a
// distance shorter than the length repeats bytes; long matches of distance 4
// and more give the same result as whole 4-byte units would.
// Pixels: pairs of a skip count and a copy count followed by that many bytes,
// running on across rows.
//
// Bounds: the stream is read only up to its end; a distance before the start
// of the window, a truncated item or a stream that runs dry end the stream;
// the reader never passes what was written (it decompresses more, moving the
// window, when a row needs more than the refill margin gave) and treats
// pixels past the end of the data as transparent.

#include <cstddef>
#include <cstdint>

class Off4Decoder {
 public:
  static constexpr int kWindowBytes = 8192;
  static constexpr int kHistoryBytes = 4096;
  static constexpr int kWriteLimit = kWindowBytes - 8 * 273;  // 6008

  // Starts a part: stream..end are its compressed bytes; width is its row width.
  void Start(const uint8_t* stream, const uint8_t* end, int width);
  // The refill before each row: when the reader passed the threshold and the
  // stream goes on, the last 4096 bytes move to the window start and more is
  // decompressed.
  void RefillBeforeRow();
  // Passes over count pixels.
  void Skip(int count);
  // Writes count pixels at out: skip runs leave the destination, copy runs
  // copy their bytes (zeros included).
  void Copy(uint8_t* out, int count);
  // As Copy, but a copied pixel s turns the destination d into table[s * 256 + d].
  void Blend(uint8_t* out, int count, const uint8_t* table);

  bool Ended() const { return read_ == nullptr; }
  // The decompressed bytes so far of this part (window content), for tests.
  const uint8_t* Window() const { return window_; }
  int Written() const { return static_cast<int>(write_ - window_); }

 private:
  enum class Run : uint8_t { NeedSkip, Skip, NeedCopy, Copy };
  template <int How>
  void Pixels(uint8_t* out, int count, const uint8_t* table);
  // Decompresses groups until the write limit is reached or the stream ends.
  void Decompress();
  // Moves the window back so that at least the last 4096 bytes stay and
  // nothing unread is lost. False when no room could be made.
  bool MakeRoom();
  // Ensures one unread byte; false when the data is exhausted.
  bool Available();

  uint8_t window_[kWindowBytes];
  const uint8_t* read_ = nullptr;
  const uint8_t* end_ = nullptr;
  uint8_t* write_ = window_;
  uint8_t* reader_ = window_;
  ptrdiff_t threshold_ = 0;  // offset of the refill threshold in the window
  int width_ = 0;
  int runLeft_ = 0;
  Run run_ = Run::NeedSkip;
};

// One library-wide decoder: parts are decoded one at a time.
Off4Decoder& xOff4Decoder();
