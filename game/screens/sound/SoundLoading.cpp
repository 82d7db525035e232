#include "game/screens/sound/SoundLoading.h"

#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/media/SrfManager.h"
#include "game/screens/sound/JSoundPool.h"
#include "game/screens/sound/SoundEntry.h"

int16_t xLoadSoundHeader(SoundEntry& e, SrfFileTable* table) {
  PooledSound* sound = nullptr;
  const int16_t code =
      xGuard([&] { sound = JSoundPool::LoadFromResource(table, SrfManager::TypeTag(e.typeName), e.resourceId); });
  if (code == ERR_RESOURCE_MISSING) {
    xErrorCode = 0;
    e.unavailable = 1;
    e.lengthMs = 0;
    return 0;
  }
  if (code) return code;
  e.lengthMs = static_cast<int32_t>(JSoundPool::LengthMs(sound));
  if (e.lengthMs == 0) {
    // Damaged or of a format the mixer does not play: treated as missing, so
    // queueing it can never fail the game.
    JSoundPool::FreeRef(sound);
    e.unavailable = 1;
    return 0;
  }
  e.sound = sound;
  return 0;
}
