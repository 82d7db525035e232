/*
 * Synthesises tunes and effects as 16-bit samples and turns them, and spoken lines, into packed
 * sound resources. Music and voices pass through the work folder: a WAV is written, ffmpeg encodes
 * it, and the result is read back and packed. Effects stay in memory from the first sample to the
 * packed bytes. File names come from the sort of sound and its id, so builders may run at once
 * only while no two sounds of a sort share an id.
 */
#include "SoundArt.h"

#include <algorithm>
#include <cmath>

#include "RunProgram.h"
#include "tools/soundpack/SoundPacker.h"

namespace gamedata {
namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// MIDI note 69 is the A at 440 Hz and 12 notes double the pitch, so 57 gives 220.
double frequencyOf(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A value past full scale is held at the limit instead of wrapping: 1.5 gives 32000.
int16_t clampSample(double v) { return static_cast<int16_t>(std::clamp(v, -1.0, 1.0) * 32000.0); }

// -nostdin keeps ffmpeg off the terminal, and -y replaces a file of an earlier run without asking.
std::vector<std::string> quietFfmpeg(const SoundTools& tools) {
  return {tools.ffmpeg, "-nostdin", "-loglevel", "error", "-y"};
}

}  // namespace

std::vector<int16_t> SynthesiseMusic(const Music& music) {
  const size_t total = static_cast<size_t>(music.seconds * kRate);
  std::vector<int16_t> pcm(total, 0);
  // Without notes or a positive tempo the result is silence of the full length; the note lookup
  // below would otherwise divide by zero.
  if (music.notes.empty() || music.tempo <= 0) return pcm;
  // At tempo 120 a note lasts 60 / 120 x 22050 = 11025 samples.
  const size_t noteLength = static_cast<size_t>(60.0 / music.tempo * kRate);
  for (size_t i = 0; i < total; ++i) {
    const size_t n = i / noteLength;
    const size_t at = i % noteLength;
    const double f = frequencyOf(music.notes[n % music.notes.size()]);
    // The bass holds the first note of each group of four, an octave down: steps 4 to 7 all take
    // step 4, wrapped to the tune's length.
    const double bass = frequencyOf(music.notes[(n / 4 * 4) % music.notes.size()] - 12);
    const double t = double(i) / kRate;
    // A plucked note: quick attack, exponential fall.
    const double envelope = std::min(1.0, at / 220.0) * std::exp(-3.0 * at / double(noteLength));
    const double v = 0.45 * envelope * (std::sin(2 * kPi * f * t) + 0.3 * std::sin(4 * kPi * f * t)) +
                     0.2 * std::sin(2 * kPi * bass * t);
    pcm[i] = clampSample(v);
  }
  return pcm;
}

std::vector<int16_t> SynthesiseEffect(const Effect& e) {
  const size_t total = static_cast<size_t>(e.ms) * kRate / 1000;
  std::vector<int16_t> pcm(total, 0);
  // Seeding from the id gives an effect the same noise in every run.
  uint32_t noise = 0x12345u + static_cast<uint32_t>(e.id);
  double phase = 0;
  for (size_t i = 0; i < total; ++i) {
    const double x = total > 1 ? double(i) / double(total - 1) : 0.0;
    const double f = e.kind == "chirp" ? e.hz + (e.hz2 - e.hz) * x : e.hz;
    // The phase is summed step by step so that a chirp, whose f changes with each sample, glides
    // without jumps.
    phase += 2 * kPi * f / kRate;
    double v = 0;
    if (e.kind == "noise") {
      noise = noise * 1664525u + 1013904223u;
      v = (double(noise >> 16) / 32768.0 - 1.0) * (1.0 - x);
    } else if (e.kind == "ding") {
      v = (std::sin(phase) + 0.5 * std::sin(2.01 * phase)) * std::exp(-5.0 * x);
    } else {
      // Full level until the last eighth of the sound, then a straight fall to zero.
      v = std::sin(phase) * std::min(1.0, (1.0 - x) * 8.0);
    }
    pcm[i] = clampSample(0.6 * v * std::min(1.0, i / 64.0));
  }
  return pcm;
}

bool BuildMusic(const SoundTools& tools, const Music& music, std::vector<uint8_t>* out, std::string* error) {
  const std::string stem = tools.work + "/music-" + std::to_string(music.id);
  if (!soundpack::writeFile(stem + ".wav", soundpack::makeWave(SynthesiseMusic(music)))) {
    *error = "cannot write " + stem + ".wav";
    return false;
  }
  std::vector<std::string> args = quietFfmpeg(tools);
  for (const char* a : {"-i"}) args.push_back(a);
  args.push_back(stem + ".wav");
  for (const char* a : {"-ar", "22050", "-ac", "1", "-c:a", "mp2", "-b:a", "64k", "-bitexact", "-map_metadata", "-1",
                        "-f", "mp2"})
    args.push_back(a);
  args.push_back(stem + ".mp2");
  if (!RunProgram(args, error)) return false;
  soundpack::Bytes mp2;
  if (!soundpack::readFile(stem + ".mp2", mp2)) {
    *error = "cannot read " + stem + ".mp2";
    return false;
  }
  std::string why;
  if (!soundpack::packXmp(mp2, -1, *out, &why)) {
    *error = "music " + std::to_string(music.id) + ": " + why;
    return false;
  }
  return true;
}

bool BuildVoice(const SoundTools& tools, const Voice& voice, std::vector<uint8_t>* out, std::string* error) {
  const std::string stem = tools.work + "/voice-" + std::to_string(voice.id);
  if (!RunProgram({tools.espeak, "-v", "en-us", "-s", "165", "-w", stem + ".wav", voice.text}, error)) return false;
  std::vector<std::string> args = quietFfmpeg(tools);
  args.push_back("-i");
  args.push_back(stem + ".wav");
  if (voice.gainDb != 0) {
    args.push_back("-af");
    args.push_back("volume=" + std::to_string(voice.gainDb) + "dB");
  }
  // G.723.1 is a codec for 8000 Hz mono speech, so the WAV is resampled here.
  for (const char* a : {"-ar", "8000", "-ac", "1", "-c:a", "g723_1", "-b:a", "6300", "-bitexact", "-f", "g723_1"})
    args.push_back(a);
  args.push_back(stem + ".g723");
  if (!RunProgram(args, error)) return false;
  soundpack::Bytes g723;
  if (!soundpack::readFile(stem + ".g723", g723)) {
    *error = "cannot read " + stem + ".g723";
    return false;
  }
  std::string why;
  if (!soundpack::packTs(g723, -1, *out, &why)) {
    *error = "voice " + std::to_string(voice.id) + ": " + why;
    return false;
  }
  return true;
}

std::vector<uint8_t> BuildEffect(const Effect& effect) { return soundpack::packXima(SynthesiseEffect(effect)); }

}  // namespace gamedata
