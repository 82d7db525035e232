#pragma once
// The game's twenty sound effects by number, for every screen part that
// makes short sounds. The effects are loaded once into a table all sets
// share; each set plays them through its own sound player instance and
// tells its parent when one starts (ET_EffectStarted 80) and ends
// (ET_EffectFinished 81), sent at once and without argument.

#include <cstdint>

#include "duvo/core/EventHandler.h"

class SoundPlayer;

class SoundEffectSet : public EventHandler {
 public:
  static constexpr int32_t kTypes = 20;

  // With the owner flag this set owns the shared table and empties it.
  SoundEffectSet(EventHandler* parent, int16_t owner);
  ~SoundEffectSet() override;

  int HandleEvent(Msg& event) override;

  // Gets and starts this set's player.
  void Attach();
  // Loads the type's sound once for every set (types 1-20).
  void Load(int32_t type);
  void Unload(int32_t type);
  // Plays a loaded type; a type not loaded does nothing.
  void Play(int32_t type, int32_t plays, int32_t channel);
  void StopChannel(int32_t channel);
  // Types 1-11, then 13-20, then 12.
  void PreloadAll();
  void UnloadAll();
  // The type whose entry is argument 0 of a sound notice, or -1.
  static int32_t FindType(const Msg& notice);
  // Mutes channels 3 and 1 together; 1 when both were muted before.
  static int16_t SetEffectsMuted(int16_t muted);

  // The sound resource of a type (any other number is the id itself).
  static int32_t ResourceIdOf(int32_t type);
  // The table's entry of a type, -1 when not loaded.
  static int32_t EntryOf(int32_t type);
  SoundPlayer* Player() const { return player_; }

 private:
  static bool ValidType(int32_t type) { return type >= 1 && type <= kTypes; }
  SoundPlayer* player_ = nullptr;
};
