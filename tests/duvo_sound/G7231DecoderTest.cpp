// G.723.1 decoding at 8000 Hz against ffmpeg's g723_1 decoder run as a
// program (postfilter off), on streams ffmpeg's encoder made at build time
// from espeak-ng voices and tones, with SID, untransmitted and damaged
// frames spliced in by the G7231Splice tool.
//
// The decoders agree sample for sample, except where ffmpeg's decoder
// departs from the recommendation; each such case below shows the cause:
// - A sound starts as after speech here, as after a silence descriptor in
//   ffmpeg: a stream starting in silence matches ffmpeg's decoding of the
//   same stream behind one silent speech frame.
// - From the third lost frame in a row ffmpeg excites its synthesis filter
//   with its own previous output instead of silence; here the output rings
//   down, and the two agree again once speech resumes.
// - Silence that starts without a SID gets, here, the gain quantised from
//   the last speech frame's energy and decoded again; ffmpeg takes the gain
//   code itself as the gain (and its quantiser picks other codes). Here such
//   silence equals ffmpeg's decoding of a SID carrying that code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "G7231Splice.h"
#include "SoundPeers.h"
#include "duvo/media/decoders/G7231ComfortNoise.h"
#include "duvo/media/decoders/G7231Decoder.h"
#include "duvo/media/decoders/G7231GainTables.h"

namespace {

using g7231splice::Frame;
using soundpack::Bytes;
using Frames = std::vector<Frame>;
using Samples = std::vector<int16_t>;

const int kFrame = kG7231FrameSamples;

Frames fixture(const std::string& name) {
  Bytes stream;
  soundpack::readFile(std::string(ZEV_SOUND_FIXTURES) + "/" + name, stream);
  return g7231splice::framesOf(stream);
}

Samples decodeOurs(const Frames& frames, G7231State* end = nullptr) {
  G7231State state;
  G7231Decoder::reset(state);
  Samples out;
  int16_t pcm[kFrame];
  for (const Frame& f : frames) {
    G7231Decoder::decodeFrame(state, f.data(), uint32_t(f.size()), pcm);
    out.insert(out.end(), pcm, pcm + kFrame);
  }
  if (end) *end = state;
  return out;
}

// ffmpeg's decoding, as `ffmpeg -postfilter 0 -f g723_1 -i X -f s16le -` gives it.
Samples decodeFfmpeg(const Frames& frames, const std::string& name) {
  const std::string stream = name + ".g723", raw = name + ".raw";
  if (!soundpack::writeFile(soundtest::pathOf(stream), g7231splice::join(frames))) return {};
  if (!soundtest::run("ffmpeg -v error -y -postfilter 0 -f g723_1 -i " + stream + " -f s16le -c:a pcm_s16le " + raw))
    return {};
  const Bytes bytes = soundtest::readBytes(raw);
  Samples out(bytes.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) out[i] = int16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return out;
}

// ffmpeg's decoding of the frames behind one silent speech frame, which
// puts it in the state a sound starts from here.
Samples decodeFfmpegAsNewSound(const Frames& frames, const std::string& name) {
  Frames behind{g7231splice::silentSpeech()};
  behind.insert(behind.end(), frames.begin(), frames.end());
  Samples out = decodeFfmpeg(behind, name);
  EXPECT_GE(out.size(), size_t(kFrame));
  for (size_t i = 0; i < kFrame && i < out.size(); ++i) EXPECT_EQ(out[i], 0) << "silent speech frame, sample " << i;
  out.erase(out.begin(), out.begin() + std::min(out.size(), size_t(kFrame)));
  return out;
}

// The first sample (at or after `from`) where the two differ, or -1.
long firstDifference(const Samples& a, const Samples& b, size_t from = 0, size_t to = SIZE_MAX) {
  for (size_t i = from; i < a.size() && i < b.size() && i < to; ++i)
    if (a[i] != b[i]) return long(i);
  return -1;
}

double frameRms(const Samples& s, size_t frame, size_t frames = 1) {
  double sum = 0;
  for (size_t i = frame * kFrame; i < (frame + frames) * kFrame; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / double(frames * kFrame));
}

const char* const kFixtures[] = {"voice-en.g723", "voice-de.g723", "tones.g723", "buzz.g723", "quiet.g723"};

class G7231AgainstFfmpeg : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    speech_ = fixture(GetParam());
    ASSERT_GT(speech_.size(), 30u) << "fixture " << GetParam() << " missing: espeak-ng and ffmpeg make it at build time";
    name_ = std::string(GetParam()).substr(0, std::string(GetParam()).find('.'));
  }
  Frames speech_;
  std::string name_;
};

TEST_P(G7231AgainstFfmpeg, SpeechAsTheEncoderWroteIt) {
  const Samples ours = decodeOurs(speech_);
  const Samples theirs = decodeFfmpeg(speech_, name_);
  ASSERT_EQ(theirs.size(), ours.size());
  EXPECT_EQ(firstDifference(ours, theirs), -1);
}

// SIDs, untransmitted frames, damaged pitch lags and gain codes spliced in
// at random; several seeds per fixture.
TEST_P(G7231AgainstFfmpeg, SplicedSilenceAndDamagedFrames) {
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    const Frames spliced = g7231splice::spliceAtRandom(speech_, seed);
    const Samples ours = decodeOurs(spliced);
    const Samples theirs = decodeFfmpeg(spliced, name_ + "-spliced");
    ASSERT_EQ(theirs.size(), ours.size()) << "seed " << seed;
    EXPECT_EQ(firstDifference(ours, theirs), -1) << "seed " << seed;
  }
}

// A SID's comfort noise after speech, lower after a SID of a lower gain,
// and speech again.
TEST_P(G7231AgainstFfmpeg, ComfortNoiseFollowsTheDescriptors) {
  Frames stream(speech_.begin(), speech_.begin() + 20);
  stream.push_back(g7231splice::silenceDescriptor(0x408020, 40));
  for (int i = 0; i < 12; ++i) stream.push_back(g7231splice::untransmitted());
  stream.push_back(g7231splice::silenceDescriptor(0x408020, 12));
  for (int i = 0; i < 24; ++i) stream.push_back(g7231splice::untransmitted());
  stream.insert(stream.end(), speech_.begin() + 20, speech_.end());
  const Samples ours = decodeOurs(stream);
  const Samples theirs = decodeFfmpeg(stream, name_ + "-cng");
  ASSERT_EQ(theirs.size(), ours.size());
  EXPECT_EQ(firstDifference(ours, theirs), -1);
  // Noise at the first descriptor's level (gain 5120) that settles on the
  // second's (768): the same LSPs, so the level follows the gain.
  EXPECT_GT(frameRms(ours, 24, 8), 50.0);
  EXPECT_LT(frameRms(ours, 50, 8), frameRms(ours, 24, 8) / 2);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, G7231AgainstFfmpeg, ::testing::ValuesIn(kFixtures), [](const auto& info) {
  std::string name = info.param;
  return name.substr(0, name.find('.')) == "voice-en" ? std::string("voiceEn")
         : name.substr(0, name.find('.')) == "voice-de" ? std::string("voiceDe")
                                                       : name.substr(0, name.find('.'));
});

// Damaged frames after speech, one kind at a time: concealed alike.
struct DamageCase {
  const char* name;
  Frame (*damage)(const Frame&);
  int count;  // lost frames in a row (at most two here; see below for more)
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class G7231Damage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(G7231Damage, IsConcealedAsFfmpegConcealsIt) {
  const DamageCase& c = GetParam();
  Frames stream = fixture("voice-en.g723");
  ASSERT_GT(stream.size(), 60u);
  for (int at : {25, 45})
    for (int i = 0; i < c.count; ++i) stream[size_t(at + i)] = c.damage(stream[size_t(at + i)]);
  const Samples ours = decodeOurs(stream);
  const Samples theirs = decodeFfmpeg(stream, std::string("damage-") + c.name);
  ASSERT_EQ(theirs.size(), ours.size());
  EXPECT_EQ(firstDifference(ours, theirs), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, G7231Damage,
    ::testing::Values(
        DamageCase{"firstLag", [](const Frame& f) { return g7231splice::withForbiddenLag(f, 0, 124); }, 1},
        DamageCase{"secondLag", [](const Frame& f) { return g7231splice::withForbiddenLag(f, 1, 127); }, 1},
        DamageCase{"gainSubframe0", [](const Frame& f) { return g7231splice::withGainBeyondTable(f, 0, 7); }, 1},
        DamageCase{"gainSubframe3", [](const Frame& f) { return g7231splice::withGainBeyondTable(f, 3, 0); }, 1},
        DamageCase{"twoLags", [](const Frame& f) { return g7231splice::withForbiddenLag(f, 0, 125); }, 2},
        DamageCase{"twoGains", [](const Frame& f) { return g7231splice::withGainBeyondTable(f, 2, 2); }, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A sound that starts in silence: here as after speech of no energy (so a
// first SID's gain applies at once), in ffmpeg as after a SID (it fades the
// noise in from an eighth of it). Behind one silent speech frame ffmpeg
// starts as this decoder does. A sound starting with untransmitted frames
// is silent until its first SID in both, and matches ffmpeg as it stands.
TEST(G7231NewSound, StartingInSilenceMatchesFfmpeg) {
  const Frames speech = fixture("voice-de.g723");
  ASSERT_GT(speech.size(), 40u);
  struct Start {
    Frames frames;
    bool behindSilentSpeech;
  };
  const std::vector<Start> starts = {
      {{g7231splice::silenceDescriptor(0x408020, 36)}, true},
      {{g7231splice::silenceDescriptor(0x010203, 20), g7231splice::untransmitted(),
        g7231splice::silenceDescriptor(0xABCDEF, 50)},
       true},
      {{g7231splice::untransmitted(), g7231splice::untransmitted(), g7231splice::silenceDescriptor(0xABCDEF, 50)},
       false},
  };
  int n = 0;
  for (const Start& start : starts) {
    Frames stream = start.frames;
    for (int i = 0; i < 6; ++i) stream.push_back(g7231splice::untransmitted());
    stream.insert(stream.end(), speech.begin(), speech.begin() + 40);
    const std::string name = "start-" + std::to_string(n++);
    const Samples ours = decodeOurs(stream);
    const Samples theirs = start.behindSilentSpeech ? decodeFfmpegAsNewSound(stream, name) : decodeFfmpeg(stream, name);
    ASSERT_EQ(theirs.size(), ours.size());
    EXPECT_EQ(firstDifference(ours, theirs), -1) << name;
  }
  // The first SID's noise is at its level from the first frame on.
  const Samples noise = decodeOurs({g7231splice::silenceDescriptor(0x408020, 36), g7231splice::untransmitted()});
  EXPECT_GT(frameRms(noise, 0), 0.5 * frameRms(noise, 1));
}

// Three and more lost frames in a row: the third and later are silence
// driven through the synthesis filter, which rings down. ffmpeg instead
// feeds its previous output back in; both clear the past excitation, so
// they agree again within a frame of speech resuming.
TEST(G7231ManyLost, MuteFromTheThirdAndAgreeWhenSpeechResumes) {
  Frames stream = fixture("voice-en.g723");
  ASSERT_GT(stream.size(), 80u);
  const size_t first = 27, lost = 5;  // loud speech from frame 26 on
  for (size_t i = first; i < first + lost; ++i) stream[i] = g7231splice::withForbiddenLag(stream[i], 0, 126);
  const Samples ours = decodeOurs(stream);
  const Samples theirs = decodeFfmpeg(stream, "many-lost");
  ASSERT_EQ(theirs.size(), ours.size());
  EXPECT_EQ(firstDifference(ours, theirs, 0, (first + 2) * kFrame), -1);
  EXPECT_EQ(firstDifference(ours, theirs, (first + lost + 1) * kFrame), -1);
  // Ringing down: no muted frame louder than the one before, the last near silence.
  for (size_t f = first + 3; f < first + lost; ++f) EXPECT_LE(frameRms(ours, f), frameRms(ours, f - 1)) << f;
  EXPECT_LT(frameRms(ours, first + lost - 1), 0.05 * frameRms(ours, first - 1));
}

// Silence after speech without a SID: the comfort noise of a SID carrying
// the gain code quantised from the last speech frame. The speech here has
// LSP indices 0, so the LSPs stay at their long-term mean and a SID of LSP
// indices 0 changes nothing but the gain.
TEST(G7231SilenceWithoutDescriptor, IsTheNoiseOfTheEstimatedGainsDescriptor) {
  for (const char* name : {"voice-en.g723", "tones.g723", "quiet.g723"}) {
    Frames speech = fixture(name);
    ASSERT_GE(speech.size(), 44u);
    for (Frame& f : speech) f = g7231splice::withLspIndex(f, 0);
    for (size_t end : {size_t(12), size_t(25), size_t(36)}) {
      const Frames before(speech.begin(), speech.begin() + long(end));
      G7231State state;
      decodeOurs(before, &state);
      int code = -1;
      const int16_t gain = g7231::estimatedSidGain(state.speechEnergy, state.speechEnergyShift);
      for (int k = 0; k < 64; ++k)
        if (g7231::sidGainOfCode(k) == gain) code = k;
      ASSERT_GE(code, 0);

      Frames ours = before, theirs = before;
      for (int i = 0; i < 8; ++i) ours.push_back(g7231splice::untransmitted());
      theirs.push_back(g7231splice::silenceDescriptor(0, code));
      for (int i = 0; i < 7; ++i) theirs.push_back(g7231splice::untransmitted());
      ours.insert(ours.end(), speech.begin() + long(end), speech.begin() + long(end) + 8);
      theirs.insert(theirs.end(), speech.begin() + long(end), speech.begin() + long(end) + 8);
      const Samples a = decodeOurs(ours);
      const Samples b = decodeFfmpeg(theirs, "estimate");
      ASSERT_EQ(b.size(), a.size());
      EXPECT_EQ(firstDifference(a, b), -1) << name << " after frame " << end << ", code " << code;
    }
  }
}

// The gain quantiser against a search of all 64 levels: the level whose
// energy 2 (g/32)^2 is nearest the energy per sample (either of two equally
// near), 63 from the top segment's start on.
TEST(G7231SilenceWithoutDescriptor, EstimatedGainIsTheNearestLevel) {
  for (int16_t shift : {-3, -1, 0, 2, 5, 11})
    for (int energy = 0; energy < 32768; energy += (energy < 64 ? 1 : 97)) {
      const int amount = 16 - 2 * shift;
      int64_t scaled = amount >= 0 ? int64_t(energy) << amount : int64_t(energy) >> -amount;
      if (scaled > INT32_MAX) scaled = INT32_MAX;
      const int64_t x = (scaled * 273) >> 15;  // per sample: 273 is 1/120 in Q15
      std::vector<int> best;
      int64_t bestDistance = INT64_MAX;
      for (int code = 0; code < 64; ++code) {
        const int64_t g = g7231::sidGainOfCode(code) / 32;
        const int64_t distance = std::llabs(2 * g * g - x);
        if (distance < bestDistance) best.clear();
        if (distance <= bestDistance) {
          bestDistance = distance;
          best.push_back(code);
        }
      }
      if (x >= 231233) best = {63};
      const int16_t gain = g7231::estimatedSidGain(int16_t(energy), shift);
      bool found = false;
      for (int code : best) found = found || gain == g7231::sidGainOfCode(code);
      EXPECT_TRUE(found) << "energy " << energy << " at shift " << shift << " gave " << gain;
    }
}

// The pitch prediction sums its five products in 32 bits: exact only while
// no gain row's taps add up, in magnitude, to 65536 (times 32768 at most).
TEST(G7231Tables, EveryRowsPitchTapsSumBelowTwoToThe31) {
  struct Table { const int16_t* rows; int count; };
  for (const Table& t : {Table{g7231::kAdaptiveGain85, 85}, Table{g7231::kAdaptiveGain170, 170}}) {
    for (int row = 0; row < t.count; ++row) {
      int64_t magnitude = 0;
      for (int j = 0; j < g7231::kPitchTaps; ++j) magnitude += std::abs(t.rows[row * g7231::kAdaptiveGainRow + j]);
      EXPECT_LT(magnitude * 32768, int64_t{1} << 31) << "row " << row << " of " << t.count;
    }
  }
}

}  // namespace
