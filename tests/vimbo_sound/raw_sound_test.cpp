// DefineSound's raw codecs: codec 0 (the machine's order) and codec 3
// (little-endian) are their sample data as they stand; neither has a latency
// seek before the data, which only MP3 sounds carry. A codec the player does
// not know defines no sound.
#include <gtest/gtest.h>

#include <vector>

#include "sound_fixtures.h"

namespace vimbo::test {
namespace {

TEST(RawSound, RawCodecsDecodeTheirDataWithNoLatencySeek) {
  std::vector<int16_t> samples(600);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 37 - 9000);
  Bytes data;
  for (int16_t s : samples) {
    data.push_back(static_cast<uint8_t>(s));
    data.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
  }
  struct Case {
    uint8_t format;  // codec in the high four bits; 22050 Hz, 16-bit, mono
    bool defined;
  };
  for (Case c : {Case{0x0A, true}, Case{0x3A, true}, Case{0x4A, false}, Case{0xFA, false}}) {
    std::vector<int16_t> got = DecodeDefinedSound(MovieWithSound(c.format, 600, data), 600);
    if (c.defined) EXPECT_EQ(got, samples) << std::hex << int{c.format};
    else EXPECT_TRUE(got.empty()) << std::hex << int{c.format};
  }
}

}  // namespace
}  // namespace vimbo::test
