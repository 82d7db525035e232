/*
 * Turns a movie's sound requests into mixer channels and reads the streaming channel's position
 * back to pace the frames. An event channel is left to the mixer once started, while a streaming
 * channel stays referenced by its timeline until StopStreamSound.
 */
#include "vimbo/sound/sounding_player.h"

#include "vimbo/sound/stream_sound.h"

namespace vimbo {

SoundingPlayer::SoundingPlayer(PlayerHost* host, SoundMixer* mixer)
    : MoviePlayer(host), mixer_(mixer ? mixer : &SoundMixer::Global()) {}

SoundingPlayer::~SoundingPlayer() {
  // The base's teardown can no longer reach these overrides: every sound of
  // the movie ends here, before its bytes go.
  mixer_->Lock();
  StopPlay();
  scene.ForEachTimeline([](Timeline* t) { t->StopSounds(); });
  StopAllSounds();
  mixer_->Unlock();
}

int SoundingPlayer::StreamSyncLead(Timeline** sync) {
  *sync = nullptr;
  int lead = -1;
  // The first timeline with an active, unstarved stream sets the pace: stream frame 12 against
  // timeline frame 10 gives 2. A real lead can also be -1, so only a null `*sync` means no stream.
  scene.ForEachTimeline([&](Timeline* t) {
    if (*sync) return;
    SoundChannel* channel = t->streamChannel;
    if (!channel || !channel->IsActive() || channel->starved) return;
    *sync = t;
    lead = channel->StreamFrame() - t->frame;
  });
  return lead;
}

bool SoundingPlayer::StreamAllowsAdvance(Timeline& t) {
  SoundChannel* channel = t.streamChannel;
  return !channel || !channel->IsActive() || channel->StreamFrame() >= t.frame || t.streamEnded;
}

void SoundingPlayer::StartEventSound(Timeline& timeline, CharacterEntry& sound, const SoundInfo& info) {
  SoundChannel* channel = SoundChannel::Create();
  if (!channel) return;
  channel->sound = sound.sound;
  channel->soundKey = &sound;
  channel->owner = &timeline;
  channel->TakeSoundInfo(info);
  mixer_->StartChannel(channel);
  // Drops the creating reference; a linked channel lives on by the mixer's own.
  channel->Release();
}

void SoundingPlayer::StartStreamSound(Timeline& timeline) { vimbo::StartStreamSound(timeline, *mixer_); }

void SoundingPlayer::StopStreamSound(Timeline& timeline) {
  SoundChannel* channel = timeline.streamChannel;
  if (!channel) return;
  timeline.streamChannel = nullptr;
  channel->Remove();
  // Gives up the reference that starting the stream left in the timeline.
  channel->Release();
}

void SoundingPlayer::StopTimelineSounds(Timeline& timeline) { mixer_->StopTimelineSounds(&timeline); }

void SoundingPlayer::StopAllSounds() { mixer_->StopAll(); }

void SoundingPlayer::StopCharacterSounds(uint16_t id) {
  for (CharacterEntry* e = FindCharacter(id); e; e = e->next) {
    // Ids compare as signed 16-bit, so 40000 matches a stored -25536.
    if (e->id == static_cast<int16_t>(id) && e->type == CharacterType::Sound) mixer_->StopSound(e);
  }
}

}  // namespace vimbo
