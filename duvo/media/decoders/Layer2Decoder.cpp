#include "duvo/media/decoders/Layer2Decoder.h"

#include <cmath>
#include <cstring>

#include "duvo/media/decoders/Layer2Filterbank.h"

namespace {

// Bytes of a frame per bit-rate index at 22050 Hz (144 * rate / 22050), padding not counted.
const uint16_t kFrameBytes[16] = {0, 52, 104, 156, 208, 261, 313, 365, 417, 522, 626, 731, 835, 940, 1044, 0};

const int kSubbands = 30;

// Quantiser levels by quantiser number; the allocation tables below map an
// allocation code to a quantiser number (0 = nothing transmitted).
const int kLevels[16] = {0, 3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383};
const uint8_t kAlloc4[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const uint8_t kAlloc3[8] = {0, 1, 2, 4, 5, 6, 7, 8};
const uint8_t kAlloc2[4] = {0, 1, 2, 4};

// How the samples of one quantiser are read and requantised: a grouped code
// of `bits` bits holding three digits, or three codes of `bits` bits each.
// fraction[code] = (2 code - (levels - 1)) / levels, each entry rounded to a
// float exactly as the division gives it; quantisers of more levels than
// kFractionLevels divide as they go.
struct Quantiser {
  int levels = 0;
  int bits = 0;
  bool grouped = false;
  uint32_t maxCode = 0;           // largest code with a meaning
  const float* fraction = nullptr;
  const uint8_t (*digits)[3] = nullptr;  // grouped codes split into three
};

const int kFractionLevels = 127;

struct Tables {
  float scale[63];   // 2^(-i/3) * 65536
  Quantiser quantiser[16];
  float fractions[3 + 5 + 7 + 9 + 15 + 31 + 63 + 127];
  uint8_t digits3[27][3], digits5[125][3], digits9[729][3];
  bool built = false;
};
Tables tables;

void splitGroups(int levels, uint8_t (*digits)[3]) {
  for (int code = 0; code < levels * levels * levels; ++code)
    for (int i = 0, rest = code; i < 3; ++i, rest /= levels) digits[code][i] = uint8_t(rest % levels);
}

void buildTables() {
  for (int i = 0; i < 63; ++i) tables.scale[i] = float(std::pow(2.0, -i / 3.0) * 65536.0);
  splitGroups(3, tables.digits3);
  splitGroups(5, tables.digits5);
  splitGroups(9, tables.digits9);
  float* fractions = tables.fractions;
  for (int q = 1; q < 16; ++q) {
    Quantiser& quantiser = tables.quantiser[q];
    const int levels = kLevels[q];
    quantiser.levels = levels;
    quantiser.grouped = levels == 3 || levels == 5 || levels == 9;
    if (quantiser.grouped) {
      quantiser.bits = levels == 3 ? 5 : levels == 5 ? 7 : 10;
      quantiser.maxCode = uint32_t(levels * levels * levels - 1);
      quantiser.digits = levels == 3 ? tables.digits3 : levels == 5 ? tables.digits5 : tables.digits9;
    } else {
      while ((1 << quantiser.bits) < levels + 1) ++quantiser.bits;
      quantiser.maxCode = uint32_t(levels - 1);
    }
    if (levels <= kFractionLevels) {
      for (int code = 0; code < levels; ++code) fractions[code] = float(2 * code - (levels - 1)) / float(levels);
      quantiser.fraction = fractions;
      fractions += levels;
    }
  }
  Layer2BuildFilterbankTables();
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

void readSamples(BitReader& bits, const Quantiser& quantiser, float scale, float* out3) {
  if (quantiser.grouped) {
    uint32_t code = bits.read(quantiser.bits);
    // A grouped code beyond levels^3 - 1 cannot be made by an encoder; it is
    // held at the largest, so each sample stays inside its quantiser.
    if (code > quantiser.maxCode) code = quantiser.maxCode;
    const uint8_t* digit = quantiser.digits[code];
    for (int i = 0; i < 3; ++i) out3[i] = quantiser.fraction[digit[i]] * scale;
    return;
  }
  for (int i = 0; i < 3; ++i) {
    uint32_t code = bits.read(quantiser.bits);
    if (code > quantiser.maxCode) code = quantiser.maxCode;
    const float fraction = quantiser.fraction ? quantiser.fraction[code]
                                              : float(2 * int(code) - (quantiser.levels - 1)) / float(quantiser.levels);
    out3[i] = fraction * scale;
  }
}

}  // namespace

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
      readSamples(bits, tables.quantiser[scratch.quantiser[sb]], tables.scale[scratch.scaleIndex[sb][part]], three);
      for (int i = 0; i < 3; ++i) scratch.samples[granule * 3 + i][sb] = three[i];
    }
  }
  for (int block = 0; block < 36; ++block) Layer2Synthesise(synthesis, scratch.samples[block], out + block * 32);
  return kFrameBytes[rateIndex] + padding;
}
