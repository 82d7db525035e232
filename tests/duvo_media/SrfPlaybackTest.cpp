// A resource file's 'Mn01' sounds played through the mixer onto the null
// device: the captured output against the tone ffmpeg made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "duvo/core/xError.h"
#include "duvo/io/xFile.h"
#include "duvo/media/FourCharTag.h"
#include "duvo/media/SrfFileTable.h"
#include "duvo/media/SrfManager.h"
#include "duvo/media/VersionNumber.h"
#include "duvo/media/xMixer.h"
#include "duvo/media/xMixerView.h"
#include "duvo/media/xResource.h"
#include "plat/waveout.h"

#ifdef ZEV_MEDIA_FIXTURES

namespace {

// Loads sounds 1 to 4 from sounds.srf, plays them through the mixer onto a null device stepped by
// hand, and checks the captured 16-bit samples. playResource holds the shared path from load to
// capture, and the fixture keeps the file open in slot 0 and the reference tone in memory. How
// strict a check is depends on the encoding: an exact match, a signal-to-noise ratio, a largest
// difference, or just length and loudness.
constexpr uint32_t kMn01 = MakeFourCharTag('M', 'n', '0', '1');

std::vector<int16_t> waveSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The tone's data chunk follows its 16-byte format chunk.
  std::vector<int16_t> out;
  // 44 is 12 bytes of RIFF header, 8 + 16 for the format chunk and 8 for the data chunk's header.
  // Samples are little-endian, so bytes 34 12 give 0x1234, and an odd last byte is ignored.
  for (size_t i = 44; i + 1 < bytes.size(); i += 2) out.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
  return out;
}

// Returns everything the device played, which may run past the sound's end. The mixer reads
// straight from the loaded block, so the block is freed only after the power-down.
std::vector<int16_t> playResource(SrfFileTable& table, int32_t id) {
  void* block = nullptr;
  EXPECT_EQ(xGuard([&] { block = table.LoadResource(kMn01, id, 0); }), 0);
  plat::stepNullAudioByHand();
  plat::setNullAudioDevices({plat::defaultNullAudioDevice()});
  EXPECT_EQ(xMixerPowerup(-1, kMixerFormatMono16, 0), 0);
  xMixerRestart();
  // Drops anything captured during start-up, so that sample 0 of the result is the start of the
  // sound.
  plat::clearNullAudioPlayed();
  JSound sound;
  sound.data = static_cast<const uint8_t*>(block);
  sound.dataSize = xResourceSize(block);
  sound.playsRemaining = 1;
  xMixerSetChannelVolume(512, 0);  // full scale: the mix is the sound itself
  EXPECT_EQ(xMixerQueueSound(0, &sound), 0);
  // At most 40 steps of 50 are taken, so a sound that never finishes fails the check below instead
  // of hanging the test.
  for (int step = 0; step < 40 && sound.done == 0; ++step) {
    xMixerIdle(250);
    plat::advanceNullAudio(50);
  }
  EXPECT_EQ(sound.done, 1);
  xMixerPowerdown();
  xFreeResource(block);
  std::vector<uint8_t> played = plat::nullAudioPlayed();
  std::vector<int16_t> out;
  for (size_t i = 0; i + 1 < played.size(); i += 2) out.push_back(static_cast<int16_t>(played[i] | (played[i + 1] << 8)));
  return out;
}

class SrfPlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    xFileStartup(4);
    ASSERT_EQ(xGuard([&] { table_.Open(0, xFileSpec(srf_.c_str()), 0); }), 0);
    tone_ = waveSamples(std::string(ZEV_MEDIA_FIXTURES) + "/tone.wav");
    // A missing tone.wav gives an empty vector; stopping here keeps the tests from passing against
    // nothing.
    ASSERT_EQ(tone_.size(), 11025u);
  }
  // The table closes its file before the file layer shuts down.
  void TearDown() override {
    table_.CloseAll();
    xFileCleanup();
  }
  std::string srf_ = std::string(ZEV_MEDIA_FIXTURES) + "/sounds.srf";
  SrfFileTable table_;
  std::vector<int16_t> tone_;
};

TEST_F(SrfPlayback, PcmSoundPlaysExactly) {
  std::vector<int16_t> played = playResource(table_, 1);
  ASSERT_GE(played.size(), tone_.size());
  std::vector<int16_t> head(played.begin(), played.begin() + static_cast<long>(tone_.size()));
  if (head != tone_) {
    (void)plat::saveNullAudioCapture(std::string(ZEV_MEDIA_FIXTURES) + "/tone-FAILED.wav");
  }
  EXPECT_EQ(head, tone_);
  // Whatever the device played after the tone must be silence.
  for (size_t i = tone_.size(); i < played.size(); ++i) ASSERT_EQ(played[i], 0) << i;
}

TEST_F(SrfPlayback, XimaSoundFollowsTheTone) {
  std::vector<int16_t> played = playResource(table_, 2);
  // The decoded sound may be up to 64 samples short. The loop stops at the same margin, after
  // 10961 of 11025 samples, so it cannot read past the end of played.
  ASSERT_GE(played.size(), tone_.size() - 64);
  double signal = 0, noise = 0;
  for (size_t i = 0; i + 64 < tone_.size(); ++i) {
    signal += double(tone_[i]) * tone_[i];
    noise += double(played[i] - tone_[i]) * (played[i] - tone_[i]);
  }
  // 20 dB means the signal has 100 times the power of the error. The added 1 avoids dividing by
  // zero on a perfect match.
  EXPECT_GT(10 * std::log10(signal / (noise + 1)), 20.0);  // 4-bit ADPCM keeps a clean tone
}

TEST_F(SrfPlayback, XmpSoundMatchesThePeersDecoding) {
  std::ifstream in(std::string(ZEV_MEDIA_FIXTURES) + "/tone-mp2.raw", std::ios::binary);
  std::vector<uint8_t> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> peer;
  for (size_t i = 0; i + 1 < raw.size(); i += 2) peer.push_back(static_cast<int16_t>(raw[i] | (raw[i + 1] << 8)));
  std::vector<int16_t> played = playResource(table_, 3);
  // Must be fatal, as the loop below indexes played by the peer's length.
  ASSERT_GE(played.size(), peer.size());
  int worst = 0;
  for (size_t i = 0; i < peer.size(); ++i) worst = std::max(worst, std::abs(played[i] - peer[i]));
  EXPECT_LE(worst, 2);
}

TEST_F(SrfPlayback, TsSoundPlaysToItsLength) {
  void* block = nullptr;
  ASSERT_EQ(xGuard([&] { block = table_.LoadResource(kMn01, 4, 0); }), 0);
  int32_t length = xMixerSoundLength(block, xResourceSize(block));
  xFreeResource(block);
  // Accepts 10325 to 11725 samples, so the encoded length need not equal the tone's.
  EXPECT_NEAR(length, 11025, 700);
  std::vector<int16_t> played = playResource(table_, 4);
  ASSERT_GE(played.size(), static_cast<size_t>(length));
  double energy = 0;
  for (int32_t i = 0; i < length; ++i) energy += double(played[i]) * played[i];
  // Mean square against 100 squared: the root mean square level must be above 100, which silence
  // or near silence would miss.
  EXPECT_GT(energy / length, 100.0 * 100.0);  // the tone is heard
  for (size_t i = static_cast<size_t>(length); i < played.size(); ++i) ASSERT_EQ(played[i], 0) << i;
}

TEST_F(SrfPlayback, LoadingKeepsTheMixerFed) {
  plat::stepNullAudioByHand();
  plat::setNullAudioDevices({plat::defaultNullAudioDevice()});
  ASSERT_EQ(xMixerPowerup(-1, kMixerFormatMono16, 0), 0);
  xMixerRestart();
  xMixerFill(250);
  // Pins the starting point. The test makes no mixer call of its own between here and the last
  // check, so a higher index must come from the load.
  ASSERT_EQ(xMixerWriteIndex(), 7);
  plat::advanceNullAudio(200);  // the device played four buffers meanwhile
  void* block = nullptr;
  ASSERT_EQ(xGuard([&] { block = table_.LoadResource(kMn01, 1, 0); }), 0);
  xFreeResource(block);
  EXPECT_GT(xMixerWriteIndex(), 7);  // refilled from inside the load
  xMixerPowerdown();
}

TEST_F(SrfPlayback, VersionStampOfTheFixture) {
  VersionNumber v;
  EXPECT_TRUE(GetSrfVersion(srf_.c_str(), v));
  EXPECT_STREQ(v.Format(), "1.0.0.1");
}

}  // namespace

#endif
