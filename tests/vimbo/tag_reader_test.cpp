#include <gtest/gtest.h>

#include <vector>

#include "tools/swf/swf_bit_writer.h"
#include "vimbo/core/player_memory.h"
#include "vimbo/core/tag_reader.h"

namespace vimbo {
namespace {

TagReader Over(const std::vector<uint8_t>& bytes) { return TagReader(bytes.data(), 0, static_cast<int32_t>(bytes.size())); }

TEST(TagReader, BitFieldsRunMsbFirstAcrossBytes) {
  std::vector<uint8_t> bytes = {0b10110011, 0b01000000, 0xFF};
  TagReader r = Over(bytes);
  EXPECT_EQ(r.ReadBits(3), 0b101u);
  EXPECT_EQ(r.ReadSignedBits(3), -4);  // 0b100
  EXPECT_EQ(r.ReadBits(4), 0b1101u);   // crosses into the second byte
  EXPECT_EQ(r.ReadSignedBits(1), 0);
  EXPECT_EQ(r.ReadSignedBits(0), 0);
  EXPECT_EQ(r.ReadU8(), 0xFF);  // byte readers start after every fetched byte
  EXPECT_EQ(r.ReadSignedBits(1), 0);  // past the end: zeros
}

TEST(TagReader, RecordsKeepTheirSizes) {
  // RECT with 0 bits: 5 bits, one byte; MATRIX without scale, rotation or translation: one byte.
  std::vector<uint8_t> zeroRect = {0x00, 0xAA};
  TagReader r = Over(zeroRect);
  EXPECT_EQ(r.ReadRect(), (FixedRect{0, 0, 0, 0}));
  EXPECT_EQ(r.pos, 1);
  TagReader m = Over(zeroRect);
  EXPECT_EQ(m.ReadMatrix(), FixedMatrix{});
  EXPECT_EQ(m.pos, 1);
}

TEST(TagReader, RoundTripsWriterRecords) {
  swf::BitWriter w;
  w.Bits(5, 3);  // a bit field before the RECT: the RECT still starts on the next byte
  w.Rect(-100, 11000, 3, 8000);
  swf::Matrix matrix;
  matrix.hasScale = true;
  matrix.scaleX = 0x20000;
  matrix.scaleY = -0x8000;
  matrix.hasRotate = true;
  matrix.rotate0 = 123;
  matrix.rotate1 = -456;
  matrix.translateX = -20;
  matrix.translateY = 7777;
  w.WriteMatrix(matrix);
  swf::Cxform cx;
  cx.hasAdd = true;
  cx.add[0] = -255;
  cx.add[3] = 10;
  w.WriteCxform(cx, true);
  w.WriteCxform(swf::Cxform{}, false);
  w.U8(1);
  w.U8(2);
  w.U8(3);
  std::vector<uint8_t> bytes = w.Take();
  TagReader r = Over(bytes);
  EXPECT_EQ(r.ReadBits(3), 5u);
  EXPECT_EQ(r.ReadRect(), (FixedRect{-100, 11000, 3, 8000}));
  EXPECT_EQ(r.ReadMatrix(), (FixedMatrix{0x20000, 123, -456, -0x8000, -20, 7777}));
  ColorXform x = r.ReadCxform(true);
  EXPECT_EQ(x.flags, 2u);
  EXPECT_EQ(x.redAdd, -255);
  EXPECT_EQ(x.alphaAdd, 10);
  EXPECT_EQ(x.redMul, 256);
  EXPECT_EQ(r.ReadCxform(false), ColorXform{});
  EXPECT_EQ(r.ReadColor(false), 0xFF030201u);
}

TEST(TagReader, TagHeaders) {
  struct Case {
    std::vector<uint8_t> bytes;
    int32_t available;
    int code;
    int32_t bodyStart, tagEnd;
  } cases[] = {
      {{0x3E, 0x00}, 2, -1, 0, 0},                                   // short length 62, data missing
      {{0x42, 0x00, 1, 2}, 4, 1, 2, 4},                              // code 1, length 2
      {{0xBF, 0x00, 0x01, 0x00, 0x00, 0x00, 9}, 7, 2, 6, 7},         // long form for a 1-byte tag
      {{0xBF, 0x00, 0x01, 0x00}, 4, -1, 0, 0},                       // long length not all in
      {{0x42}, 1, -1, 0, 0},                                         // one byte
      {{0xBF, 0x00, 0x00, 0x00, 0x00, 0x80}, 6, -1, 0, 0},           // 2^31: never complete
      {{0xBF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, 6, -1, 0, 0},
  };
  for (const auto& c : cases) {
    TagReader r(c.bytes.data(), 0, static_cast<int32_t>(c.bytes.size()));
    EXPECT_EQ(r.ReadTagHeader(c.available), c.code);
    if (c.code >= 0) {
      EXPECT_EQ(r.pos, c.bodyStart);
      EXPECT_EQ(r.tagEnd, c.tagEnd);
    } else {
      EXPECT_EQ(r.pos, 0);
    }
  }
}

TEST(TagReader, EveryReadStopsAtTheTagEnd) {
  // Tag of code 43 with 3 bytes "abc" (no terminator), then a byte of the next tag.
  std::vector<uint8_t> bytes = {0xC3, 0x0A, 'a', 'b', 'c', 'X', 0};
  TagReader r(bytes.data(), 0, 7);
  ASSERT_EQ(r.ReadTagHeader(7), 43);
  EXPECT_STREQ(r.ReadStringInPlace(), "");
  EXPECT_EQ(r.pos, r.tagEnd);
  EXPECT_EQ(r.ReadU32(), 0);
  r.pos = 2;
  EXPECT_EQ(r.ReadU32(), 0x00636261);  // 'X' is not read
  char buffer[8];
  r.pos = 3;
  EXPECT_EQ(r.ReadBytes(buffer, 8), 2);
  r.Skip(1 << 30);
  EXPECT_EQ(r.pos, r.tagEnd);
  r.pos = 2;
  r.Skip(-100);
  EXPECT_EQ(r.pos, 0);
  char* copy = r.ReadStringCopy();
  ASSERT_NE(copy, nullptr);
  PlayerFree(copy);
}

TEST(TagReader, SoundInfoKeepsEightPointsAndReadsAll) {
  swf::BitWriter w;
  w.U8(0x2F);  // stop sync, in, out, loops, envelope
  w.U32(10);
  w.U32(20);
  w.U16(3);
  w.U8(10);
  for (int i = 0; i < 10; ++i) {
    w.U32(i);
    w.U16(i);
    w.U16(2 * i);
  }
  w.U8(0x77);
  std::vector<uint8_t> bytes = w.Take();
  TagReader r = Over(bytes);
  SoundInfo info;
  r.ReadSoundInfo(&info);
  EXPECT_EQ(info.syncFlags, 2u);
  EXPECT_EQ(info.inPoint, 10u);
  EXPECT_EQ(info.outPoint, 20u);
  EXPECT_EQ(info.loopCount, 3);
  EXPECT_EQ(info.envelopeCount, 8);
  EXPECT_EQ(info.envelope[7].right, 14);
  EXPECT_EQ(r.ReadU8(), 0x77);
  TagReader skip = Over(bytes);
  skip.ReadSoundInfo(nullptr);
  EXPECT_EQ(skip.ReadU8(), 0x77);
}

}  // namespace
}  // namespace vimbo
