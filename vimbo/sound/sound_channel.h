#pragma once
// One playing sound: an event sound of a StartSound tag, or the streaming
// sound of a timeline. Made by its starter with one reference, linked into
// the mixer by SoundMixer::StartChannel (the mixer's reference), marked done
// when its data and loops end or when stopped, unlinked by the next
// SoundMixer::RemoveFinished, destroyed with its last reference.
//
// Every field is the mixer's, used under its lock, except the played-sample
// hand-over: the wave-out callback only bumps the mixer's per-buffer done
// counters, and the counts are moved into `played` under the lock.

#include <cstdint>

#include "vimbo/core/character_entry.h"
#include "vimbo/core/sound_info.h"

namespace vimbo {

class SoundDecoder;
class SoundMixer;
class Timeline;

constexpr int kMaxWaveBuffers = 32;

class SoundChannel {
 public:
  // Asked for the next stream block when the current one runs out; returns
  // 0 when nothing could be read (the channel is then starved).
  using StreamCallback = int (*)(void* context, SoundChannel& channel);

  // A new channel with one reference; null when memory runs out.
  static SoundChannel* Create();
  void AddRef() { ++references; }
  // Drops a reference; the last one destroys the channel and its decoder.
  void Release();
  // Stops the channel in its mixer when it is linked.
  void Remove();

  bool IsStreaming() const { return streamCallback != nullptr; }
  // Linked into a mixer and not done.
  bool IsActive() const { return mixer != nullptr && !done; }
  // The stream frame the played samples have reached (0 when not linked).
  int StreamFrame();
  // Takes SOUNDINFO's envelope, sync flags, loops and in and out points.
  void TakeSoundInfo(const SoundInfo& info);

  SoundMixer* mixer = nullptr;
  SoundChannel* next = nullptr;
  int references = 1;
  bool done = false;
  Timeline* owner = nullptr;  // compared only, never followed: a sprite's timeline may be gone
  // The sound played, copied: its character may be freed while it plays.
  SoundRecord sound;
  // Identifies the sound character for StopSound and IsPlaying (compared only).
  const void* soundKey = nullptr;
  int envelopeCount = 0;
  SoundEnvelopePoint envelope[SoundInfo::kMaxEnvelopePoints];
  uint32_t syncFlags = 0;
  int32_t loops = 0;
  int64_t inPoint = 0;
  int64_t outPoint = INT32_MAX;
  StreamCallback streamCallback = nullptr;
  void* streamContext = nullptr;
  // Stream samples mixed into each wave-out buffer, and the write of that
  // buffer they belong to; moved to `played` once that write has finished.
  int32_t bufferSamples[kMaxWaveBuffers] = {};
  uint32_t bufferWrite[kMaxWaveBuffers] = {};
  int64_t played = 0;
  uint32_t lastDone = 0;  // ms, masked to 31 bits
  int32_t blockSamples = 0;
  int32_t blockSeek = 0;
  bool mp3Fed = false;
  bool fadeIn = true;
  bool silentPart = false;
  bool starved = false;
  int64_t envelopePosition = 0;
  int64_t position = 0;
  int64_t end = 0;
  uint8_t previousFrame[4] = {};
  bool hasPreviousFrame = false;
  SoundDecoder* decoder = nullptr;

 private:
  SoundChannel() = default;
  ~SoundChannel();
  friend class SoundMixer;
};

}  // namespace vimbo
