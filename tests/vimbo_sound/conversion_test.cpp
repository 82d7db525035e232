// Format conversion and envelopes on one mix, against values worked out by
// hand from the description of each step.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vimbo/sound/sound_conversion.h"

namespace vimbo::test {
namespace {

std::vector<int16_t> Run16(std::vector<int16_t> in, uint8_t from, uint8_t to, std::vector<int16_t> previous = {0, 0}) {
  std::vector<int16_t> data(4096, 0);
  std::copy(in.begin(), in.end(), data.begin());
  ConvertSoundFormat(reinterpret_cast<uint8_t*>(data.data()), from, to,
                     reinterpret_cast<const uint8_t*>(previous.data()));
  return data;
}

TEST(ConvertSoundFormat, StepsAsDescribed) {
  // 44100 16-bit stereo (0x0F) to 22050 16-bit mono (0x0A): pairs of frames
  // averaged per channel (truncating), then left and right averaged.
  std::vector<int16_t> in(2048 * 2);
  for (int i = 0; i < 2048; ++i) {
    in[2 * i] = static_cast<int16_t>(i * 3);
    in[2 * i + 1] = static_cast<int16_t>(-i);
  }
  std::vector<int16_t> out = Run16(in, 0x0F, 0x0A);
  for (int k = 0; k < 1024; ++k) {
    int left = (6 * k + 6 * k + 3) / 2, right = (-2 * k - 2 * k - 1) / 2;
    ASSERT_EQ(out[k], (left + right) / 2) << k;
  }
  // 44100 16-bit mono to 22050: every second sample, not averaged.
  std::vector<int16_t> mono(2048);
  for (int i = 0; i < 2048; ++i) mono[i] = static_cast<int16_t>(i);
  out = Run16(mono, 0x0E, 0x0A);
  for (int k = 0; k < 1024; ++k) ASSERT_EQ(out[k], 2 * k);
  // 11025 mono to 22050 stereo: doubled with the previous frame before the
  // first, then spread to both channels.
  out = Run16({100, 200, 300}, 0x06, 0x0B, {-100, 0});
  EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 12),
            (std::vector<int16_t>{0, 0, 100, 100, 150, 150, 200, 200, 250, 250, 300, 300}));
  // 16 to 8 bits: high byte + 128.
  out = Run16({-32768, -1, 0, 32767}, 0x0A, 0x08);
  const auto* bytes = reinterpret_cast<const uint8_t*>(out.data());
  EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{0, 127, 128, 255}));
  // The same format: untouched.
  out = Run16({5, 6, 7}, 0x0B, 0x0B);
  EXPECT_EQ(out[2], 7);
}

TEST(ApplyEnvelope, LevelsChangeSlopeAtAPointInsideTheMix) {
  // 44100 Hz mono 16-bit, full-scale samples: the output is the level (>> 15).
  std::vector<int16_t> data(2048, 32767);
  // Up from 0 to full over frames 0..1024, then down to half by frame 2048.
  const SoundEnvelopePoint points[3] = {{0, 0, 0}, {1024, 32768, 32768}, {2048, 16384, 16384}};
  ApplyEnvelope(0x0E, reinterpret_cast<uint8_t*>(data.data()), 0, points, 3);
  auto expected = [](int i) {
    int level = i < 1024 ? 32768 * i / 1024 : 32768 + (16384 - 32768) * (i - 1024) / 1024;
    return (32767 * level) >> 15;
  };
  for (int i : {0, 1, 512, 1023, 1024, 1500, 2047}) EXPECT_EQ(data[i], expected(i)) << i;
  // Rising slope before the point, falling after it.
  EXPECT_LT(data[1000], data[1020]);
  EXPECT_GT(data[1030], data[1050]);
}

TEST(ApplyEnvelope, OutsideThePointsTheNearestLevelsHold) {
  std::vector<int16_t> data(2048 * 2, 20000);  // 44100 Hz stereo
  const SoundEnvelopePoint points[1] = {{100000, 0, 32768}};
  ApplyEnvelope(0x0F, reinterpret_cast<uint8_t*>(data.data()), 4096, points, 1);
  EXPECT_EQ(data[0], 0);
  EXPECT_EQ(data[1], 20000);
  // Past the last point, at 22050 Hz mono 8-bit: the average of the levels.
  std::vector<uint8_t> bytes(1024, 228);
  const SoundEnvelopePoint last[1] = {{0, 32768, 0}};
  ApplyEnvelope(0x08, bytes.data(), 2048, last, 1);
  EXPECT_EQ(bytes[5], 128 + ((100 * 16384) >> 15));
}

TEST(SumSources, ClipsEightBitAroundTheMiddle) {
  uint8_t a[2] = {250, 10}, b[2] = {250, 10}, out[2];
  uint8_t* sources[2] = {a, b};
  SumSources(0x08, out, sources, 2, 2);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[1], 0);
  SumSources(0x08, out, sources, 0, 2);
  EXPECT_EQ(out[0], 128);
}

}  // namespace
}  // namespace vimbo::test
