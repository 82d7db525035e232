/*
 * Handles a channel's lifetime and estimates how far its stream has played. Channels live in
 * player memory, so Release runs the destructor by hand, which destroys the decoder, and then
 * frees the block.
 */
#include "vimbo/sound/sound_channel.h"

#include <algorithm>
#include <new>

#include "plat/mmtimer.h"
#include "vimbo/core/player_memory.h"
#include "vimbo/sound/sound_decoder.h"
#include "vimbo/sound/sound_format.h"
#include "vimbo/sound/sound_mixer.h"

namespace vimbo {

SoundChannel* SoundChannel::Create() {
  void* memory = PlayerAlloc(sizeof(SoundChannel));
  return memory ? new (memory) SoundChannel() : nullptr;
}

SoundChannel::~SoundChannel() { DestroySoundDecoder(decoder); }

void SoundChannel::Release() {
  if (--references > 0) return;
  this->~SoundChannel();
  PlayerFree(this);
}

void SoundChannel::Remove() {
  if (mixer) mixer->StopChannel(this);
}

void SoundChannel::TakeSoundInfo(const SoundInfo& info) {
  syncFlags = info.syncFlags;
  loops = info.loopCount;
  inPoint = info.inPoint;
  outPoint = info.hasOutPoint ? int64_t{info.outPoint} : INT32_MAX;
  // The clamp keeps the copy below inside the fixed envelope array.
  envelopeCount = std::clamp(info.envelopeCount, 0, SoundInfo::kMaxEnvelopePoints);
  std::copy(info.envelope, info.envelope + envelopeCount, envelope);
}

int SoundChannel::StreamFrame() {
  // A stream head without samples per block was refused; no division here.
  const int64_t perBlock = sound.samplesPerBlock;
  if (!mixer || perBlock <= 0) return 0;
  mixer->CountPlayed(*this);
  int64_t t = 0;
  if (!starved) {
    int32_t since = static_cast<int32_t>(plat::multimediaTime() - mixer->LastDone(*this));
    t = std::clamp(since, 0, 63);
  }
  // Elapsed time since the last finished buffer is added at about 44 samples per millisecond,
  // scaled down by the rate shift, and half a block rounds to the nearest frame. With 10000
  // played, 20 ms, shift 0 and 1000 per block: 11380 / 1000 = 11.
  const int64_t frame = (played + ((t * 44) >> SoundRateShift(sound.format)) + perBlock / 2) / perBlock;
  return static_cast<int>(std::min<int64_t>(frame, INT32_MAX));
}

}  // namespace vimbo
