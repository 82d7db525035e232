#include "duvo/media/decoders/Layer2Decoder.h"

#include <cmath>
#include <cstring>

namespace {

const int32_t kWindowHalf[257] = {
#include "duvo/media/decoders/Layer2WindowTable.inc"
};

// Bytes of a frame per bit-rate index at 22050 Hz (144 * rate / 22050), padding not counted.
const uint16_t kFrameBytes[16] = {0, 52, 104, 156, 208, 261, 313, 365, 417, 522, 626, 731, 835, 940, 1044, 0};

const int kSubbands = 30;

// Quantiser levels by quantiser number; the allocation tables below map an
// allocation code to a quantiser number (0 = nothing transmitted).
const int kLevels[16] = {0, 3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383};
const uint8_t kAlloc4[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const uint8_t kAlloc3[8] = {0, 1, 2, 4, 5, 6, 7, 8};
const uint8_t kAlloc2[4] = {0, 1, 2, 4};

struct Tables {
  float scale[63];   // 2^(-i/3) * 65536
  float window[512]; // D[i]
  float cosine[32][16];  // cos(j (2k + 1) pi / 64), k < 16: the other half by symmetry
  bool built = false;
};
Tables tables;

void buildTables() {
  for (int i = 0; i < 63; ++i) tables.scale[i] = float(std::pow(2.0, -i / 3.0) * 65536.0);
  for (int i = 0; i <= 256; ++i) {
    const float value = float(kWindowHalf[i]) / 65536.0f;
    tables.window[i] = value;
    if (i != 0 && i != 256) tables.window[512 - i] = (i & 63) ? -value : value;
  }
  for (int j = 0; j < 32; ++j)
    for (int k = 0; k < 16; ++k) tables.cosine[j][k] = float(std::cos(j * (2 * k + 1) * M_PI / 64.0));
  tables.built = true;
}

// Reads bits most significant first; past the end every bit is zero.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint32_t read(int count) {  // count <= 25
    while (held_ < count) {
      cache_ = (cache_ << 8) | (next_ < size_ ? data_[next_] : 0);
      ++next_;
      held_ += 8;
    }
    held_ -= count;
    return uint32_t(cache_ >> held_) & ((1u << count) - 1);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t next_ = 0;
  uint64_t cache_ = 0;
  int held_ = 0;
};

// Scratch of one frame; shared by every channel since a frame is decoded whole.
struct FrameScratch {
  uint8_t quantiser[kSubbands];
  uint8_t scaleIndex[kSubbands][3];
  float samples[36][32];
};
FrameScratch scratch;

float requantise(int code, int levels, float scale) {
  return float(2 * code - (levels - 1)) / float(levels) * scale;
}

void readSamples(BitReader& bits, int quantiser, float scale, float* out3) {
  const int levels = kLevels[quantiser];
  int groupBits = 0;
  if (levels == 3) groupBits = 5;
  if (levels == 5) groupBits = 7;
  if (levels == 9) groupBits = 10;
  if (groupBits) {
    uint32_t code = bits.read(groupBits);
    // A grouped code beyond levels^3 - 1 cannot be made by an encoder; it is
    // held at the largest, so each sample stays inside its quantiser.
    const uint32_t maxCode = uint32_t(levels * levels * levels - 1);
    if (code > maxCode) code = maxCode;
    for (int i = 0; i < 3; ++i) {
      out3[i] = requantise(int(code % levels), levels, scale);
      code /= levels;
    }
    return;
  }
  int width = 0;
  while ((1 << width) < levels + 1) ++width;
  for (int i = 0; i < 3; ++i) {
    int code = int(bits.read(width));
    if (code > levels - 1) code = levels - 1;
    out3[i] = requantise(code, levels, scale);
  }
}

void synthesise(Layer2Synthesis& synthesis, const float subband[32], int16_t* out) {
  // Input pairs k and 31 - k share a cosine up to the sign (-1)^j, which
  // halves the 32-point matrixing.
  float sums[16], differences[16];
  for (int k = 0; k < 16; ++k) {
    sums[k] = subband[k] + subband[31 - k];
    differences[k] = subband[k] - subband[31 - k];
  }
  float dct[32];
  for (int j = 0; j < 32; ++j) {
    const float* half = (j & 1) ? differences : sums;
    const float* row = tables.cosine[j];
    float sum = 0;
    for (int k = 0; k < 16; ++k) sum += row[k] * half[k];
    dct[j] = sum;
  }
  synthesis.offset = int16_t((synthesis.offset - 64) & 1023);
  float* v = synthesis.window + synthesis.offset;
  for (int i = 0; i < 16; ++i) v[i] = dct[16 + i];
  v[16] = 0;
  for (int i = 17; i < 48; ++i) v[i] = -dct[48 - i];
  for (int i = 48; i < 64; ++i) v[i] = -dct[i - 48];
  for (int j = 0; j < 32; ++j) {
    float sum = 0;
    for (int i = 0; i < 8; ++i) {
      const float* even = synthesis.window + ((synthesis.offset + 128 * i) & 1023);
      const float* odd = synthesis.window + ((synthesis.offset + 128 * i + 64) & 1023);
      sum += even[j] * tables.window[64 * i + j] + odd[32 + j] * tables.window[64 * i + 32 + j];
    }
    int32_t sample = int32_t(sum);  // toward zero
    if (sum >= 32767.0f) sample = 32767;
    if (sum <= -32768.0f) sample = -32768;
    out[j] = int16_t(sample);
  }
}

}  // namespace

void Layer2Synthesis::clear() {
  offset = 0;
  std::memset(window, 0, sizeof window);
}

uint32_t MpegFrameLength(const uint8_t header[4]) {
  if (header[0] != 0xFF || (header[1] & 0xF0) != 0xF0 || (header[1] & 0x08) != 0 || (header[1] & 0x06) != 0x04 ||
      (header[2] & 0x0C) != 0 || (header[3] & 0xC0) != 0xC0)
    return 0;
  return kFrameBytes[header[2] >> 4];
}

bool Layer2Decoder::setup() {
  if (!tables.built) buildTables();
  return true;
}

uint32_t Layer2Decoder::decodeFrame(const uint8_t* frame, size_t size, Layer2Synthesis& synthesis,
                                    int16_t out[kLayer2FrameSamples]) {
  setup();
  BitReader bits(frame, size);
  if (bits.read(12) != 0xFFF) return 0;
  bits.read(3);  // ID and layer
  const uint32_t protection = bits.read(1);
  const uint32_t rateIndex = bits.read(4);
  bits.read(2);
  const uint32_t padding = bits.read(1);
  bits.read(protection ? 9 : 25);  // the CRC is skipped, not checked

  for (int sb = 0; sb < kSubbands; ++sb) {
    if (sb < 4) scratch.quantiser[sb] = kAlloc4[bits.read(4)];
    else if (sb < 11) scratch.quantiser[sb] = kAlloc3[bits.read(3)];
    else scratch.quantiser[sb] = kAlloc2[bits.read(2)];
  }
  uint8_t selection[kSubbands] = {};
  for (int sb = 0; sb < kSubbands; ++sb)
    if (scratch.quantiser[sb]) selection[sb] = uint8_t(bits.read(2));
  for (int sb = 0; sb < kSubbands; ++sb) {
    if (!scratch.quantiser[sb]) continue;
    uint8_t* index = scratch.scaleIndex[sb];
    switch (selection[sb]) {
      case 0: index[0] = uint8_t(bits.read(6)); index[1] = uint8_t(bits.read(6)); index[2] = uint8_t(bits.read(6)); break;
      case 1: index[0] = index[1] = uint8_t(bits.read(6)); index[2] = uint8_t(bits.read(6)); break;
      case 2: index[0] = index[1] = index[2] = uint8_t(bits.read(6)); break;
      default: index[0] = uint8_t(bits.read(6)); index[1] = index[2] = uint8_t(bits.read(6)); break;
    }
    // Index 63 is outside the scale-factor table: held at its last entry.
    for (int part = 0; part < 3; ++part)
      if (index[part] > 62) index[part] = 62;
  }

  std::memset(scratch.samples, 0, sizeof scratch.samples);
  for (int granule = 0; granule < 12; ++granule) {
    const int part = granule / 4;
    for (int sb = 0; sb < kSubbands; ++sb) {
      if (!scratch.quantiser[sb]) continue;
      float three[3];
      readSamples(bits, scratch.quantiser[sb], tables.scale[scratch.scaleIndex[sb][part]], three);
      for (int i = 0; i < 3; ++i) scratch.samples[granule * 3 + i][sb] = three[i];
    }
  }
  for (int block = 0; block < 36; ++block) synthesise(synthesis, scratch.samples[block], out + block * 32);
  return kFrameBytes[rateIndex] + padding;
}
