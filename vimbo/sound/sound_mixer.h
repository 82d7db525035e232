#pragma once
// The player's one sound output: every playing sound is a SoundChannel linked
// into the mixer, which keeps a ring of 4 to 32 wave-out buffers of 46 ms on
// the device the host named. A periodic timer, and the rasterizer every 32
// rows, refill the buffers the device has finished: each channel not done is
// decoded into a scratch buffer, converted to the output format, shaped by its
// envelope, and up to 8 channels are summed with clipping (later ones advance
// silently). The device opens when a channel starts and closes after more
// silent mixes in a row than there are buffers.
//
// Threads: the UI thread (starting and stopping channels, refills while it
// paints, tag work under Lock), the refill timer's thread and the wave-out
// callback's. One re-entrant lock guards the channels, the buffers and the
// decoders. The wave-out callback takes no lock and touches no channel: it
// only stamps the time of the last finished buffer. Played stream samples are
// counted under the lock from the buffers' done flags, so a channel freed at
// the same moment is never touched from the callback.
//
// Deliberate departures of the sound code are listed in vimbo/DEPARTURES.md.

#include <atomic>
#include <cstdint>

#include "plat/sync.h"
#include "plat/thread.h"
#include "plat/waveout.h"
#include "vimbo/sound/mixer_timer.h"
#include "vimbo/sound/sound_channel.h"

namespace vimbo {

class Timeline;

constexpr uint32_t kSyncNoMultiple = 1;
constexpr uint32_t kSyncStop = 2;

class SoundMixer {
 public:
  static constexpr int kStartBuffers = 4;
  static constexpr int kMaxAudible = 8;
  static constexpr int kScratchBytes = 8192;
  static constexpr uint32_t kBufferMs = 46;  // 2048 samples at 44.1 kHz
  // Stream callbacks one channel may make in one mix before the rest of its
  // buffer is left silent (a stream of empty blocks cannot hold the lock).
  static constexpr int kMaxStreamCallsPerMix = 64;

  // The process's mixer, the one the exports start and shut down.
  static SoundMixer& Global();

  // `timer` null: the platform's multimedia timer.
  explicit SoundMixer(MixerTimer* timer = nullptr);
  ~SoundMixer();
  SoundMixer(const SoundMixer&) = delete;
  SoundMixer& operator=(const SoundMixer&) = delete;

  // Raises the timer resolution; the output starts as 22050 Hz 16-bit stereo.
  void Init();
  // Stops every channel, closes the device, frees buffers and scratch.
  void Shutdown();
  // The wave-out device opened when a channel starts (WAVE_MAPPER: any).
  void SetDevice(plat::UINT device) { device_ = device; }

  // Links a channel (taking a reference): 0 when linked or when it has no
  // decoder or nothing to play, 1 when SyncNoMultiple found its sound playing.
  int StartChannel(SoundChannel* channel);
  void StopAll();
  void StopTimelineSounds(const Timeline* timeline);
  void StopSound(const void* soundKey);
  void StopChannel(SoundChannel* channel);
  bool IsPlaying(const void* soundKey);

  // The refill pass (MixerRefill): writes every finished buffer.
  void Refill();

  // Stream samples of a channel's finished buffers moved into its played
  // count; under the lock.
  void CountPlayed(SoundChannel& channel);
  // The later of the channel's start and the last finished buffer (ms).
  uint32_t LastDone(const SoundChannel& channel) const;

  void Lock();
  void Unlock();

  // State, for tests and the benchmark.
  bool IsOpen() const { return open_; }
  int BufferCount() const { return bufferCount_; }
  uint8_t OutputFormat() const { return outputFormat_; }
  int SilentMixes() const { return silentMixes_; }
  int ChannelCount();
  // Mixes buffer `index` into `out` as a refill would (the benchmark's loop).
  void MixInto(int index, uint8_t* out);

 private:
  static void WaveOutDone(plat::HWAVEOUT device, plat::UINT message, uintptr_t instance, uintptr_t header,
                          uintptr_t);
  void Open();
  // `onlyWhenQuiet`: keeps the device when a channel has started meanwhile.
  void Close(bool onlyWhenQuiet = false);
  bool PrepareBuffers();
  void FreeBuffers();
  bool EnsureScratch();
  void WriteBuffer(int index, bool silent);
  void MixBuffer(int index, uint8_t* out);
  void MixStream(SoundChannel& channel, int index, uint8_t* destination, int32_t frames, int frameBytes,
                 uint8_t format);
  void MixEvent(SoundChannel& channel, uint8_t* destination, int32_t frames, int frameBytes, uint8_t format);
  void RemoveFinished();
  void MarkDone(bool (*match)(const SoundChannel&, const void*), const void* what);
  bool HeldByCaller() const;

  MixerTimer* timer_;
  plat::CriticalSection lock_;
  std::atomic<plat::ThreadId> lockOwner_{0};
  int lockDepth_ = 0;

  plat::UINT device_ = plat::WAVE_MAPPER;
  std::atomic<plat::HWAVEOUT> handle_{nullptr};
  bool open_ = false;
  bool initialised_ = false;
  uint8_t outputFormat_ = 0x0B;  // 22050 Hz, 16-bit, stereo
  uint32_t timerPeriod_ = 1;
  std::atomic<uint32_t> timerId_{0};
  SoundChannel* channels_ = nullptr;
  int silentMixes_ = 0;
  int bufferCount_ = kStartBuffers;
  bool firstOpen_ = true;
  int32_t outputSamples_ = 0;
  int32_t bufferBytes_ = 0;
  uint8_t* buffers_[kMaxWaveBuffers] = {};
  plat::WAVEHDR headers_[kMaxWaveBuffers];
  uint32_t writes_[kMaxWaveBuffers] = {};
  uint8_t* scratch_[kMaxAudible] = {};
  std::atomic<uint32_t> lastDone_{0};
};

// The refill pass of the process's mixer (the rasterizer's hook).
void MixerRefill();

}  // namespace vimbo
