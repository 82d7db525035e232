/*
 * Reshapes one mix of PCM in place and combines channels into the output. A channel's frames go
 * through ConvertSoundFormat, then ApplyEnvelope, and the results meet in SumSources. Nothing is
 * kept between calls: the frame before the mix and the envelope position come in as arguments.
 * Working in place sets the loop directions: steps that grow the data run from the end to the
 * start, steps that shrink it run forwards, so no sample is overwritten before it is read.
 */
#include "vimbo/sound/sound_conversion.h"

#include <algorithm>
#include <cstring>

#include "vimbo/sound/sound_format.h"

namespace vimbo {
namespace {

// memcpy allows p to be unaligned; the bytes are taken in the machine's own order.
int16_t Load16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
// Keeps only the low 16 bits, so the caller must bring v into range first, as SumSources does by
// clamping.
void Store16(uint8_t* p, int32_t v) {
  auto s = static_cast<int16_t>(v);
  std::memcpy(p, &s, 2);
}
// The division rounds toward zero: -3 and 0 give -1, where a shift would give -2.
int32_t Average16(int32_t a, int32_t b) { return (a + b) / 2; }
uint8_t Average8(uint8_t a, uint8_t b) { return static_cast<uint8_t>((a + b) >> 1); }

// One channel value of frame `i` (sample size `bytes`, `channels` per frame).
struct Layout {
  int bytes;
  int channels;
  int frame() const { return bytes * channels; }
};

void HalveRate(uint8_t* data, int32_t frames, Layout l) {
  const int32_t out = frames / 2;
  for (int32_t i = 0; i < out; ++i) {
    uint8_t* dst = data + i * l.frame();
    const uint8_t* a = data + 2 * i * l.frame();
    if (l.channels == 2) {
      const uint8_t* b = a + l.frame();
      for (int c = 0; c < 2; ++c) {
        if (l.bytes == 2) Store16(dst + 2 * c, Average16(Load16(a + 2 * c), Load16(b + 2 * c)));
        else dst[c] = Average8(a[c], b[c]);
      }
    } else {
      // Mono keeps the first frame of each pair. At i = 0 source and target are the same bytes,
      // which memmove allows and memcpy does not.
      std::memmove(dst, a, static_cast<size_t>(l.bytes));
    }
  }
}

// Frame k moves to 2k + 1 and the mean of frames k - 1 and k goes to 2k, so 8-bit mono 10, 20
// after a previous 0 becomes 5, 10, 15, 20.
void DoubleRate(uint8_t* data, int32_t frames, Layout l, const uint8_t* previous) {
  const int f = l.frame();
  for (int32_t k = frames - 1; k >= 0; --k) {
    // Both frames are copied out first, as at k = 0 the midpoint lands on frame 0 itself. Four
    // bytes hold the largest frame, 16-bit stereo.
    uint8_t current[4];
    uint8_t before[4];
    std::memcpy(current, data + k * f, static_cast<size_t>(f));
    std::memcpy(before, k > 0 ? data + (k - 1) * f : previous, static_cast<size_t>(f));
    std::memcpy(data + (2 * k + 1) * f, current, static_cast<size_t>(f));
    uint8_t* mid = data + 2 * k * f;
    for (int c = 0; c < l.channels; ++c) {
      if (l.bytes == 2) Store16(mid + 2 * c, Average16(Load16(before + 2 * c), Load16(current + 2 * c)));
      else mid[c] = Average8(before[c], current[c]);
    }
  }
}

}  // namespace

void ConvertSoundFormat(uint8_t* data, uint8_t from, uint8_t to, const uint8_t* previous) {
  from &= 0x0F;
  to &= 0x0F;
  if (from == to) return;
  int rate = SoundRateIndex(from);
  const int targetRate = SoundRateIndex(to);
  int32_t frames = SoundMixFrames(from);
  Layout l{SoundIs16Bit(from) ? 2 : 1, SoundChannels(from)};
  // The rate goes first, while the data still has the sample size and channels of previous. From
  // 11025 to 44100 Hz the frame count goes 512, 1024, 2048.
  for (; rate > targetRate; --rate) {
    HalveRate(data, frames, l);
    frames /= 2;
  }
  for (; rate < targetRate; ++rate) {
    DoubleRate(data, frames, l, previous);
    frames *= 2;
  }
  const int32_t units = frames * l.channels;
  if (SoundIs16Bit(to) && l.bytes == 1) {
    // 128 is the 8-bit zero level, so 128 becomes 0, 0 becomes -32768 and 255 becomes 32512.
    for (int32_t i = units - 1; i >= 0; --i) Store16(data + 2 * i, (data[i] - 128) * 256);
    l.bytes = 2;
  } else if (!SoundIs16Bit(to) && l.bytes == 2) {
    // The shift rounds down: -1 becomes 127, while 0 becomes 128.
    for (int32_t i = 0; i < units; ++i) data[i] = static_cast<uint8_t>((Load16(data + 2 * i) >> 8) + 128);
    l.bytes = 1;
  }
  if (!SoundIsStereo(to) && l.channels == 2) {
    for (int32_t i = 0; i < frames; ++i) {
      if (l.bytes == 2) Store16(data + 2 * i, Average16(Load16(data + 4 * i), Load16(data + 4 * i + 2)));
      else data[i] = Average8(data[2 * i], data[2 * i + 1]);
    }
  } else if (SoundIsStereo(to) && l.channels == 1) {
    for (int32_t i = frames - 1; i >= 0; --i) {
      if (l.bytes == 2) {
        int16_t v = Load16(data + 2 * i);
        Store16(data + 4 * i, v);
        Store16(data + 4 * i + 2, v);
      } else {
        uint8_t v = data[i];
        data[2 * i] = v;
        data[2 * i + 1] = v;
      }
    }
  }
}

namespace {

// Scales `frames` frames from `data` with levels stepping linearly from
// (l0, r0) by (dl, dr) / steps per frame, starting `offset` steps in.
void ScaleFrames(uint8_t format, uint8_t*& data, int32_t frames, int32_t left0, int32_t right0, int32_t left1,
                 int32_t right1, int64_t steps, int64_t offset) {
  const bool wide = SoundIs16Bit(format);
  const bool stereo = SoundIsStereo(format);
  for (int32_t i = 0; i < frames; ++i) {
    int64_t t = offset + i;
    int32_t left = left0, right = right0;
    // Zero steps means a constant level and keeps the division from being reached.
    if (steps > 0) {
      left = static_cast<int32_t>(left0 + (int64_t{left1 - left0} * t) / steps);
      right = static_cast<int32_t>(right0 + (int64_t{right1 - right0} * t) / steps);
    }
    const int32_t levels[2] = {stereo ? left : (left + right) / 2, right};
    for (int c = 0; c < (stereo ? 2 : 1); ++c) {
      if (wide) {
        // The shift by 15 makes 32768 the full level: a sample of 1000 at level 16384 gives 500.
        Store16(data, (int32_t{Load16(data)} * levels[c]) >> 15);
        data += 2;
      } else {
        *data = static_cast<uint8_t>((((*data - 128) * levels[c]) >> 15) + 128);
        data += 1;
      }
    }
  }
}

}  // namespace

void ApplyEnvelope(uint8_t format, uint8_t* data, int64_t position, const SoundEnvelopePoint* points, int count) {
  if (count <= 0) return;
  const int shift = SoundRateShift(format);
  int32_t left = SoundMixFrames(format);
  int64_t current = position;
  while (left > 0) {
    // j ends as the index of the first point after current, so of several points at one position
    // the last sets the level from there on.
    int j = 0;
    while (j < count && int64_t{points[j].position} <= current) ++j;
    if (j == 0 || j == count) {
      const SoundEnvelopePoint& p = points[j == 0 ? 0 : count - 1];
      ScaleFrames(format, data, left, p.left, p.right, p.left, p.right, 0, 0);
      return;
    }
    const SoundEnvelopePoint& a = points[j - 1];
    const SoundEnvelopePoint& b = points[j];
    // Positions count 44100 Hz samples and are shifted to frames of this format. Points at 0 and
    // 2048 give 1024 steps at 22050 Hz, so frame 512 between levels 0 and 32768 is scaled by
    // 16384.
    const int64_t steps = (int64_t{b.position} - a.position) >> shift;
    const int64_t offset = (current - a.position) >> shift;
    const int64_t here = std::min<int64_t>(left, steps - offset);
    if (here <= 0) {
      // A segment shorter than one frame at this rate: go straight to its end.
      current = b.position;
      continue;
    }
    // ScaleFrames moves data on by reference, so the next segment starts right behind this one.
    ScaleFrames(format, data, static_cast<int32_t>(here), a.left, a.right, b.left, b.right, steps, offset);
    left -= static_cast<int32_t>(here);
    current += here << shift;
  }
}

void SumSources(uint8_t format, uint8_t* out, uint8_t* const* sources, int count, int32_t units) {
  const bool wide = SoundIs16Bit(format);
  const size_t bytes = static_cast<size_t>(units) * (wide ? 2 : 1);
  if (count <= 0) {
    std::memset(out, SoundSilenceByte(format), bytes);
    return;
  }
  if (count == 1) {
    std::memcpy(out, sources[0], bytes);
    return;
  }
  if (wide) {
    for (int32_t i = 0; i < units; ++i) {
      int32_t sum = 0;
      for (int s = 0; s < count; ++s) sum += Load16(sources[s] + 2 * i);
      // Clipped after the whole sum, so 30000, 30000 and -30000 give 30000, not the 2767 that
      // clipping at each step would leave.
      Store16(out + 2 * i, std::clamp(sum, -32768, 32767));
    }
  } else {
    for (int32_t i = 0; i < units; ++i) {
      // Each source adds its distance from 128: 200 and 200 give 272, clipped to 255.
      int32_t sum = 128;
      for (int s = 0; s < count; ++s) sum += sources[s][i] - 128;
      out[i] = static_cast<uint8_t>(std::clamp(sum, 0, 255));
    }
  }
}

}  // namespace vimbo
