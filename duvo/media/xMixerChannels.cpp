// Channel queues, take-up and decoding a block or frame at a time.
#include <algorithm>
#include <cstring>

#include "duvo/media/decoders/WaveReader.h"
#include "duvo/media/decoders/XimaSound.h"
#include "duvo/media/xMixer.h"
#include "duvo/media/xMixerState.h"

namespace {

// The most one step takes from PCM or silence: 1160 samples. It must stay even, or a step would
// end in the middle of a sample.
constexpr uint32_t kPcmChunkBytes = 2320;

bool validChannel(int16_t channel) { return channel >= 0 && channel < kMixerChannels; }

}  // namespace

// With a null channel this just measures the sound. With a channel it also points it at the
// encoded bytes and restarts the XMP or TS decoder; XIMA needs no restart because its blocks carry
// their own predictor and step index. Position and samplesLeft are left for the caller to set.
int32_t xMixerParseSound(xMixerChannel* channel, const JSound& sound) {
  SoundInfo info;
  int32_t length = xParseSound(sound.data, sound.dataSize, info);
  if (length <= 0) return 0;
  if (channel != nullptr) {
    channel->format = info.format;
    // Points into the sound's own bytes, so they must stay in place while the channel decodes
    // them.
    channel->data = sound.data + info.dataOffset;
    channel->length = info.dataLength;
    if (info.format.formatTag == kSoundFormatXmp) xXmpStartSound(channel->xmp, info.xmpHeaderByte);
    if (info.format.formatTag == kSoundFormatTs) xTsStartSound(channel->ts);
  }
  return length;
}

int32_t xMixerSoundLength(const void* data, uint32_t size) {
  return data == nullptr ? 0 : xSoundDataLength(static_cast<const uint8_t*>(data), size);
}

// Marks the sound as finished before closing the gap, so whoever holds the JSound sees it done at
// full progress. The order of the remaining sounds is kept.
void xMixerRemoveSound(xMixerChannel& channel, int index) {
  if (index < 0 || index >= channel.queued) return;
  JSound* sound = channel.queue[index];
  sound->playsRemaining = 0;
  sound->done = 1;
  sound->progress = sound->progressScale;
  for (int i = index; i + 1 < channel.queued; ++i) channel.queue[i] = channel.queue[i + 1];
  channel.queue[--channel.queued] = nullptr;
  if (channel.current == sound) channel.current = nullptr;
}

// Finishes the queued sounds and also drops samples already decoded but not yet consumed. With
// position and length both 0, the next xMixerDecodeStep goes straight to searching the queue.
void xMixerFlushChannel(xMixerChannel& channel) {
  for (int i = 0; i < channel.queued; ++i) {
    JSound* sound = channel.queue[i];
    sound->done = 1;
    sound->progress = sound->progressScale;
    sound->playsRemaining = 0;
    channel.queue[i] = nullptr;
  }
  channel.queued = 0;
  channel.current = nullptr;
  channel.data = nullptr;
  channel.length = 0;
  channel.position = 0;
  channel.decoded = 0;
  channel.consumed = 0;
}

// Refills c.decode once its samples are consumed, taking up the next sound when the current data
// is used up. Returns 0 when no queued sound has plays left. A return of 1 can still come with
// decoded at 0, so the caller must check the count.
int xMixerDecodeStep(xMixerChannel& c) {
  if (c.consumed < c.decoded) return 1;
  if (c.position >= c.length) {
    int i = 0;
    // The search starts at the front each time, so a sound with 3 plays left is taken up three
    // times before the one behind it. Sounds without plays are passed over but stay queued.
    for (;;) {
      while (i < c.queued && c.queue[i]->playsRemaining <= 0) ++i;
      if (i >= c.queued) {
        c.current = nullptr;
        return 0;
      }
      JSound* sound = c.queue[i];
      // Counted at take-up, so during a pass this holds the passes still to follow;
      // xMixerFinishChannel relies on that.
      sound->playsRemaining--;
      c.current = sound;
      if (sound->data != nullptr) {
        // Parsed again for each pass, which also resets the decoder state so a repeat starts like
        // the first pass.
        sound->length = xMixerParseSound(&c, *sound);
      } else {
        c.format = SoundFormatBlock{};
        c.data = nullptr;
        // A sound without data is silence of the stated length, two bytes a sample: 22050 samples
        // become 44100 bytes. The cleared format tag leads to the default case below, which never
        // reads the null pointer.
        c.length = sound->length > 0 ? static_cast<uint32_t>(sound->length) * 2u : 0u;
      }
      c.position = 0;
      c.samplesLeft = sound->length;
      if (sound->length <= 0 || c.length == 0) {
        // Unreadable at take-up: removed silently, the search goes on here.
        xMixerRemoveSound(c, i);
        // Here i stays put, because the removal moved the next sound into this slot.
        continue;
      }
      sound->started = 1;
      break;
    }
  }
  uint32_t left = c.length - c.position;
  uint32_t taken = 0;
  int produced = 0;
  const uint8_t* at = c.data == nullptr ? nullptr : c.data + c.position;
  switch (c.format.formatTag) {
    case kSoundFormatXima: {
      taken = std::min<uint32_t>(left, kXimaBlockBytes);
      const ImaStepTable* table = xMixerGlobals().imaTable.get();
      // Without a step table the block yields no samples, but position still moves on, so the
      // sound runs out instead of blocking the queue.
      produced = table == nullptr ? 0 : xDecodeXimaBlock(*table, at, taken, c.decode);
      break;
    }
    case kSoundFormatPcm: {
      taken = std::min(left, kPcmChunkBytes);
      produced = static_cast<int>(taken / 2);
      for (int k = 0; k < produced; ++k) {
        c.decode[k] = static_cast<int16_t>(at[2 * k] | (at[2 * k + 1] << 8));
      }
      break;
    }
    case kSoundFormatXmp: {
      taken = std::min<uint32_t>(left, c.format.blockAlign);
      // A zero block size would leave position where it is and the sound would never end.
      if (taken == 0) taken = left;
      produced = xDecodeXmpFrame(c.xmp, at, taken, c.decode);
      break;
    }
    case kSoundFormatTs: {
      // Frame sizes vary within a sound, so the first byte of each frame decides how far to move.
      taken = std::min(left, xTsFrameBytes(at[0]));
      produced = xDecodeTsFrame(c.ts, at, taken, c.decode);
      break;
    }
    default: {
      taken = std::min(left, kPcmChunkBytes);
      produced = static_cast<int>(taken / 2);
      std::memset(c.decode, 0, sizeof(int16_t) * static_cast<size_t>(produced));
      break;
    }
  }
  if (c.format.formatTag == kSoundFormatXmp || c.format.formatTag == kSoundFormatTs) {
    // The last frame is cut to the samples the sound still has.
    if (c.samplesLeft < produced) produced = c.samplesLeft < 0 ? 0 : c.samplesLeft;
    // An XMP sound of 2000 samples gets 1152 from its first frame, which leaves 848 for the
    // second.
    c.samplesLeft -= produced;
  }
  produced = std::clamp(produced, 0, kMixerDecodeSamples);
  c.decoded = static_cast<int16_t>(produced);
  c.consumed = 0;
  c.position += taken;
  return 1;
}

// The queue keeps the pointer, not a copy, so the JSound must outlive its stay there. The
// progress, time and state fields are reset just before it is added, which lets a finished sound
// be queued again once it has plays.
int16_t xMixerQueueSound(int16_t channel, JSound* sound) {
  xMixerState& s = xMixerGlobals();
  if (sound == nullptr) {
    if (channel < 0) {
      for (xMixerChannel& c : s.channels) xMixerFlushChannel(c);
      return 0;
    }
    if (!validChannel(channel)) return kMixerBadChannel;
    xMixerFlushChannel(s.channels[channel]);
    return 0;
  }
  if (!validChannel(channel)) return kMixerBadChannel;
  xMixerChannel& c = s.channels[channel];
  if (c.queued >= kMixerQueueSize) return kMixerQueueFull;
  if (sound->data != nullptr) {
    // The null channel matters: the channel may be in the middle of another sound, whose decoder
    // state must not be touched.
    sound->length = xMixerParseSound(nullptr, *sound);
    if (sound->length == 0) return kMixerUnknownFormat;
  }
  if (sound->playsRemaining <= 0) return kMixerNoPlays;
  sound->progress = 0;
  sound->done = 0;
  sound->startTime = 0;
  sound->endTime = 0;
  sound->started = 0;
  c.queue[c.queued++] = sound;
  return 0;
}

// A negative channel applies this to all four. Sounds stay queued here; with fewer plays left they
// simply are not taken up again.
int16_t xMixerFinishChannel(int16_t channel) {
  xMixerState& s = xMixerGlobals();
  if (channel > 3) return kMixerBadChannel;
  for (int n = 0; n < kMixerChannels; ++n) {
    if (channel >= 0 && n != channel) continue;
    xMixerChannel& c = s.channels[n];
    for (int i = 0; i < c.queued; ++i) {
      JSound* sound = c.queue[i];
      if (sound->playsRemaining <= 0) continue;
      // The sound being played has had its pass counted already: it ends
      // after this pass. A sound still waiting plays once.
      sound->playsRemaining = sound == c.current ? 0 : 1;
    }
  }
  return 0;
}

// Any channel number outside 0 to 3 asks about all four. A sound with no plays left still counts
// as long as it is in the queue.
int16_t xMixerChannelIdle(int16_t channel) {
  xMixerState& s = xMixerGlobals();
  if (validChannel(channel)) return s.channels[channel].queued == 0 ? 1 : 0;
  for (const xMixerChannel& c : s.channels) {
    if (c.queued != 0) return 0;
  }
  return 1;
}

// A channel number outside 0 to 3 sets all four. Setting target along with volume cancels a fade
// in progress.
void xMixerSetChannelVolume(int16_t volume, int16_t channel) {
  if (volume < 0) volume = 0;
  for (int n = 0; n < kMixerChannels; ++n) {
    if (validChannel(channel) && n != channel) continue;
    xMixerChannel& c = xMixerGlobals().channels[n];
    c.volume = volume;
    c.target = volume;
    c.step = 256;
  }
}

// Just records where the volume should go and how fast; the current volume is untouched here. The
// step is a size without direction, so a negative one becomes 0.
void xMixerFadeChannel(int16_t target, int16_t channel, int16_t step) {
  if (target < 0) target = 0;
  if (step < 0) step = 0;
  for (int n = 0; n < kMixerChannels; ++n) {
    if (validChannel(channel) && n != channel) continue;
    xMixerChannel& c = xMixerGlobals().channels[n];
    c.target = target;
    c.step = step;
  }
}

int16_t xMixerGetChannelVolume(int16_t channel) {
  return xMixerGlobals().channels[validChannel(channel) ? channel : 0].volume;
}
