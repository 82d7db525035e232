#pragma once
// The game's sound output layer. One master instance (made by the game
// client) owns the table of 128 loaded sounds, the four channel volumes and
// mute flags and the master volume, and drives the output each step; every
// screen part that makes sound owns an instance of its own, registered with
// the master, which receives the start and end notices of the sounds it
// plays (ET_SoundStarted 67, ET_SoundFinished 68, argument 0 = the entry)
// and posts them to its parent while it is active.
//
// Two variants: MixerSoundPlayer plays through the mixer; SilentSoundPlayer
// (sound switched off) only keeps time, so screens that wait for a sound
// still go on. A missing or unplayable sound never fails: its length is 0
// and playing it reports its start and end at once.
//
// Channels, the same four everywhere: 0 music, 1 second effects channel,
// 2 host voice (the mixer ducks the others under it), 3 sound effects.
// Game thread only; failures raise (35 for a full table; the power-up codes
// of PowerUpMixer).

#include <cstdint>

#include "duvo/core/EventHandler.h"
#include "game/screens/sound/PlayerClock.h"
#include "game/screens/sound/SoundEntry.h"

class SrfFileTable;

constexpr int kSoundChannels = 4;
constexpr int kMaxSounds = 128;
enum SoundChannel : int32_t {
  kMusicChannel = 0,
  kSecondEffectsChannel = 1,
  kHostVoiceChannel = 2,
  kEffectsChannel = 3,
};

class SoundPlayer : public EventHandler {
 public:
  SoundPlayer(EventHandler* owner, int16_t master);
  ~SoundPlayer() override;

  void execute() override;
  int HandleEvent(Msg& event) override;

  // The virtual operations of a player, in slot order.
  virtual void Start();
  // Loads resource (id, type) into `entry`, or into the first free entry
  // for -1; returns the entry. Raises 35 when the table is full.
  virtual int32_t LoadSound(int32_t id, const char* type, int32_t entry);
  virtual void UnloadSound(int32_t entry);
  virtual void PlaySound(int32_t channel, int32_t entry, int32_t plays, int16_t flush);
  // -1 stops all four channels.
  virtual void StopChannel(int32_t channel);
  // Milliseconds of one play; 0 for an unavailable sound.
  virtual int32_t GetSoundLength(int32_t entry);
  virtual void ApplyVolumes();
  virtual void Suspend();
  virtual void Resume();
  virtual int32_t LoadSoundData(SrfFileTable* table, int32_t id, const char* type, int32_t entry);
  virtual void ReleaseSound(int32_t entry);

  bool IsMaster() const { return isMaster_ != 0; }
  // Posts ET_SoundStarted then ET_SoundFinished for `entry` to the parent.
  void ReportAtOnce(int32_t entry);
  // Sends the notice (argument 0 = entry) at once to the entry's notified player.
  static void Notify(int32_t code, int32_t entry);
  SoundPlayer* Master() const { return master_; }

 protected:
  // The variants' destructors give back what this instance still holds:
  // sounds it loaded go to the master (they may be shared, as the effects
  // are), or are unloaded when there is none; its notices stop.
  void ReleaseHoldings();
  // Makes `heir` the owner of a loaded entry.
  virtual void HandOver(int32_t entry, SoundPlayer* heir);
  static bool ValidEntry(int32_t entry) { return entry >= 0 && entry < kMaxSounds; }
  static bool ValidChannel(int32_t channel) { return channel >= 0 && channel < kSoundChannels; }
  // LoadSound through the resource manager: the base load, the file opened
  // for this instance, LoadSoundData, the file released again unless
  // `keepOpen` (and always when the load failed, which keeps no entry).
  int32_t LoadFromItsFile(int32_t id, const char* type, int32_t entry, bool keepOpen);
  // The resource manager's entry of (id, type), or -1.
  static int32_t ResourceIndex(int32_t id, const char* type);

 private:
  void SaveForRestore(int32_t resourceIndex);
  void Restore(int32_t resourceIndex);

  SoundPlayer* master_ = nullptr;
  int16_t isMaster_ = 0;
  // Entries released on ET_ResourceRelease, reloaded on ET_ResourceRestore:
  // every one of them, so a swap loses no sound of this instance.
  struct Saved {
    int32_t entry;
    int32_t resourceIndex;
  };
  Saved saved_[kMaxSounds];
  int32_t savedCount_ = 0;
};

// The state the players share (one set for the process, owned by the master).
struct SoundPlayerShared {
  SoundPlayer* master = nullptr;
  int16_t variant = 0;  // 0 not chosen, 1 silent, 2 mixer
  int16_t soundOff = 0;
  double masterVolume = 1.0;
  double channelVolume[kSoundChannels] = {1.0, 1.0, 1.0, 1.0};
  int16_t muted[kSoundChannels] = {};
  int16_t settingsChanged = 0;
  int16_t suspended = 0;
  SoundEntry entries[kMaxSounds];
  // Master side of the variant in use.
  PlayerClock clock;
  uint32_t channelEnd[kSoundChannels] = {};  // 0: nothing scheduled
  ResumeEntry resume[kMaxSounds];
};
SoundPlayerShared& xSoundPlayers();

enum SoundVariant : int16_t { kSoundVariantNone = 0, kSoundVariantSilent = 1, kSoundVariantMixer = 2 };

// A new instance of the chosen variant (null when none is known). The first
// call chooses: silent when sound is switched off, else the mixer powered up
// (its failure is raised to the caller).
SoundPlayer* GetSoundPlayer(EventHandler* owner, int16_t master);
// Chooses the variant once; returns it.
int16_t PowerUpSound();
// xMixerPowerup(-1, 64): 1 raises 16, 2 raises 17, 3 raises 18, 4 raises 1,
// 5 raises 2, any other non-zero code 36 with the code as the subject.
void PowerUpMixer();
// Sound switched off (the client INI's NoSoundSupport); read at the first GetSoundPlayer.
void SetSoundOff(int16_t off);
// Forgets the chosen variant once no master exists (for a new game client, and tests).
void ResetSoundVariant();

void SetSoundVolume(int32_t channel, double volume);
double GetSoundVolume(int32_t channel);
// Returns the old flag.
int16_t SetSoundMuted(int32_t channel, int16_t muted);
int16_t GetSoundMuted(int32_t channel);
void SetMasterSoundVolume(double volume);
double GetMasterSoundVolume();
int16_t SetMusicMuted(int16_t muted);
int16_t GetMusicMuted();
void SetHostVoiceVolume(double volume);
double GetHostVoiceVolume();
int16_t SetHostVoiceMuted(int16_t muted);
int16_t GetHostVoiceMuted();
int16_t GetEffectsMuted();
