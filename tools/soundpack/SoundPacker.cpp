/*
 * Packs sound into three tagged formats and reads and writes plain WAVE data and files. packXmp
 * strips the headers from MPEG frames, packTs lays speech frames out in a stream with a sample
 * count, and packXima encodes 16-bit samples as 4-bit ADPCM. The functions share no state. Counts
 * in the packed headers are big-endian, while WAVE fields are little-endian. packXmp and packTs
 * touch their output only once the input is accepted, so a failure leaves it as it was.
 */
#include "tools/soundpack/SoundPacker.h"

#include <cstdio>
#include <cstring>

namespace soundpack {
namespace {

void putBe32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}
void putLe32(Bytes& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(v >> shift));
}
void putLe16(Bytes& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
// The top byte is made unsigned first, as shifting it by 24 could otherwise reach the sign bit of
// an int.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// MPEG-2 Layer II bit rates in kbit/s.
const int kRates[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};

}  // namespace

// Works in two passes: the first checks each frame header and notes where its payload lies, the
// second copies the payloads. A negative sample count means all the frames hold.
bool packXmp(const Bytes& mp2, int64_t samples, Bytes& out, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  std::vector<std::pair<size_t, size_t>> frames;  // payload offset and size
  int rateIndex = -1;
  size_t at = 0;
  while (at + 4 <= mp2.size()) {
    const uint8_t* h = &mp2[at];
    if (h[0] != 0xFF || (h[1] & 0xF0) != 0xF0) return fail("lost frame sync");
    // These bits hold the MPEG version and the layer; the lowest bit, tested next, is clear when a
    // CRC follows the header.
    if ((h[1] & 0x0E) != 0x04) return fail("not MPEG-2 Layer II");
    if ((h[1] & 0x01) == 0) return fail("frames carry a CRC");
    if ((h[2] & 0x0C) != 0) return fail("not 22050 Hz");
    if ((h[3] & 0xC0) != 0xC0) return fail("not a single channel");
    const int index = h[2] >> 4;
    if (kRates[index] == 0) return fail("free or bad bit rate");
    // The output keeps a single rate for the whole sound, so each frame must share it.
    if (rateIndex >= 0 && index != rateIndex) return fail("the bit rate changes");
    rateIndex = index;
    // At 64 kbit/s this is 9216000 / 22050 = 417 bytes, or 418 when the padding bit is set.
    const size_t length = size_t(144 * 1000 * kRates[index] / 22050) + ((h[2] >> 1) & 1);
    if (at + length > mp2.size()) break;  // a cut last frame is dropped
    frames.emplace_back(at + 4, length - 4);
    at += length;
  }
  if (frames.empty()) return fail("no frame");
  // Payload size of a padded frame, used for all: 417 + 1 - 4 = 414 at 64 kbit/s.
  const size_t stored = size_t(144 * 1000 * kRates[rateIndex] / 22050) - 3;
  if (samples < 0) samples = int64_t(frames.size()) * 1152;
  // Rounds up to whole frames: 1153 samples need 2.
  const size_t needed = size_t((samples + 1151) / 1152);
  if (needed > frames.size()) return fail("fewer frames than samples");
  // The fourth byte keeps the rate index in its high half, 0x80 for 64 kbit/s; the checks above
  // fixed the other header fields a reader would need.
  out.assign({'X', 'M', 'P', uint8_t(mp2[2] & 0xF0)});
  putBe32(out, uint32_t(samples));
  for (size_t i = 0; i < needed; ++i) {
    out.insert(out.end(), mp2.begin() + long(frames[i].first), mp2.begin() + long(frames[i].first + frames[i].second));
    out.resize(out.size() + stored - frames[i].second, 0);  // an unpadded frame gets a filler byte
  }
  return true;
}

bool packTs(const Bytes& g723, int64_t samples, Bytes& out, std::string* error) {
  static const size_t kSizes[4] = {24, 20, 4, 1};  // as the stream holds them
  Bytes frames;
  size_t count = 0;
  for (size_t at = 0; at < g723.size(); ++count) {
    // The low two bits of a frame's first byte tell its length.
    const size_t size = kSizes[g723[at] & 3];
    // A frame cut off by the end of the data is dropped.
    if (at + size > g723.size()) break;
    frames.insert(frames.end(), g723.begin() + long(at), g723.begin() + long(at + size));
    if (size == 20) frames.resize(frames.size() + 4, 0);  // the game frames both rates as 24
    at += size;
  }
  if (count == 0) {
    if (error) *error = "no frame";
    return false;
  }
  // A frame is 240 samples at 8000 Hz, counted here at 22050 Hz: two frames give 480 * 441 / 160 =
  // 1323.
  if (samples < 0) samples = int64_t(count) * 240 * 441 / 160;
  out.assign({'T', 'S'});
  putBe32(out, uint32_t(samples));
  // The byte count is taken after the filler was added, so it matches what follows.
  putBe32(out, uint32_t(frames.size()));
  out.insert(out.end(), frames.begin(), frames.end());
  return true;
}

// Each block is a two-byte header and 32 bytes of codes for 64 samples. The encoder follows the
// value a decoder would rebuild, so rounding errors are corrected by later codes instead of adding
// up.
Bytes packXima(const std::vector<int16_t>& pcm) {
  static const int steps[89] = {
      7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
      31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
      130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
      544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
      2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
      9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
  static const int change[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
  const size_t blocks = (pcm.size() + 63) / 64;
  Bytes out{'X', 'I', 'M', 'A'};
  putBe32(out, uint32_t(blocks));
  // Carried from block to block; each header records the value its block starts with.
  int index = 0;
  for (size_t b = 0; b < blocks; ++b) {
    const int first = b * 64 < pcm.size() ? pcm[b * 64] : 0;
    // The header's low seven bits are the step index as well as the
    // predictor's low bits: start from the first sample with them replaced.
    int predictor = (first & ~0x7F) | index;
    if (predictor > 32767) predictor -= 128;
    // For a first sample of 1000 and index 20, the predictor is 896 + 20 = 916, stored as 03 94.
    // The index stays within 88, so seven bits hold it.
    out.push_back(uint8_t(predictor >> 8));
    out.push_back(uint8_t(predictor));
    uint8_t packed = 0;
    for (int i = 0; i < 64; ++i) {
      const size_t n = b * 64 + size_t(i);
      // The last block is filled up with silence.
      const int sample = n < pcm.size() ? pcm[n] : 0;
      const int step = steps[index];
      int diff = sample - predictor;
      int code = 0;
      if (diff < 0) {
        code = 8;
        diff = -diff;
      }
      // With step 7 and a difference of 10, delta starts at 0, then takes 7 and 3: code 6, delta
      // 10, and the index rises by 6.
      int delta = step >> 3;
      if (diff >= step) { code |= 4; diff -= step; delta += step; }
      if (diff >= step >> 1) { code |= 2; diff -= step >> 1; delta += step >> 1; }
      if (diff >= step >> 2) { code |= 1; delta += step >> 2; }
      predictor += (code & 8) ? -delta : delta;
      if (predictor > 32767) predictor = 32767;
      if (predictor < -32767) predictor = -32767;
      index += change[code & 7];
      // Keeps the index inside the 89 steps.
      if (index < 0) index = 0;
      if (index > 88) index = 88;
      // The earlier sample goes in the low half: codes 6 and 9 make 0x96.
      if (i & 1) out.push_back(uint8_t(packed | (code << 4)));
      else packed = uint8_t(code);
    }
  }
  return out;
}

Bytes makeWave(const std::vector<int16_t>& pcm, uint32_t rate, uint16_t channels) {
  Bytes out{'R', 'I', 'F', 'F'};
  const uint32_t dataBytes = uint32_t(pcm.size() * 2);
  // 36 counts what lies between this field and the samples: 4 for the form name, 24 for the format
  // chunk, 8 for the data header.
  putLe32(out, 36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  putLe32(out, 16);
  putLe16(out, 1);
  putLe16(out, channels);
  putLe32(out, rate);
  putLe32(out, rate * 2 * channels);
  putLe16(out, uint16_t(2 * channels));
  putLe16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  putLe32(out, dataBytes);
  for (int16_t s : pcm) putLe16(out, uint16_t(s));
  return out;
}

// Returns the first data chunk as 16-bit samples, channels still interleaved, or nothing if there
// is none. The format chunk is skipped unread, so the caller must know that the file is 16-bit
// PCM.
std::vector<int16_t> readWaveSamples(const Bytes& wave) {
  std::vector<int16_t> samples;
  if (wave.size() < 12 || std::memcmp(wave.data(), "RIFF", 4) != 0) return samples;
  size_t at = 12;
  while (at + 8 <= wave.size()) {
    const uint32_t size = le32(&wave[at + 4]);
    if (std::memcmp(&wave[at], "data", 4) == 0) {
      size_t bytes = size;
      // Streaming writers leave the size open (0 or all ones): take the rest.
      if (bytes == 0 || bytes > wave.size() - at - 8) bytes = wave.size() - at - 8;
      for (size_t i = 0; i + 1 < bytes; i += 2) samples.push_back(int16_t(wave[at + 8 + i] | (wave[at + 9 + i] << 8)));
      return samples;
    }
    // Chunks are padded to an even length: one of 5 bytes advances by 14.
    at += 8 + size + (size & 1);
  }
  return samples;
}

bool readFile(const std::string& path, Bytes& out) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  out.clear();
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.insert(out.end(), buffer, buffer + n);
  std::fclose(file);
  return true;
}

bool writeFile(const std::string& path, const Bytes& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first in the test so that the file is closed even after a short write; it also
  // reports errors from flushing.
  return std::fclose(file) == 0 && ok;
}

}  // namespace soundpack
