/*
 * Hands out sound headers from one module-level block, queues them on the mixer's channels and
 * takes them back. A header goes from Alloc through a load or Silence to Queue; once the mixer
 * sets its done flag, CollectNow clears queued and carries out the action left by the queue call.
 * Until then the mixer still reads the header, so Free and FreeWhenDone only mark a busy one for
 * that later pass. Start has to run before the first Alloc, and Stop ends the life of every header
 * pointer.
 */
#include "game/screens/sound/JSoundPool.h"

#include <new>
#include <string>

#include "duvo/core/xClock.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/media/SrfFileTable.h"
#include "duvo/media/xMixer.h"
#include "duvo/media/xResource.h"

namespace {

PooledSound* block = nullptr;
uint32_t lastCollection = 0;
bool collectedOnce = false;

// A header that does not hold its data just drops the pointers, which is how a block taken over by
// another header survives the end of the first one.
void releaseData(PooledSound* sound) {
  if (sound->holdsData && sound->data) xFreeResource(sound->data);
  sound->data = nullptr;
  sound->holdsData = 0;
  sound->mixer.data = nullptr;
  sound->mixer.dataSize = 0;
}

void freeHeader(PooledSound* sound) {
  releaseData(sound);
  *sound = PooledSound{};
}

// Still in the mixer's hands: the mixer reads the header and its data until
// it marks the sound done.
bool busyInMixer(const PooledSound* sound) { return sound->queued && !sound->mixer.done; }

void raiseMixerCode(int16_t code) {
  if (code == kMixerQueueFull) xThrow(kPoolQueueFull);
  xSetErrorSubject(std::to_string(code).c_str());
  xThrow(ERR_MIXER_QUEUE);
}

}  // namespace

void JSoundPool::Start() {
  if (block) return;
  block = new (std::nothrow) PooledSound[kHeaders];
  if (!block) xThrow(ERR_NO_MEMORY);
}

void JSoundPool::Stop() {
  if (!block) return;
  (void)xMixerQueueSound(-1, nullptr);
  // The headers are freed here without asking whether the mixer is done with them, so the flush of
  // all channels has to come first.
  for (int i = 0; i < kHeaders; ++i)
    if (block[i].inUse) freeHeader(&block[i]);
  delete[] block;
  block = nullptr;
}

bool JSoundPool::IsStarted() { return block != nullptr; }

PooledSound* JSoundPool::Alloc() {
  if (!block) xThrow(ERR_NO_JSOUND_HEADER);
  for (int i = 0; i < kHeaders; ++i) {
    if (block[i].inUse) continue;
    block[i] = PooledSound{};
    block[i].inUse = 1;
    return &block[i];
  }
  xThrow(ERR_NO_JSOUND_HEADER);
  return nullptr;
}

PooledSound* JSoundPool::LoadFromResource(SrfFileTable* table, uint32_t tag, int32_t id) {
  // No table: the file could not be found, which a load reports as a missing resource.
  if (!table) xThrow(ERR_RESOURCE_MISSING);
  PooledSound* sound = Alloc();
  void* data = nullptr;
  // The load is guarded so that a failure gives the header back before the error is passed on;
  // otherwise each failed load would use up one of the pool's headers.
  const int16_t code = xGuard([&] { data = table->LoadResource(tag, id, kSrfAnyFile); });
  if (code) {
    freeHeader(sound);
    xThrow(code);
  }
  sound->data = data;
  sound->holdsData = 1;
  sound->mixer.data = static_cast<const uint8_t*>(data);
  sound->mixer.dataSize = xResourceSize(data);
  sound->mixer.length = xMixerSoundLength(data, sound->mixer.dataSize);
  return sound;
}

PooledSound* JSoundPool::Silence(uint32_t ms) {
  PooledSound* sound = Alloc();
  // 1000 ms become 22050 samples. The product is taken in 64 bits because ms x 441 overflows 32
  // bits above 9,739,155 ms.
  sound->mixer.length = static_cast<int32_t>(static_cast<uint64_t>(ms) * 441u / 20u);
  return sound;
}

void JSoundPool::Queue(PooledSound* sound, int16_t channel, uint16_t progressScale, int16_t plays, uint8_t action) {
  if (!sound) return;
  sound->mixer.data = static_cast<const uint8_t*>(sound->data);
  sound->mixer.progressScale = progressScale;
  sound->mixer.playsRemaining = plays;
  sound->action = action;
  sound->spare = 0;
  sound->queued = 1;
  const int16_t code = xMixerQueueSound(channel, &sound->mixer);
  if (code) {
    // A refused header will not be marked done by the mixer; left as queued it would count as busy
    // and Free would not release it.
    sound->queued = 0;
    raiseMixerCode(code);
  }
}

// The pointer is cleared only after Queue returns. When Queue raises, the caller still owns the
// header and has to free it, as PlaySilence does.
void JSoundPool::QueueAndForget(PooledSound*& sound, int16_t channel, uint16_t progressScale, int16_t plays) {
  Queue(sound, channel, progressScale, plays, kFreeHeader);
  sound = nullptr;
}

void JSoundPool::PlaySilence(uint32_t ms, int16_t channel) {
  PooledSound* sound = Silence(ms);
  const int16_t code = xGuard([&] { QueueAndForget(sound, channel, 100, 1); });
  if (code) {
    Free(sound);
    xThrow(code);
  }
}

void JSoundPool::FlushChannel(int16_t channel) { (void)xMixerQueueSound(channel, nullptr); }

void JSoundPool::FinishChannel(int16_t channel) { (void)xMixerFinishChannel(channel); }

void JSoundPool::Free(PooledSound* sound) {
  if (!sound || !sound->inUse) return;
  // A header the mixer still plays is left to the collection, which frees it
  // once the mixer is done: freeing its data now would pull it from under
  // the mixer.
  if (busyInMixer(sound)) {
    sound->action = kFreeHeader;
    return;
  }
  freeHeader(sound);
}

void JSoundPool::FreeRef(PooledSound*& sound) {
  Free(sound);
  sound = nullptr;
}

void JSoundPool::FreeWhenDone(PooledSound*& sound) {
  if (sound && busyInMixer(sound)) {
    sound->action = kFreeHeader;
  } else {
    Free(sound);
  }
  sound = nullptr;
}

void JSoundPool::Collect(bool force) {
  const uint32_t now = xGetMilliseconds();
  // The unsigned difference stays right when the counter wraps: from 0xFFFFFF00 to 0x100 is 512
  // ms, still too soon.
  if (!force && collectedOnce && now - lastCollection < kCollectIntervalMs) return;
  lastCollection = now;
  collectedOnce = true;
  CollectNow();
}

void JSoundPool::CollectNow() {
  if (!block) return;
  for (int i = 0; i < kHeaders; ++i) {
    PooledSound& sound = block[i];
    if (!sound.inUse || !sound.queued || !sound.mixer.done) continue;
    // With kKeep this is all that happens: the header and its data stay with their owner, who can
    // read the done flag and queue it again.
    sound.queued = 0;
    if (sound.action == kFreeData) {
      releaseData(&sound);
    } else if (sound.action == kFreeHeader) {
      freeHeader(&sound);
    }
  }
}

// Rounds down, so very short silences come back as 0: 1 ms gives 22 samples, and 22 x 20 / 441 is
// 0.
uint32_t JSoundPool::LengthMs(const PooledSound* sound) {
  if (!sound) return 0;
  uint64_t samples = 0;
  if (sound->data) {
    const int32_t length = xMixerSoundLength(sound->data, xResourceSize(sound->data));
    samples = length > 0 ? static_cast<uint64_t>(length) : 0;
  } else {
    samples = sound->mixer.length > 0 ? static_cast<uint64_t>(sound->mixer.length) : 0;
  }
  return static_cast<uint32_t>(samples * 20u / 441u);
}

int JSoundPool::InUseCount() {
  if (!block) return 0;
  int n = 0;
  for (int i = 0; i < kHeaders; ++i) n += block[i].inUse ? 1 : 0;
  return n;
}
