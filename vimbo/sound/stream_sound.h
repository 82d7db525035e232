#pragma once
// A timeline's streaming sound: its channel starts at the first
// SoundStreamBlock the timeline passes while playing, and from then on the
// mixer asks the timeline for blocks through a read-ahead that runs ahead of
// the playhead (defining and starting the sounds it passes, so event sounds
// start in step with the stream). Runs on whichever thread refills the mixer,
// under the mixer's lock, which the UI thread holds while it works on
// timelines.

namespace vimbo {

class SoundChannel;
class SoundMixer;
class Timeline;

// Starts the streaming sound of `timeline` at the SoundStreamBlock just read
// (its reader is inside that tag).
void StartStreamSound(Timeline& timeline, SoundMixer& mixer);

// The channel's stream callback: reads tags ahead from the read-ahead
// position up to the next frame, feeding the blocks it meets; 1 when it fed
// data or passed a frame, 0 when nothing could be read.
int ReadStreamBlocks(void* timeline, SoundChannel& channel);

// The MP3 block's seek samples, skipped once after a (re)start.
void SyncStreamSkip(Timeline& timeline, SoundChannel& channel);

}  // namespace vimbo
