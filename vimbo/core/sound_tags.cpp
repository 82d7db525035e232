/*
 * Handles the tags that start an event sound or describe a timeline's streaming sound. The first
 * goes on to the player, the second is only stored in the timeline.
 */
#include "vimbo/core/movie_player.h"
#include "vimbo/core/movie_stream.h"
#include "vimbo/core/tag_handlers.h"
#include "vimbo/core/timeline.h"

namespace vimbo {

void HandleStartSound(Timeline& timeline, TagReader& r) {
  MovieStream* movie = timeline.owner;
  MoviePlayer* player = movie ? movie->player : nullptr;
  if (!player) return;
  CharacterEntry* sound = movie->FindCharacter(r.ReadU16());
  if (!sound || sound->type != CharacterType::Sound) return;
  SoundInfo info;
  r.ReadSoundInfo(&info);
  player->StartEventSound(timeline, *sound, info);
}

void HandleSoundStreamHead(Timeline& timeline, TagReader& r) {
  r.ReadU8();  // playback format
  SoundRecord& sound = timeline.streamSound;
  // Clears values of an earlier head, as latencySeek is not read for each format.
  sound = SoundRecord{};
  sound.format = r.ReadU8();
  sound.samplesPerBlock = r.ReadU16();
  // Only formats with 2 in the upper four bits carry this extra field: 0x2A reads it, 0x1A does
  // not.
  if ((sound.format & 0xF0) == 0x20) sound.latencySeek = r.ReadU16();
}

}  // namespace vimbo
