/*
 * Decodes movie bytes through one cursor that byte reads, bit reads and record readers share.
 * ReadTagHeader sets the bounds of a tag, and the later reads stay within them. Bit reads take
 * whole bytes through ReadU8 and keep the unused bits in bitBuffer, so a record made of bit fields
 * calls AlignBits first to drop leftovers of the one before.
 */
#include "vimbo/core/tag_reader.h"

#include <cstring>

#include "vimbo/core/player_memory.h"

namespace vimbo {

// Bad ranges are made empty instead of rejected: a negative start becomes 0, and an end before the
// start becomes the start.
void TagReader::Init(const uint8_t* d, int32_t start, int32_t end) {
  data = d;
  pos = start < 0 ? 0 : start;
  tagStart = pos;
  tagEnd = end < pos ? pos : end;
  AlignBits();
}

uint8_t TagReader::ReadU8() {
  if (pos >= tagEnd) return 0;
  return data[pos++];
}

uint16_t TagReader::ReadU16() {
  uint16_t lo = ReadU8();
  return static_cast<uint16_t>(lo | (ReadU8() << 8));
}

int32_t TagReader::ReadU32() {
  uint32_t v = ReadU16();
  v |= static_cast<uint32_t>(ReadU16()) << 16;
  return static_cast<int32_t>(v);
}

// The sum is 64-bit so that a huge count can't wrap before it is clamped. A negative count moves
// back, at most to 0.
void TagReader::Skip(int64_t n) {
  int64_t target = static_cast<int64_t>(pos) + n;
  if (target > tagEnd) target = tagEnd;
  if (target < 0) target = 0;
  pos = static_cast<int32_t>(target);
}

int32_t TagReader::ReadBytes(void* destination, int32_t n) {
  int32_t count = n < Remaining() ? n : Remaining();
  if (count <= 0) return 0;
  std::memcpy(destination, data + pos, count);
  pos += count;
  return count;
}

// Reading 10 bits from AB CD: the loop takes all of AB, shifted left by 2 (0x2AC), and loads CD.
// The top 2 bits of CD complete the result, 0x2AF, and its lower 6 stay buffered for the next
// call.
uint32_t TagReader::ReadBits(int n) {
  if (n <= 0) return 0;
  if (n > 31) n = 31;
  uint32_t result = 0;
  int need = n;
  while (need - bitCount > 0) {
    need -= bitCount;
    result |= bitBuffer << need;
    bitBuffer = ReadU8();
    bitCount = 8;
  }
  int rest = bitCount - need;
  result |= bitBuffer >> rest;
  bitBuffer &= (1u << rest) - 1;
  bitCount = rest;
  return result;
}

int32_t TagReader::ReadSignedBits(int n) {
  if (n <= 0) return 0;
  if (n > 31) n = 31;
  uint32_t v = ReadBits(n);
  // Extends the sign: the 3 bits 101 read as 5, and setting all higher bits makes that -3.
  if (v & (1u << (n - 1))) v |= ~((1u << n) - 1);
  return static_cast<int32_t>(v);
}

FixedRect TagReader::ReadRect() {
  AlignBits();
  int n = static_cast<int>(ReadBits(5));
  FixedRect r;
  r.xmin = ReadSignedBits(n);
  r.xmax = ReadSignedBits(n);
  r.ymin = ReadSignedBits(n);
  r.ymax = ReadSignedBits(n);
  return r;
}

FixedMatrix TagReader::ReadMatrix() {
  AlignBits();
  FixedMatrix m;
  // Each pair is preceded by a presence bit and its own width; an absent pair keeps the defaults
  // of FixedMatrix. The translation has no such bit, but its width may be 0, which reads as 0.
  if (ReadBits(1)) {
    int n = static_cast<int>(ReadBits(5));
    m.a = ReadSignedBits(n);
    m.d = ReadSignedBits(n);
  }
  if (ReadBits(1)) {
    int n = static_cast<int>(ReadBits(5));
    m.b = ReadSignedBits(n);
    m.c = ReadSignedBits(n);
  }
  int n = static_cast<int>(ReadBits(5));
  m.tx = ReadSignedBits(n);
  m.ty = ReadSignedBits(n);
  return m;
}

ColorXform TagReader::ReadCxform(bool withAlpha) {
  AlignBits();
  ColorXform x;
  // HasAddTerms comes first, so the two bits read as value: bit 0 multipliers, bit 1 adders.
  x.flags = ReadBits(2);
  bool hasMul = x.flags & 1, hasAdd = x.flags & 2;
  // One width serves multipliers and adders, and it is present even when neither group follows.
  int n = static_cast<int>(ReadBits(4));
  if (hasMul) {
    x.redMul = static_cast<int16_t>(ReadSignedBits(n));
    x.greenMul = static_cast<int16_t>(ReadSignedBits(n));
    x.blueMul = static_cast<int16_t>(ReadSignedBits(n));
    if (withAlpha) x.alphaMul = static_cast<int16_t>(ReadSignedBits(n));
  }
  if (hasAdd) {
    x.redAdd = static_cast<int16_t>(ReadSignedBits(n));
    x.greenAdd = static_cast<int16_t>(ReadSignedBits(n));
    x.blueAdd = static_cast<int16_t>(ReadSignedBits(n));
    if (withAlpha) x.alphaAdd = static_cast<int16_t>(ReadSignedBits(n));
  }
  return x;
}

PackedColor TagReader::ReadColor(bool withAlpha) {
  uint8_t r = ReadU8(), g = ReadU8(), b = ReadU8();
  uint8_t a = withAlpha ? ReadU8() : 255;
  return PackColor(r, g, b, a);
}

SplitColor TagReader::ReadColorSplit(bool withAlpha) {
  SplitColor c;
  c.red = ReadU8();
  c.green = ReadU8();
  c.blue = ReadU8();
  c.alpha = withAlpha ? ReadU8() : 255;
  return c;
}

int32_t TagReader::PeekStringLength() const {
  if (pos >= tagEnd) return 0;
  const void* zero = std::memchr(data + pos, 0, tagEnd - pos);
  // Returns -1 for an unterminated string, so callers can tell it from an empty one.
  if (!zero) return -1;
  return static_cast<int32_t>(static_cast<const uint8_t*>(zero) - (data + pos));
}

// The result points into the movie bytes or at a constant, so it must not be freed, and it is
// valid only while those bytes stay in place.
const char* TagReader::ReadStringInPlace() {
  int32_t length = PeekStringLength();
  if (length < 0) {
    // Unterminated within its tag: read as empty, the rest of the tag consumed.
    pos = tagEnd;
    return "";
  }
  // A length of 0 can also mean that no bytes are left; stepping over a terminator would then move
  // pos past tagEnd.
  if (pos >= tagEnd) return "";
  const char* text = reinterpret_cast<const char*>(data + pos);
  pos += length + 1;
  return text;
}

char* TagReader::ReadStringCopy() {
  const char* text = ReadStringInPlace();
  size_t length = std::strlen(text);
  auto* copy = static_cast<char*>(PlayerAlloc(length + 1));
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}

void TagReader::ReadSoundInfo(SoundInfo* info) {
  uint8_t flags = ReadU8();
  // Skipping must match the sizes read below, including 8 bytes for each envelope point. The point
  // count is read before Skip moves, as it is part of the argument.
  if (!info) {
    if (flags & 1) Skip(4);
    if (flags & 2) Skip(4);
    if (flags & 4) Skip(2);
    if (flags & 8) Skip(int64_t{8} * ReadU8());
    return;
  }
  info->syncFlags = (flags >> 4) & 0x0F;
  if (flags & 1) info->inPoint = static_cast<uint32_t>(ReadU32());
  if (flags & 2) {
    info->outPoint = static_cast<uint32_t>(ReadU32());
    info->hasOutPoint = true;
  }
  if (flags & 4) info->loopCount = ReadU16();
  if (flags & 8) {
    int count = ReadU8();
    info->envelopeCount = 0;
    for (int i = 0; i < count; ++i) {
      SoundEnvelopePoint p;
      p.position = static_cast<uint32_t>(ReadU32());
      p.left = ReadU16();
      p.right = ReadU16();
      // Points beyond the limit are still read, which leaves the cursor at the end of the record.
      if (info->envelopeCount < SoundInfo::kMaxEnvelopePoints) info->envelope[info->envelopeCount++] = p;
    }
  }
}

// Reads data directly because tagEnd still bounds the previous tag. For bytes 43 02 the header is
// 0x0243: code 9 and length 3. A length of 63 means that the real one follows in four bytes.
int TagReader::ReadTagHeader(int32_t available) {
  int32_t start = pos;
  if (static_cast<int64_t>(available) - start < 2) return -1;
  uint32_t header = data[start] | (data[start + 1] << 8);
  int64_t length = header & 0x3F;
  int32_t body = start + 2;
  if (length == 0x3F) {
    if (static_cast<int64_t>(available) - body < 4) return -1;
    length = static_cast<uint32_t>(data[body] | (data[body + 1] << 8) | (data[body + 2] << 16)) |
             (static_cast<uint32_t>(data[body + 3]) << 24);
    body += 4;
    // A length with the top bit set would put the tag's end before its data.
    if (length > 0x7FFFFFFF) return -1;
  }
  // Nothing has been stored up to here, so a caller can try the same tag again once more bytes are
  // in.
  if (body + length > available) return -1;
  tagStart = start;
  pos = body;
  tagEnd = static_cast<int32_t>(body + length);
  AlignBits();
  return static_cast<int>(header >> 6);
}

}  // namespace vimbo
