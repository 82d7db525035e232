// The pump, mixing into the ring of device buffers, and the sound times.
#include <algorithm>
#include <cstring>

#include "duvo/media/xMixer.h"
#include "duvo/media/xMixerState.h"
#include "plat/mmtimer.h"

using namespace plat;

namespace {

// The range is symmetric, so a summed sample never becomes -32768.
int16_t clip16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32767, 32767)); }

// Runs once per buffer, so `step` is the change per 46 ms or so. The min and max stop it at the
// target: from 256 to 0 with step 100 it goes 156, 56, 0.
void rampVolumes(xMixerState& s) {
  for (xMixerChannel& c : s.channels) {
    if (c.volume < c.target) {
      c.volume = static_cast<int16_t>(std::min<int32_t>(c.volume + c.step, c.target));
    } else if (c.volume > c.target) {
      c.volume = static_cast<int16_t>(std::max<int32_t>(c.volume - c.step, c.target));
    }
  }
}

// Writes the channel into out without summing. Returns the samples produced;
// `first` is the offset of its first non-zero sample (0 when none).
int mixFirst(xMixerChannel& c, int16_t* out, int* first) {
  int pos = 0;
  *first = -1;
  while (pos < kMixerBufferSamples && xMixerDecodeStep(c)) {
    int n = std::min(c.decoded - c.consumed, kMixerBufferSamples - pos);
    for (int k = 0; k < n; ++k) {
      int32_t in = c.decode[c.consumed + k];
      // Tested before the volume is applied, so speech turned down to nothing still marks where it
      // begins.
      if (in != 0 && *first < 0) *first = pos + k;
      // A volume above full scale clips rather than wrapping round.
      out[pos + k] = static_cast<int16_t>(std::clamp((in * c.volume) >> 9, -32768, 32767));
    }
    c.consumed = static_cast<int16_t>(c.consumed + n);
    pos += n;
  }
  // The caller's buffer starts uninitialised; the zeros give mixAdd something valid to add to.
  std::fill(out + pos, out + kMixerBufferSamples, 0);
  if (*first < 0) *first = 0;
  return pos;
}

// Adds the channel into out with clipping; inside [duckFrom, duckTo) at half volume.
void mixAdd(xMixerChannel& c, int16_t* out, int duckFrom, int duckTo) {
  int pos = 0;
  while (pos < kMixerBufferSamples && xMixerDecodeStep(c)) {
    int n = std::min(c.decoded - c.consumed, kMixerBufferSamples - pos);
    for (int k = 0; k < n; ++k) {
      int at = pos + k;
      // A volume of 512 is full scale at shift 9. At volume 256, a sample of 10000 adds 5000, or
      // 2500 inside the ducked range.
      int shift = (at >= duckFrom && at < duckTo) ? 10 : 9;
      int32_t in = c.decode[c.consumed + k];
      out[at] = clip16(out[at] + ((in * c.volume) >> shift));
    }
    c.consumed = static_cast<int16_t>(c.consumed + n);
    pos += n;
  }
}

// Mixes one buffer from all channels. The lowest channel holding speech (kSoundFormatTs) goes
// first, because its extent has to be known before the others can be lowered under it.
void mixBuffer(xMixerState& s, int16_t* out) {
  int speech = -1;
  for (int n = 0; n < kMixerChannels; ++n) {
    if (s.channels[n].queued > 0 && s.channels[n].format.formatTag == kSoundFormatTs) {
      speech = n;
      break;
    }
  }
  if (speech < 0) {
    int first = 0;
    // Channel 0 is written even with nothing queued, since this call is what overwrites the whole
    // buffer.
    mixFirst(s.channels[0], out, &first);
    for (int n = 1; n < kMixerChannels; ++n) {
      if (s.channels[n].queued > 0) mixAdd(s.channels[n], out, 0, 0);
    }
    return;
  }
  int first = 0;
  int produced = mixFirst(s.channels[speech], out, &first);
  // Leading silence is not ducked: with 1024 samples produced and the first non-zero one at 200,
  // the others drop over 200 to 1023. Speech that is all zeros has first 0 and ducks everything it
  // produced.
  int span = produced - first;
  for (int n = 0; n < kMixerChannels; ++n) {
    xMixerChannel& c = s.channels[n];
    if (n == speech || c.queued == 0) continue;
    bool duck = c.format.formatTag != kSoundFormatTs && span > 0;
    mixAdd(c, out, duck ? first : 0, duck ? first + span : 0);
  }
}

// Ranks a slot relative to the head, with the slot just behind it lowest: with head 10, slot 10
// gives 1, slot 12 gives 3 and slot 9 gives 0. Adding 65 keeps the operand of % positive.
int d(const xMixerState& s, int x) { return (x - s.head + 65) % 64; }

}  // namespace

// Times live on a wrapping 32-bit clock: add and compare without signed overflow.
static int32_t wrapAdd(int32_t a, int64_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
// The sign tells which time is later even across the wrap, as long as the two are less than half
// the clock's range apart.
static int32_t wrapDiff(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// Keeps each queued sound's schedule, encoded in its two times: equal means not started, an end
// one below the start means playing with the end unknown, and anything else is a real interval.
// `buffer` is the slot in which a newly started sound begins.
void xMixerUpdateSoundTimes(int16_t buffer) {
  xMixerState& s = xMixerGlobals();
  auto now = static_cast<int32_t>(s.now);
  for (xMixerChannel& c : s.channels) {
    for (int i = 0; i < c.queued;) {
      JSound* sound = c.queue[i];
      if (sound->started) {
        sound->started = 0;
        // The start is estimated from how far the slot lies ahead of the head: 4 slots ahead gives
        // 4 * 46 - 100 = 84 ms from now.
        sound->startTime = wrapAdd(now, ((buffer - s.head + 64) % 64) * static_cast<int64_t>(kMixerBufferMs) - 100);
        sound->endTime = wrapAdd(sound->startTime, -1);
      }
      if (sound->startTime == sound->endTime) {
        ++i;
        continue;
      }
      if (sound->endTime == wrapAdd(sound->startTime, -1)) {
        if (sound->playsRemaining == 0) {
          // In 64 bits: the product wraps for sounds over about 65 s.
          uint64_t ms = (static_cast<uint64_t>(static_cast<uint32_t>(sound->length)) * 2972u) >> 16;
          // 2972 / 65536 is close to 1000 / 22050, so 22050 samples give 999 ms and the end falls
          // 1100 ms after the start. Adding 101 also keeps a very short sound clear of both
          // special encodings.
          sound->endTime = wrapAdd(sound->startTime, static_cast<int64_t>(ms) + 101);
        }
        if (sound->progressScale != 0 && wrapDiff(now, sound->startTime) > 0) sound->progress = 1;
        ++i;
        continue;
      }
      if (wrapDiff(now, sound->startTime) > 0) {
        // A sound the channel is still decoding stays queued even when its time is up.
        if (wrapDiff(now, sound->endTime) >= 0 && sound != c.current) {
          xMixerRemoveSound(c, i);
          // `i` is not advanced, as the next sound now sits at this index.
          continue;
        }
        if (sound->progressScale != 0) {
          uint64_t elapsed = static_cast<uint32_t>(wrapDiff(now, sound->startTime));
          uint64_t whole = static_cast<uint32_t>(wrapDiff(sound->endTime, sound->startTime));
          uint64_t p = whole == 0 ? sound->progressScale : sound->progressScale * elapsed / whole;
          // Progress stays between 1 and progressScale - 1 while the sound is queued: scale 100
          // with 300 of 1200 ms elapsed gives 25. A scale of 1 reports 1.
          p = std::min<uint64_t>(p, sound->progressScale - 1u);
          sound->progress = static_cast<uint16_t>(std::max<uint64_t>(p, 1));
        }
      }
      ++i;
    }
  }
}

// Mixes and queues slots from `write` up to but excluding `target`, which must be 0 to 63 or the
// loop never meets it.
void xMixerWriteBuffers(int16_t target) {
  xMixerState& s = xMixerGlobals();
  // While paused the clock stands at the moment of the pause, so no sound expires.
  s.now = s.paused ? s.pauseTime : multimediaTime();
  if (s.restartPending && s.device != nullptr) (void)waveOutPause(s.device);
  // The ring already reaches the target: with head 10, write 14 and target 12, the ranks are 5 and
  // 3. Only the times need updating.
  if (s.write == target || d(s, s.write) > d(s, target)) {
    xMixerUpdateSoundTimes(s.write);
  } else {
    while (s.write != target) {
      rampVolumes(s);
      int16_t* samples = reinterpret_cast<int16_t*>(s.blocks[s.write]);
      int16_t mixed[kMixerBufferSamples];
      mixBuffer(s, mixed);
      if (s.format == kMixerFormatStereo8) {
        // Two equal unsigned bytes per sample: (s >> 8) + 128.
        uint8_t* bytes = s.blocks[s.write];
        for (int k = 0; k < kMixerBufferSamples; ++k) {
          // Unsigned 8-bit silence is 128: 0 becomes 128, 32767 becomes 255 and -32768 becomes 0.
          uint8_t b = static_cast<uint8_t>((mixed[k] >> 8) + 128);
          bytes[2 * k] = b;
          bytes[2 * k + 1] = b;
        }
      } else {
        std::memcpy(samples, mixed, sizeof mixed);
      }
      (void)waveOutWrite(s.device, &s.headers[s.write]);
      // Must run before `write` advances, so that a sound begun in this slot is timed from this
      // slot.
      xMixerUpdateSoundTimes(s.write);
      s.write = static_cast<int16_t>((s.write + 1) % kMixerBuffers);
    }
  }
  if (s.restartPending) {
    if (s.device != nullptr && !s.stopped) (void)waveOutRestart(s.device);
    s.restartPending = false;
  }
}

void xMixerFill(uint32_t leadMs) {
  xMixerState& s = xMixerGlobals();
  if (s.device == nullptr) return;
  s.nextPump = multimediaTime() + 50;
  s.askedLead = leadMs;
  // With lead 2, a request for 2000 ms gives 2000 / 46 = 43 slots, so the target lies 45 past the
  // head.
  uint32_t n = std::clamp<uint32_t>(leadMs / kMixerBufferMs, 1, static_cast<uint32_t>(60 - s.lead));
  if (s.stopped) return;
  // Done bits are set by the device's own thread.
  for (int steps = 0; steps < 63 && (__atomic_load_n(&s.headers[s.head].dwFlags, __ATOMIC_ACQUIRE) & WHDR_DONE);
       ++steps) {
    // Cleared so the slot does not count as finished again when the head next comes round.
    s.headers[s.head].dwFlags &= ~WHDR_DONE;
    s.head = static_cast<int16_t>((s.head + 1) % kMixerBuffers);
  }
  xMixerWriteBuffers(static_cast<int16_t>((s.head + s.lead + n) % kMixerBuffers));
}

void xMixerIdle(uint32_t leadMs) {
  xMixerState& s = xMixerGlobals();
  // Fills once more than 50 ms have passed since the last fill, or at once when a longer lead is
  // wanted.
  if (static_cast<int32_t>(multimediaTime() - s.nextPump) > 0 || leadMs > s.askedLead) xMixerFill(leadMs);
}
