#pragma once
// Cursor over movie bytes: little-endian integers, MSB-first bit fields and the
// SWF records. Never owns the bytes.
//
// Every read is bounded by tagEnd: past it, bytes read as 0, strings as empty
// and positions stop at tagEnd. Handlers can therefore never reach into the
// next tag or beyond the movie, whatever the movie declares.

#include <cstdint>

#include "vimbo/core/color_types.h"
#include "vimbo/core/fixed_types.h"
#include "vimbo/core/sound_info.h"

namespace vimbo {

class TagReader {
 public:
  TagReader() = default;
  // Reads data[start, end).
  TagReader(const uint8_t* data, int32_t start, int32_t end) { Init(data, start, end); }
  void Init(const uint8_t* data, int32_t start, int32_t end);

  uint8_t ReadU8();
  uint16_t ReadU16();
  int32_t ReadU32();
  void Skip(int64_t n);
  // Copies min(n, tagEnd - pos) bytes and returns that count.
  int32_t ReadBytes(void* destination, int32_t n);
  void AlignBits() { bitBuffer = 0; bitCount = 0; }
  // Unsigned field of n bits (0..31, larger n read as 31), most significant bit first.
  uint32_t ReadBits(int n);
  int32_t ReadSignedBits(int n);
  FixedRect ReadRect();
  FixedMatrix ReadMatrix();
  ColorXform ReadCxform(bool withAlpha);
  PackedColor ReadColor(bool withAlpha);
  SplitColor ReadColorSplit(bool withAlpha);
  // The null-terminated string at pos (empty when it is not terminated before tagEnd).
  const char* ReadStringInPlace();
  // Length of the string ReadStringInPlace would return, without moving.
  int32_t PeekStringLength() const;
  // A PlayerAlloc copy of the string (caller frees with PlayerFree), or null.
  char* ReadStringCopy();
  // SOUNDINFO into `info`, or skipped when it is null.
  void ReadSoundInfo(SoundInfo* info);
  // Header of the next tag within [pos, available): its code, or -1 when the
  // tag is not complete there (pos unchanged). Lengths of 2^31 and more never complete.
  int ReadTagHeader(int32_t available);

  int32_t Remaining() const { return pos < tagEnd ? tagEnd - pos : 0; }
  bool AtEnd() const { return pos >= tagEnd; }
  const uint8_t* Here() const { return data + pos; }

  const uint8_t* data = nullptr;
  int32_t pos = 0;
  uint32_t bitBuffer = 0;
  int32_t bitCount = 0;
  int32_t tagStart = 0;
  int32_t tagEnd = 0;
};

}  // namespace vimbo
