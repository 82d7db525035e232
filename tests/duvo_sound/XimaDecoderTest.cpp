// "XIMA" blocks: the header as predictor and step index at once, clipping of
// the running sum only, and the packer's encoding read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SoundPeers.h"
#include "duvo/media/decoders/SoundFormat.h"
#include "duvo/media/decoders/XimaSound.h"
#include "vimbo/sound/adpcm_tables.h"

namespace {

using soundpack::Bytes;

std::unique_ptr<ImaStepTable> table() { return ImaStepTable::create(); }

Bytes block(uint16_t header, uint8_t codes) {
  Bytes b{uint8_t(header >> 8), uint8_t(header)};
  b.resize(kXimaBlockBytes, codes);
  return b;
}

struct BlockCase {
  const char* name;
  uint16_t header;
  uint8_t codes;  // every byte: two equal or mixed nibbles
  int16_t first;  // first output sample
  int16_t last;   // 64th output sample
  int16_t lowest; // smallest sample of the block
};

class XimaBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(XimaBlocks, DecodeAsTheHeaderSays) {
  const BlockCase& c = GetParam();
  const auto steps = table();
  ASSERT_TRUE(steps);
  const Bytes b = block(c.header, c.codes);
  int16_t out[kXimaBlockSamples];
  ASSERT_EQ(xDecodeXimaBlock(*steps, b.data(), uint32_t(b.size()), out), kXimaBlockSamples);
  EXPECT_EQ(out[0], c.first);
  EXPECT_EQ(out[63], c.last);
  int16_t lowest = 32767;
  for (int16_t s : out) lowest = std::min(lowest, s);
  EXPECT_EQ(lowest, c.lowest);
}

INSTANTIATE_TEST_SUITE_P(
    Table, XimaBlocks,
    ::testing::Values(
        // Step index 0, code 0: 7 >> 3 = 0, the predictor stays.
        BlockCase{"zeroCodesStayPut", 0x0100, 0x00, 256, 256, 256},
        // Index 88 (0x58) and code 7: 32767 + 16383 + 8191 + 4095 added, clipped at 32767.
        BlockCase{"codeSevenAtTopClips", 0x0058, 0x77, 32767, 32767, 32767},
        // 0x8000 starts at -32768 with index 0; the first sum is clipped to -32767 at the lowest.
        BlockCase{"mostNegativeHeader", 0x8000, 0x88, -32767, -32767, -32767},
        // Index bits 0x7F (127) are held at 88: code 0 adds 32767 >> 3.
        BlockCase{"indexBeyondTableHeld", 0x007F, 0x00, 127 + 4095, 32767, 4222}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XimaSound, PackerEncodingDecodesCloseToTheInput) {
  std::vector<int16_t> pcm(64 * 40 + 10);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(12000 * std::sin(double(i) * 0.05) + 3000 * std::sin(double(i) * 0.31));
  const Bytes xima = soundpack::packXima(pcm);
  SoundInfo info;
  ASSERT_EQ(xParseSound(xima.data(), uint32_t(xima.size()), info), 41 * 64);
  EXPECT_EQ(info.format.formatTag, kSoundFormatXima);
  EXPECT_EQ(info.dataOffset, 8u);
  EXPECT_EQ(info.dataLength, 41u * 34);
  const auto steps = table();
  std::vector<int16_t> out;
  int16_t samples[kXimaBlockSamples];
  for (uint32_t at = 0; at < info.dataLength; at += kXimaBlockBytes) {
    const int n = xDecodeXimaBlock(*steps, xima.data() + info.dataOffset + at, kXimaBlockBytes, samples);
    out.insert(out.end(), samples, samples + n);
  }
  double error = 0;
  for (size_t i = 0; i < pcm.size(); ++i) error += std::abs(out[i] - pcm[i]);
  EXPECT_LT(error / double(pcm.size()), 150.0);
  EXPECT_NEAR(soundtest::rms(std::vector<int16_t>(out.begin(), out.begin() + long(pcm.size()))), soundtest::rms(pcm), 100.0);
}

TEST(XimaSound, BlockCountIsCutToTheBlocksPresent) {
  Bytes xima{'X', 'I', 'M', 'A', 0xFF, 0xFF, 0xFF, 0xFF};
  SoundInfo info;
  EXPECT_EQ(xParseSound(xima.data(), uint32_t(xima.size()), info), 0);  // no block at all
  xima.resize(8 + 34 * 3 + 20, 0);
  EXPECT_EQ(xParseSound(xima.data(), uint32_t(xima.size()), info), 3 * 64);
  EXPECT_EQ(info.dataLength, 3u * 34);
  // A short final piece decodes only the codes it holds.
  const auto steps = table();
  int16_t out[kXimaBlockSamples];
  EXPECT_EQ(xDecodeXimaBlock(*steps, xima.data(), 5, out), 6);
  EXPECT_EQ(xDecodeXimaBlock(*steps, xima.data(), 1, out), 0);
}

// The decoding rule sample by sample, with the published step and index
// tables (the movie player's copy, not the one under test):
// delta = step/8 + step (code bit 4) + step/2 (bit 2) + step/4 (bit 1),
// negated by bit 8; the sum clipped to -32767..32767 at every sample.
std::vector<int16_t> decodeByTheRule(const Bytes& b, size_t bytes) {
  int predictor = int16_t((b[0] << 8) | b[1]);
  int index = std::min((b[0] << 8 | b[1]) & 0x7F, 88);
  std::vector<int16_t> out;
  for (size_t i = 2; i < bytes; ++i) {
    for (int code : {b[i] & 15, b[i] >> 4}) {
      const int step = vimbo::kAdpcmStepTable[index];
      int delta = step >> 3;
      if (code & 4) delta += step;
      if (code & 2) delta += step >> 1;
      if (code & 1) delta += step >> 2;
      if (code & 8) delta = -delta;
      predictor = std::clamp(predictor + delta, -32767, 32767);
      index = std::clamp(index + vimbo::kAdpcmIndex4[code & 7], 0, 88);
      out.push_back(int16_t(predictor));
    }
  }
  return out;
}

// Random blocks of every kind: quiet ones whose step index sits at 0, loud
// ones that clip at either end, headers anywhere, and cut blocks.
TEST(XimaSound, EveryBlockDecodesAsTheRuleSampleBySample) {
  const auto steps = table();
  uint32_t seed = 2024;
  auto random = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (int trial = 0; trial < 4000; ++trial) {
    Bytes b(kXimaBlockBytes);
    for (auto& byte : b) byte = uint8_t(random());
    const int kind = trial % 4;
    for (size_t i = 2; i < b.size(); ++i) {
      if (kind == 0) b[i] &= 0x33;        // small codes: the index falls to 0 and stays
      else if (kind == 1) b[i] |= 0x44;   // big codes: the index climbs to 88, the sum clips
      else if (kind == 2) b[i] &= 0x77;   // only rising: clips at the top
    }
    const size_t bytes = trial % 16 == 15 ? 2 + random() % 32 : static_cast<size_t>(kXimaBlockBytes);
    int16_t out[kXimaBlockSamples];
    const int n = xDecodeXimaBlock(*steps, b.data(), uint32_t(bytes), out);
    const std::vector<int16_t> expected = decodeByTheRule(b, bytes);
    ASSERT_EQ(n, int(expected.size()));
    ASSERT_EQ(std::vector<int16_t>(out, out + n), expected) << "trial " << trial;
  }
}

}  // namespace
