/*
 * Mixes the running sound channels into a ring of wave buffers and keeps the output device fed.
 * StartChannel lists a channel and opens the device; a timer then drives Refill, which passes free
 * buffers through WriteBuffer to MixBuffer, where MixStream or MixEvent decodes each channel. The
 * channel list, buffers and headers are shared between the timer and callers under one reentrant
 * lock, while the handle and the last done time are atomics. A running timer must be stopped
 * without holding the lock, since a refill may be waiting for it. After enough silent mixes Refill
 * closes the device.
 */
#include "vimbo/sound/sound_mixer.h"

#include <algorithm>
#include <cstring>

#include "plat/mmtimer.h"
#include "vimbo/core/player_memory.h"
#include "vimbo/sound/sound_conversion.h"
#include "vimbo/sound/sound_decoder.h"
#include "vimbo/sound/sound_format.h"

namespace vimbo {
namespace {

// Capability bits of the 44.1 kHz formats (the platform names the 22 kHz ones).
constexpr plat::DWORD kFormat44Mono16 = 0x0400;

// A streaming channel's first mix fades in over the mix.
constexpr SoundEnvelopePoint kFadeIn[2] = {{0, 0, 0}, {2048, 32768, 32768}};

// Compares millisecond clocks that wrap around: 5 is later than 0xFFFFFFF0, as the difference is
// 21. Holds while the two times are less than 2^31 ms apart.
bool Later(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }

}  // namespace

SoundMixer& SoundMixer::Global() {
  // Destroyed with the library, so a host that loads and frees it keeps nothing.
  static SoundMixer mixer;
  return mixer;
}

// A timer passed in must outlive the mixer, as the destructor may still stop it.
SoundMixer::SoundMixer(MixerTimer* timer) : timer_(timer ? timer : &MultimediaMixerTimer()) {}

SoundMixer::~SoundMixer() { Shutdown(); }

// The lock has to be reentrant: StartChannel holds it while calling RemoveFinished, Open and
// StopAll, which take it again. The depth is touched only while the lock is held.
void SoundMixer::Lock() {
  lock_.enter();
  lockOwner_.store(plat::currentThreadId());
  ++lockDepth_;
}

void SoundMixer::Unlock() {
  // The owner is cleared before leaving; afterwards another thread could have stored its own id,
  // which this would wipe out.
  if (--lockDepth_ == 0) lockOwner_.store(0);
  lock_.leave();
}

// Needs no lock: only the calling thread stores its own id, so the comparison cannot turn true or
// false behind its back.
bool SoundMixer::HeldByCaller() const { return lockOwner_.load() == plat::currentThreadId(); }

void SoundMixer::Init() {
  if (initialised_) return;
  initialised_ = true;
  plat::TIMECAPS caps;
  timerPeriod_ = plat::timeGetDevCaps(&caps, sizeof caps) == plat::TIMERR_NOERROR ? std::max<uint32_t>(1, caps.wPeriodMin) : 1;
  // A period the system refuses is not ended later either.
  if (plat::timeBeginPeriod(timerPeriod_) != plat::TIMERR_NOERROR) timerPeriod_ = 0;
  // 0x0B is rate index 2 with the 16-bit and stereo flags: 22050 Hz, 1024 frames and 4096 bytes
  // per buffer. Open may lower it to what the device supports.
  outputFormat_ = 0x0B;
  bufferCount_ = kStartBuffers;
  firstOpen_ = true;
}

// The order matters: channels are dropped first, then Close takes the buffers back from the
// device, and only then may their memory go. Close is called outside the lock because it waits for
// the timer.
void SoundMixer::Shutdown() {
  StopAll();
  Close();
  Lock();
  FreeBuffers();
  Unlock();
  if (initialised_) {
    if (timerPeriod_) plat::timeEndPeriod(timerPeriod_);
    initialised_ = false;
  }
}

int SoundMixer::ChannelCount() {
  Lock();
  int n = 0;
  for (SoundChannel* c = channels_; c; c = c->next) ++n;
  Unlock();
  return n;
}

// Returns 1 only when kSyncNoMultiple finds the sound already playing; the other paths return 0,
// whether or not the channel was listed.
int SoundMixer::StartChannel(SoundChannel* channel) {
  if (!channel) return 0;
  channel->decoder = CreateSoundDecoder(channel->sound.format);
  if (!channel->decoder) return 0;
  const uint8_t format = SoundPcmFormat(channel->sound.format);
  if (channel->IsStreaming()) {
    std::fill(std::begin(channel->bufferSamples), std::end(channel->bufferSamples), 0);
    channel->lastDone = plat::multimediaTime();
  } else {
    if (channel->syncFlags & kSyncStop) {
      StopSound(channel->soundKey);
      return 0;
    }
    if ((channel->syncFlags & kSyncNoMultiple) && IsPlaying(channel->soundKey)) return 1;
    // In and out points count 44100 Hz samples, position and end count the sound's own frames: at
    // 11025 Hz an out point of 44100 becomes frame 11025.
    const int shift = SoundRateShift(format);
    channel->position = channel->inPoint >> shift;
    // A sample count beyond what the data holds ends where the data ends.
    int64_t end = std::min<int64_t>(channel->outPoint >> shift, channel->sound.sampleCount);
    int64_t decodable = DecodableFrames(channel->sound);
    if (decodable >= 0) end = std::min(end, decodable);
    channel->end = end;
    channel->envelopePosition = 0;
    // An empty range is never listed; MixEvent relies on this, as it would otherwise rewind
    // without getting any frames.
    if (channel->position >= channel->end) return 0;
    channel->decoder->Setup(channel->sound, true);
    // A null destination decodes up to the in point without output, so the first mix starts there.
    channel->decoder->Decompress(nullptr, static_cast<int32_t>(std::min<int64_t>(channel->position, INT32_MAX)));
  }
  Lock();
  RemoveFinished();
  // The list holds its own reference, which RemoveFinished gives back.
  channel->AddRef();
  channel->mixer = this;
  channel->next = nullptr;
  // New channels go to the tail, so when there are more than kMaxAudible, the ones listed earlier
  // are heard.
  SoundChannel** link = &channels_;
  while (*link) link = &(*link)->next;
  *link = channel;
  // The channel is listed before the device opens because Open may already mix its first buffers.
  // If opening fails, StopAll unlists the channel again and releases the reference taken above.
  if (!open_) Open();
  if (!open_) StopAll();
  Unlock();
  return 0;
}

// Marks and removes under one hold of the lock, so no mix runs between the two. The Stop methods
// differ only in the match they pass.
void SoundMixer::MarkDone(bool (*match)(const SoundChannel&, const void*), const void* what) {
  Lock();
  for (SoundChannel* c = channels_; c; c = c->next) {
    if (match(*c, what)) c->done = true;
  }
  RemoveFinished();
  Unlock();
}

void SoundMixer::StopAll() {
  MarkDone([](const SoundChannel&, const void*) { return true; }, nullptr);
}

void SoundMixer::StopTimelineSounds(const Timeline* timeline) {
  MarkDone([](const SoundChannel& c, const void* t) { return c.owner == t; }, timeline);
}

void SoundMixer::StopSound(const void* soundKey) {
  MarkDone([](const SoundChannel& c, const void* key) { return c.soundKey == key; }, soundKey);
}

void SoundMixer::StopChannel(SoundChannel* channel) {
  // Only addresses are compared, so a channel that is not listed matches nothing.
  MarkDone([](const SoundChannel& c, const void* target) { return &c == target; }, channel);
}

bool SoundMixer::IsPlaying(const void* soundKey) {
  Lock();
  bool playing = false;
  for (SoundChannel* c = channels_; c && !playing; c = c->next) playing = c->soundKey == soundKey && !c->done;
  Unlock();
  return playing;
}

// Walks by the link that points at each channel, so the head needs no special case. Played samples
// are counted before the channel leaves the list, and Release comes last because it may drop the
// final reference.
void SoundMixer::RemoveFinished() {
  Lock();
  SoundChannel** link = &channels_;
  while (SoundChannel* c = *link) {
    if (!c->done) {
      link = &c->next;
      continue;
    }
    *link = c->next;
    CountPlayed(*c);
    c->done = false;
    c->next = nullptr;
    c->mixer = nullptr;
    c->Release();
  }
  Unlock();
}

// Moves samples of finished writes from the per-buffer counts to played. Zeroing the count makes
// each write count once, however often this runs.
void SoundMixer::CountPlayed(SoundChannel& channel) {
  Lock();
  for (int i = 0; i < kMaxWaveBuffers; ++i) {
    if (channel.bufferSamples[i] == 0) continue;
    // The samples of a buffer's write are played once that write is done, or
    // once the buffer has been written again (which needs it done first).
    plat::DWORD flags = __atomic_load_n(&headers_[i].dwFlags, __ATOMIC_ACQUIRE);
    if (writes_[i] != channel.bufferWrite[i] || (flags & plat::WHDR_DONE)) {
      channel.played += channel.bufferSamples[i];
      channel.bufferSamples[i] = 0;
    }
  }
  Unlock();
}

// A stream's own lastDone is set when it starts, so a buffer finished before that cannot make its
// clock begin in the past.
uint32_t SoundMixer::LastDone(const SoundChannel& channel) const {
  uint32_t mixerDone = lastDone_.load();
  return Later(mixerDone, channel.lastDone) ? mixerDone : channel.lastDone;
}

// Runs in the driver's callback, where wave functions must not be called. It takes no lock either:
// Close resets the device while holding the lock, and that reset triggers these calls.
void SoundMixer::WaveOutDone(plat::HWAVEOUT, plat::UINT message, uintptr_t instance, uintptr_t, uintptr_t) {
  if (message != plat::MM_WOM_DONE) return;
  reinterpret_cast<SoundMixer*>(instance)->lastDone_.store(plat::multimediaTime());
}

void SoundMixer::Open() {
  Lock();
  if (open_) {
    Unlock();
    return;
  }
  plat::WAVEOUTCAPS caps;
  if (plat::waveOutGetDevCaps(plat::WAVE_MAPPER, caps) == plat::MMSYSERR_NOERROR) {
    if (!(caps.dwFormats & kFormat44Mono16) && SoundRateIndex(outputFormat_) > 2)
      outputFormat_ = static_cast<uint8_t>((outputFormat_ & ~0x0C) | (2 << 2));
    // Without 22050 Hz 16-bit mono the format drops to 11025 Hz and 8 bits, so 0x0B becomes 0x05;
    // without 16-bit stereo as well it ends as 0x04, mono.
    if (!(caps.dwFormats & plat::WAVE_FORMAT_2M16)) {
      if (SoundRateIndex(outputFormat_) > 1) outputFormat_ = static_cast<uint8_t>((outputFormat_ & ~0x0C) | (1 << 2));
      outputFormat_ &= ~2;
    }
    if (!(caps.dwFormats & plat::WAVE_FORMAT_2S16)) outputFormat_ &= ~1;
  }
  plat::WAVEFORMATEX wave;
  wave.wFormatTag = plat::WAVE_FORMAT_PCM;
  wave.nChannels = static_cast<plat::WORD>(SoundChannels(outputFormat_));
  wave.nSamplesPerSec = static_cast<plat::DWORD>(SoundRate(outputFormat_));
  wave.wBitsPerSample = SoundIs16Bit(outputFormat_) ? 16 : 8;
  wave.nBlockAlign = static_cast<plat::WORD>(wave.wBitsPerSample * wave.nChannels / 8);
  wave.nAvgBytesPerSec = wave.nSamplesPerSec * wave.nBlockAlign;
  plat::HWAVEOUT handle = nullptr;
  if (plat::waveOutOpen(&handle, device_, wave, reinterpret_cast<uintptr_t>(&SoundMixer::WaveOutDone),
                        reinterpret_cast<uintptr_t>(this), plat::CALLBACK_FUNCTION) != plat::MMSYSERR_NOERROR) {
    Unlock();
    return;
  }
  // Must be stored before the buffers are written, as WriteBuffer reads the handle from here and
  // does nothing without one.
  handle_.store(handle);
  open_ = true;
  silentMixes_ = 0;
  // Playing needs at least two buffers; WriteBuffer passes over later slots that got no memory.
  if (PrepareBuffers() && buffers_[0] && buffers_[1]) {
    const int prefill = firstOpen_ ? 4 : 2;
    // The first buffers queue silence as a lead, and the rest are mixed at once from the channels
    // already listed.
    for (int i = 0; i < bufferCount_; ++i) WriteBuffer(i, i < prefill);
    firstOpen_ = false;
    timerId_ = timer_->Start(kBufferMs / 2, kBufferMs / 4, this);
  } else {
    // No timer has been started yet, so closing under the lock has nothing to wait for.
    Close();
  }
  Unlock();
}

void SoundMixer::Close(bool onlyWhenQuiet) {
  if (!open_) return;
  // The timer goes first, outside the lock: stopping waits for a refill that
  // may be waiting for the lock.
  if (uint32_t id = timerId_.exchange(0)) timer_->Stop(id);
  Lock();
  if (onlyWhenQuiet && open_) {
    // A channel started while the timer was being stopped: the device stays.
    bool active = false;
    for (SoundChannel* c = channels_; c && !active; c = c->next) active = !c->done;
    if (active) {
      silentMixes_ = 0;
      // The timer was stopped above, so it has to run again or the device that stays open would
      // get no more buffers.
      if (!timerId_) timerId_ = timer_->Start(kBufferMs / 2, kBufferMs / 4, this);
      Unlock();
      return;
    }
  }
  // Taking the handle out first makes a Refill that comes later return without touching the
  // device.
  plat::HWAVEOUT handle = handle_.exchange(nullptr);
  if (handle) {
    // Reset hands back the queued buffers as done. They have to be unprepared before the device
    // closes, with up to 50 tries 1 ms apart while the driver still holds one.
    plat::waveOutReset(handle);
    for (auto& header : headers_) {
      if (!(header.dwFlags & plat::WHDR_PREPARED)) continue;
      for (int attempt = 0; attempt < 50; ++attempt) {
        if (plat::waveOutUnprepareHeader(handle, &header) != plat::WAVERR_STILLPLAYING) break;
        plat::sleepMilliseconds(1);
      }
    }
    plat::waveOutClose(handle);
  }
  // After the reset the headers are marked done, so samples that were still queued count as played
  // too.
  for (SoundChannel* c = channels_; c; c = c->next) CountPlayed(*c);
  open_ = false;
  Unlock();
}

bool SoundMixer::PrepareBuffers() {
  const int32_t samples = 2048 >> SoundRateShift(outputFormat_);
  if (buffers_[0] && samples == outputSamples_) return true;
  FreeBuffers();
  outputSamples_ = samples;
  bufferBytes_ = samples * SoundFrameBytes(outputFormat_);
  // Only the first bufferCount_ slots get memory. The headers of the others start with null data,
  // and Refill fills them in when it lengthens the ring.
  for (int i = 0; i < bufferCount_; ++i) buffers_[i] = static_cast<uint8_t*>(PlayerAlloc(static_cast<size_t>(bufferBytes_)));
  for (int i = 0; i < kMaxWaveBuffers; ++i) {
    headers_[i] = plat::WAVEHDR{};
    headers_[i].lpData = reinterpret_cast<char*>(buffers_[i]);
    headers_[i].dwBufferLength = static_cast<plat::DWORD>(bufferBytes_);
    headers_[i].dwUser = static_cast<uintptr_t>(i);
  }
  return true;
}

// The device must have given the buffers back before this. Clearing outputSamples_ goes with the
// freed memory, so PrepareBuffers starts afresh.
void SoundMixer::FreeBuffers() {
  for (auto& b : buffers_) {
    PlayerFree(b);
    b = nullptr;
  }
  for (auto& s : scratch_) {
    PlayerFree(s);
    s = nullptr;
  }
  outputSamples_ = 0;
}

bool SoundMixer::EnsureScratch() {
  if (scratch_[0]) return true;
  for (auto& s : scratch_) {
    s = static_cast<uint8_t*>(PlayerAlloc(kScratchBytes));
    if (!s) return false;
  }
  return true;
}

void SoundMixer::WriteBuffer(int index, bool silent) {
  plat::HWAVEOUT handle = handle_.load();
  if (!buffers_[index] || !handle) return;
  plat::WAVEHDR& header = headers_[index];
  header.lpData = reinterpret_cast<char*>(buffers_[index]);
  // A buffer the device still holds is being played: it is left as it is.
  if (plat::waveOutUnprepareHeader(handle, &header) != plat::MMSYSERR_NOERROR) return;
  // Counted before mixing, because CountPlayed takes a changed count as proof that the slot's
  // earlier write is over, and MixStream stamps the new one.
  ++writes_[index];
  if (silent) std::memset(buffers_[index], SoundSilenceByte(outputFormat_), static_cast<size_t>(bufferBytes_));
  else MixBuffer(index, buffers_[index]);
  // A buffer the device refused is left unprepared, so the next refill
  // writes it again instead of losing it from the ring.
  if (plat::waveOutPrepareHeader(handle, &header) != plat::MMSYSERR_NOERROR ||
      plat::waveOutWrite(handle, &header) != plat::MMSYSERR_NOERROR)
    (void)plat::waveOutUnprepareHeader(handle, &header);
}

// The first check spares the lock when no device is open; the second is needed because Close may
// have taken the handle while this thread waited.
void SoundMixer::Refill() {
  if (!handle_.load()) return;
  Lock();
  if (handle_.load()) {
    int written = 0;
    // The second pass picks up buffers that ran out while the first was mixing.
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < bufferCount_; ++i) {
        plat::DWORD flags = __atomic_load_n(&headers_[i].dwFlags, __ATOMIC_ACQUIRE);
        if ((flags & plat::WHDR_DONE) || !(flags & plat::WHDR_PREPARED)) {
          WriteBuffer(i, false);
          ++written;
        }
      }
    }
    // Starved: every buffer but one had run out. One more buffer in the ring;
    // the next refill writes it, as it is not prepared yet.
    if (written >= bufferCount_ - 1 && bufferCount_ < kMaxWaveBuffers) {
      if (!buffers_[bufferCount_]) buffers_[bufferCount_] = static_cast<uint8_t*>(PlayerAlloc(static_cast<size_t>(bufferBytes_)));
      headers_[bufferCount_].lpData = reinterpret_cast<char*>(buffers_[bufferCount_]);
      if (buffers_[bufferCount_]) ++bufferCount_;
    }
  }
  // More silent mixes in a row than the ring has buffers means the last audible one has been
  // played and reused.
  const bool quiet = silentMixes_ > bufferCount_;
  Unlock();
  // Closing stops the refill timer and waits for it, so a refill made while
  // this thread holds the lock (a paint under the UI thread's lock) leaves the
  // close to the timer's next refill.
  if (quiet && !HeldByCaller()) Close(true);
}

// out needs room for one whole buffer in the output format; index names the slot whose stream
// samples are counted.
void SoundMixer::MixInto(int index, uint8_t* out) {
  Lock();
  MixBuffer(index, out);
  Unlock();
}

void SoundMixer::MixBuffer(int index, uint8_t* out) {
  uint8_t* used[kMaxAudible];
  int sources = 0;
  bool active = false;
  const bool scratch = EnsureScratch();
  for (SoundChannel* c = channels_; c; c = c->next) {
    // A channel that MixEvent finished stays listed and is skipped here until the next
    // RemoveFinished.
    if (c->done || !c->decoder) continue;
    active = true;
    // Channels beyond kMaxAudible, or without scratch memory, get no destination. They still
    // advance, so they stay in time and can be heard later.
    uint8_t* destination = scratch && sources < kMaxAudible ? scratch_[sources] : nullptr;
    if (destination) used[sources++] = destination;
    const uint8_t format = SoundPcmFormat(c->sound.format);
    const int32_t frames = SoundMixFrames(format);
    const int frameBytes = SoundFrameBytes(format);
    if (c->IsStreaming()) MixStream(*c, index, destination, frames, frameBytes, format);
    else MixEvent(*c, destination, frames, frameBytes, format);
    if (destination) {
      uint8_t last[4];
      // Saved before the conversion, which overwrites it in place, and in the channel's own
      // format, as the next mix's conversion expects.
      std::memcpy(last, destination + (frames - 1) * frameBytes, static_cast<size_t>(frameBytes));
      // The first mix has no earlier frame; its own first frame stands in, so rate doubling does
      // not start from unset bytes.
      if (!c->hasPreviousFrame) std::memcpy(c->previousFrame, destination, static_cast<size_t>(frameBytes));
      ConvertSoundFormat(destination, format, outputFormat_, c->previousFrame);
      std::memcpy(c->previousFrame, last, static_cast<size_t>(frameBytes));
      c->hasPreviousFrame = true;
    }
    if (c->envelopeCount > 0) {
      if (destination) ApplyEnvelope(outputFormat_, destination, c->envelopePosition, c->envelope, c->envelopeCount);
      // Every mix covers 2048 samples at 44100 Hz whatever the formats, and the position moves on
      // even when the channel is not heard.
      c->envelopePosition += 2048;
    }
  }
  if (!active) ++silentMixes_;
  else silentMixes_ = 0;
  SumSources(outputFormat_, out, used, sources, outputSamples_ * SoundChannels(outputFormat_));
}

void SoundMixer::MixStream(SoundChannel& c, int index, uint8_t* destination, int32_t frames, int frameBytes,
                           uint8_t format) {
  // WriteBuffer has already raised writes_[index], so this books the slot's earlier samples before
  // the count is cleared for the new write.
  CountPlayed(c);
  c.bufferSamples[index] = 0;
  c.bufferWrite[index] = writes_[index];
  uint8_t* p = destination;
  int32_t left = frames;
  int calls = 0;
  while (left > 0) {
    // What is left of a block carries over in blockSamples, so a block may span several mixes.
    int32_t k = std::min(left, c.blockSamples);
    if (k <= 0) {
      // A stream that keeps delivering nothing playable leaves the rest of
      // this buffer silent rather than holding the lock.
      if (++calls > kMaxStreamCallsPerMix) {
        if (p) std::memset(p, SoundSilenceByte(format), static_cast<size_t>(left) * frameBytes);
        break;
      }
      // Asks for the next block. If it brings no samples, silence takes its place: for fed MP3
      // data a blockSeek of -100 gives 100 silent frames, otherwise samplesPerBlock frames. If the
      // count is still not positive, the loop asks again, up to the limit.
      c.starved = c.streamCallback(c.streamContext, c) == 0;
      if (c.blockSamples > 0) {
        c.silentPart = false;
      } else {
        c.silentPart = true;
        if (c.mp3Fed) {
          c.mp3Fed = false;
          if (c.blockSeek < 0) {
            c.blockSamples = -c.blockSeek;
            c.blockSeek = 0;
          }
        } else {
          c.blockSamples = c.sound.samplesPerBlock;
        }
      }
      continue;
    }
    if (c.silentPart) {
      if (p) std::memset(p, SoundSilenceByte(format), static_cast<size_t>(k) * frameBytes);
    } else {
      c.decoder->Decompress(p, k);
    }
    // Filler made while the stream has nothing to give is left out, so played does not run ahead
    // of the stream.
    if (!c.starved) c.bufferSamples[index] += k;
    if (p) p += static_cast<size_t>(k) * frameBytes;
    left -= k;
    c.blockSamples -= k;
  }
  // Applied before MixBuffer converts the data, hence in the channel's own format, and only to one
  // mix.
  if (c.fadeIn) {
    c.fadeIn = false;
    if (destination) ApplyEnvelope(format, destination, 0, kFadeIn, 2);
  }
}

void SoundMixer::MixEvent(SoundChannel& c, uint8_t* destination, int32_t frames, int frameBytes, uint8_t format) {
  uint8_t* p = destination;
  int32_t left = frames;
  while (left > 0) {
    int64_t k = std::min<int64_t>(left, c.end - c.position);
    if (k <= 0) {
      // Counted down after each run, so loops of 3 plays three times, and 0 or 1 plays once. The
      // rest of the mix is silence.
      if (--c.loops <= 0) {
        if (p) std::memset(p, SoundSilenceByte(format), static_cast<size_t>(left) * frameBytes);
        c.done = true;
        return;
      }
      // Rewinds within the same mix, so a loop has no gap. StartChannel has ensured that the in
      // point lies before end, so the next round yields frames.
      c.position = c.inPoint >> SoundRateShift(format);
      c.decoder->Setup(c.sound, true);
      c.decoder->Decompress(nullptr, static_cast<int32_t>(std::min<int64_t>(c.position, INT32_MAX)));
      continue;
    }
    c.decoder->Decompress(p, static_cast<int32_t>(k));
    if (p) p += static_cast<size_t>(k) * frameBytes;
    left -= static_cast<int32_t>(k);
    c.position += k;
  }
}

// With no device open this returns at once, so it may be called at any time while the library is
// loaded.
void MixerRefill() { SoundMixer::Global().Refill(); }

}  // namespace vimbo
