// "XMP" decoding pinned sample for sample: the checksums below are of the
// decoder's output as it stood before its synthesis was vectorised, so any
// change of the arithmetic (order of the sums, fused multiply-adds, another
// rounding) shows here even where the peers' two-LSB tolerance would hide it.
// Every synthesis width this machine runs is checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "duvo/media/decoders/Layer2Filterbank.h"
#include "duvo/media/decoders/SoundFormat.h"
#include "duvo/media/decoders/XmpSound.h"
#include "tools/soundpack/SoundPacker.h"

namespace {

using soundpack::Bytes;

uint64_t fnv1a(const std::vector<int16_t>& samples) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (int16_t sample : samples)
    for (int shift : {0, 8}) {
      hash ^= uint8_t(uint16_t(sample) >> shift);
      hash *= 0x100000001b3ull;
    }
  return hash;
}

std::string hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// Decodes stored frames of `frameBytes` each on one channel, every frame whole.
std::vector<int16_t> decodeFrames(const Bytes& stored, uint8_t headerByte, size_t frameBytes) {
  XmpChannelState channel;
  xXmpStartSound(channel, headerByte);
  std::vector<int16_t> out;
  int16_t frame[kLayer2FrameSamples];
  for (size_t at = 0; at + frameBytes <= stored.size(); at += frameBytes) {
    EXPECT_EQ(xDecodeXmpFrame(channel, stored.data() + at, uint32_t(frameBytes), frame), kLayer2FrameSamples);
    out.insert(out.end(), frame, frame + kLayer2FrameSamples);
  }
  return out;
}

class BitWriter {
 public:
  void write(uint32_t value, int count) {
    for (int bit = count - 1; bit >= 0; --bit) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> bit) & 1) bytes_.back() |= uint8_t(0x80 >> (used_ % 8));
      ++used_;
    }
  }
  Bytes take(size_t size) {
    bytes_.resize(size, 0);
    return bytes_;
  }

 private:
  Bytes bytes_;
  size_t used_ = 0;
};

// Frames written field by field after the header: every allocation code of
// every subband class, every scale-factor pattern, scale factors mostly quiet
// (so truncation, not clipping, decides the samples) with loud frames and the
// out-of-table index 63 between, and sample codes of random bits (so the
// codes no encoder makes, held at the largest, come up too).
Bytes writtenFrames(int frames, size_t frameBytes) {
  uint32_t seed = 0x2545F491u;
  auto random = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  const int allocationBits[30] = {4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  const int levelsOf4[16] = {0, 3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383};
  const int levelsOf3[8] = {0, 3, 5, 9, 15, 31, 63, 127};
  const int levelsOf2[4] = {0, 3, 5, 9};
  Bytes stream;
  for (int f = 0; f < frames; ++f) {
    BitWriter bits;
    int levels[30];
    for (int sb = 0; sb < 30; ++sb) {
      const int width = allocationBits[sb];
      const int code = (f + sb) % (1 << width);
      bits.write(uint32_t(code), width);
      levels[sb] = width == 4 ? levelsOf4[code] : width == 3 ? levelsOf3[code] : levelsOf2[code];
    }
    int patterns[30];
    for (int sb = 0; sb < 30; ++sb)
      if (levels[sb]) bits.write(uint32_t(patterns[sb] = (f / 3 + sb) % 4), 2);
    const bool loud = f % 5 == 4;
    for (int sb = 0; sb < 30; ++sb) {
      if (!levels[sb]) continue;
      const int count = patterns[sb] == 0 ? 3 : patterns[sb] == 2 ? 1 : 2;
      for (int i = 0; i < count; ++i) {
        const uint32_t index = loud ? random() % 64 : 24 + random() % 39;
        bits.write(index, 6);
      }
    }
    for (int granule = 0; granule < 12; ++granule)
      for (int sb = 0; sb < 30; ++sb) {
        const int l = levels[sb];
        if (!l) continue;
        if (l == 3 || l == 5 || l == 9) {
          const int width = l == 3 ? 5 : l == 5 ? 7 : 10;
          bits.write(random() & ((1u << width) - 1), width);
        } else {
          int width = 0;
          while ((1 << width) < l + 1) ++width;
          for (int i = 0; i < 3; ++i) bits.write(random() & ((1u << width) - 1), width);
        }
      }
    const Bytes frame = bits.take(frameBytes);
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  return stream;
}

struct PinnedCase {
  const char* name;
  uint8_t headerByte;
  size_t frameBytes;  // stored bytes of a frame at this header's bit rate
  const char* checksum;
};

void PrintTo(const PinnedCase& c, std::ostream* os) { *os << c.name; }

// Runs a test at the synthesis width of its parameter, then goes back to the widest.
template <class Param>
class AtWidth : public ::testing::TestWithParam<Param> {
 protected:
  virtual int lanes() const = 0;
  void SetUp() override {
    Layer2Decoder::setup();
    if (!Layer2SelectSynthesisLanes(lanes())) GTEST_SKIP() << lanes() << " lanes do not run on this machine";
  }
  void TearDown() override {
    if (!Layer2SelectSynthesisLanes(8)) Layer2SelectSynthesisLanes(4);
  }
};

const auto kWidths = ::testing::Values(4, 8);

class XmpPinned : public AtWidth<std::tuple<PinnedCase, int>> {
  int lanes() const override { return std::get<1>(GetParam()); }
};

// 160 kbit/s holds the written frames whole; at 64 and 8 kbit/s they are cut,
// and the bits past the stored bytes read as zero.
TEST_P(XmpPinned, WrittenFramesDecodeToThePinnedSamples) {
  const PinnedCase& c = std::get<0>(GetParam());
  const std::vector<int16_t> out = decodeFrames(writtenFrames(40, c.frameBytes), c.headerByte, c.frameBytes);
  ASSERT_EQ(out.size(), 40u * kLayer2FrameSamples);
  EXPECT_EQ(hex(fnv1a(out)), c.checksum);
}

INSTANTIATE_TEST_SUITE_P(Rates, XmpPinned,
                         ::testing::Combine(::testing::Values(PinnedCase{"whole160", 0xE0, 1041, "273fd813dbd3d4ee"},
                                                              PinnedCase{"cut64", 0x82, 414, "80b2c5f3b895814c"},
                                                              PinnedCase{"cut8", 0x10, 49, "760717ab0064ebb1"}),
                                            kWidths),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_lanes" +
                                  std::to_string(std::get<1>(info.param));
                         });

class XmpPinnedMusic : public AtWidth<int> {
  int lanes() const override { return GetParam(); }
};

// tests/duvo_sound/data/music-64k.mp2 was made by:
//   sox -n -r 22050 -c 1 -b 16 music.wav synth 1.5 sine 100-6000 synth 1.5 sine mix 440 vol 0.9
//   ffmpeg -i music.wav -c:a mp2 -b:a 64k -ar 22050 -ac 1 -bitexact -f mp2 music-64k.mp2
TEST_P(XmpPinnedMusic, EncodedMusicDecodesToThePinnedSamples) {
  Bytes mp2;
  ASSERT_TRUE(soundpack::readFile(std::string(ZEV_SOUND_DATA) + "/music-64k.mp2", mp2));
  Bytes resource;
  std::string error;
  ASSERT_TRUE(soundpack::packXmp(mp2, -1, resource, &error)) << error;
  SoundInfo info;
  ASSERT_GT(xParseSound(resource.data(), uint32_t(resource.size()), info), 0);
  const Bytes stored(resource.begin() + info.dataOffset, resource.begin() + info.dataOffset + info.dataLength);
  const std::vector<int16_t> out = decodeFrames(stored, info.xmpHeaderByte, info.format.blockAlign);
  ASSERT_EQ(out.size(), 29u * kLayer2FrameSamples);
  EXPECT_EQ(hex(fnv1a(out)), "644361861857b333");
}

INSTANTIATE_TEST_SUITE_P(Widths, XmpPinnedMusic, kWidths,
                         [](const auto& info) { return "lanes" + std::to_string(info.param); });

}  // namespace
