// "XIMA" blocks: the header as predictor and step index at once, clipping of
// the running sum only, and the packer's encoding read back.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SoundPeers.h"
#include "duvo/media/decoders/SoundFormat.h"
#include "duvo/media/decoders/XimaSound.h"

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

}  // namespace
