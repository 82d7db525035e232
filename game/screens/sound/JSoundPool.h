#pragma once
// The fixed pool of 128 sound headers the mixer sound player hands to the
// mixer: it loads sound resources into headers, queues them and frees them
// once the mixer is done with them. One pool for the process (module-level),
// allocated by Start and freed by Stop. Game thread only; failures raise
// (no memory 1, no free header 39, a full channel 8, other mixer refusals 40
// with the mixer's code as the subject).

#include <cstdint>

#include "duvo/media/JSound.h"

class SrfFileTable;

// A header: the mixer's fields first, then the pool's own.
struct PooledSound {
  JSound mixer;
  void* data = nullptr;   // the loaded resource block, null for silence
  uint8_t inUse = 0;
  uint8_t holdsData = 0;  // the block belongs to the header and goes with it
  uint8_t action = 0;     // when done: 0 nothing, 1 free the data, 2 free the header
  uint8_t queued = 0;     // handed to the mixer and not yet collected
  int16_t spare = 0;      // cleared on every load and queue
};

// What Queue raises for a full channel queue (the mixer's own code 8); the
// sound players catch it and report the sound as started and ended at once.
constexpr int16_t kPoolQueueFull = 8;

class JSoundPool {
 public:
  static constexpr int kHeaders = 128;
  static constexpr uint32_t kCollectIntervalMs = 1000;

  enum Action : uint8_t { kKeep = 0, kFreeData = 1, kFreeHeader = 2 };

  // Allocates the block (an allocated block stays as it is).
  static void Start();
  // Flushes the four mixer channels, frees every header in use and the block.
  static void Stop();
  static bool IsStarted();

  // The first free header, cleared; raises 39 when none is free.
  static PooledSound* Alloc();
  // A header holding resource (tag, id) loaded from any file of the table;
  // the loader's errors (6 for a missing resource) pass through.
  static PooledSound* LoadFromResource(SrfFileTable* table, uint32_t tag, int32_t id);
  // A header without data, ms x 441 / 20 samples long.
  static PooledSound* Silence(uint32_t ms);

  static void Queue(PooledSound* sound, int16_t channel, uint16_t progressScale, int16_t plays, uint8_t action);
  // Queues with action 2 and clears the caller's pointer.
  static void QueueAndForget(PooledSound*& sound, int16_t channel, uint16_t progressScale, int16_t plays);
  static void PlaySilence(uint32_t ms, int16_t channel);
  static void FlushChannel(int16_t channel);
  static void FinishChannel(int16_t channel);

  // Frees the header (and its data when it holds them).
  static void Free(PooledSound* sound);
  static void FreeRef(PooledSound*& sound);
  // A queued header the mixer has not finished is freed by the collection;
  // anything else now. The pointer is cleared.
  static void FreeWhenDone(PooledSound*& sound);

  // At most once per kCollectIntervalMs unless forced.
  static void Collect(bool force);
  // Every header in use, queued and done: not queued, then its action.
  static void CollectNow();

  // Length in milliseconds (samples x 20 / 441).
  static uint32_t LengthMs(const PooledSound* sound);

  // Inspection for tests.
  static int InUseCount();
};
