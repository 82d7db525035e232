#include "vimbo/sound/stream_sound.h"

#include <algorithm>

#include "vimbo/core/movie_player.h"
#include "vimbo/core/movie_stream.h"
#include "vimbo/core/swf_tags.h"
#include "vimbo/core/tag_handlers.h"
#include "vimbo/core/timeline.h"
#include "vimbo/sound/sound_decoder.h"
#include "vimbo/sound/sound_format.h"
#include "vimbo/sound/sound_mixer.h"

namespace vimbo {
namespace {

void FeedBlock(Timeline& t, SoundChannel& channel, TagReader& r) {
  SoundRecord& sound = t.streamSound;
  if (SoundCodec(sound.format) == kCodecMp3) {
    channel.blockSamples = r.ReadU16();
    channel.blockSeek = static_cast<int16_t>(r.ReadU16());
    channel.mp3Fed = true;
  } else {
    channel.blockSamples = sound.samplesPerBlock;
  }
  sound.data = r.Here();
  sound.length = r.Remaining();
  if (!channel.decoder) {
    channel.blockSamples = 0;
    return;
  }
  // A block's own seek is skipped by SyncStreamSkip, not as a latency.
  const uint16_t latency = sound.latencySeek;
  sound.latencySeek = 0;
  channel.decoder->Setup(sound, t.streamRestart);
  sound.latencySeek = latency;
  if (SoundCodec(sound.format) == kCodecMp3) SyncStreamSkip(t, channel);
}

}  // namespace

void StartStreamSound(Timeline& t, SoundMixer& mixer) {
  // A stream head without samples per block has no frame clock to give (its
  // frame would divide by zero) and no length for a silent block: refused.
  if (t.streamSound.samplesPerBlock == 0) return;
  SoundChannel* channel = SoundChannel::Create();
  if (!channel) return;
  channel->sound = t.streamSound;
  channel->soundKey = &t.streamSound;
  channel->played = t.frame > 0 ? int64_t{t.streamSound.samplesPerBlock} * t.frame : 0;
  channel->owner = &t;
  channel->streamCallback = &ReadStreamBlocks;
  channel->streamContext = &t;
  t.streamEnded = false;
  t.readAheadFrame = t.frame;
  // The block's own tag start, whichever header form it was written with.
  t.readAheadPosition = t.reader.tagStart;
  t.streamChannel = channel;
  mixer.StartChannel(channel);
}

int ReadStreamBlocks(void* context, SoundChannel& channel) {
  Timeline& t = *static_cast<Timeline*>(context);
  if (t.streamEnded || !t.reader.data) return 0;
  MovieStream* movie = t.owner;
  if (!movie) return 0;
  if (t.IsMovie() && t.streamPrebuffer) {
    const int seconds = movie->player ? movie->player->readAheadSeconds : 5;
    const int frames = movie->frameDelay <= 0 ? 100 : seconds * 1000 / movie->frameDelay;
    if (movie->framesLoaded < frames + t.readAheadFrame) return 0;
    t.streamPrebuffer = false;
  }
  TagReader r(t.reader.data, t.readAheadPosition, t.length);
  for (;;) {
    int code = r.ReadTagHeader(t.length);
    if (code < 0) {
      // Once every byte is in, running out of tags ends the stream as End would.
      if (t.AllDataIn()) {
        t.streamEnded = true;
        return 1;
      }
      if (t.IsMovie()) t.streamPrebuffer = true;
      return 0;
    }
    const int32_t tagEnd = r.tagEnd;
    bool stop = false;
    switch (code) {
      case kTagEnd:
        t.streamEnded = true;
        stop = true;
        break;
      case kTagShowFrame:
        ++t.readAheadFrame;
        stop = true;
        break;
      case kTagDefineSound:
        HandleDefineSound(*movie, r, code);
        break;
      case kTagStartSound:
        HandleStartSound(t, r);
        break;
      case kTagSoundStreamBlock:
        FeedBlock(t, channel, r);
        break;
      default:
        break;
    }
    t.readAheadPosition = tagEnd;
    r.pos = tagEnd;
    r.AlignBits();
    if (stop) return 1;
  }
}

void SyncStreamSkip(Timeline& t, SoundChannel& channel) {
  if (t.streamRestart) {
    t.streamRestart = false;
    if (channel.blockSamples == 0 && channel.blockSeek >= 0) return;
    t.streamSkipPending = true;
  }
  if (t.streamSkipPending && channel.blockSamples > 0) {
    t.streamSkipPending = false;
    // A negative seek on a block with samples asks for samples before the
    // block's first: there is nothing to skip, so the block plays whole.
    const int32_t skip = std::clamp(channel.blockSeek, 0, channel.blockSamples);
    channel.blockSamples -= skip;
    if (skip > 0) channel.decoder->Decompress(nullptr, skip);
    return;
  }
  // A negative seek on a block without samples: the skip waits for one with samples.
  if (channel.blockSeek < 0) t.streamSkipPending = true;
}

}  // namespace vimbo
