/*
 * Drives a movie in frame steps. StartLayerZero seeks to frame 0, marks the movie started and asks
 * the host for a timer; from then on a FrameTick that is due advances the timelines, runs the
 * actions queued so far and has the host redraw. UpdateLayout turns the client rectangle, quality
 * and scale mode into the scene's view transform, so it has to follow a change to one of them.
 */
#include "vimbo/core/movie_player.h"

#include <algorithm>

#include "vimbo/core/debug_trace.h"
#include "vimbo/core/fixed_rect.h"
#include "vimbo/core/view_transform.h"

namespace vimbo {

MoviePlayer::MoviePlayer(PlayerHost* host) : host_(host) {
  player = this;
  depth = 0;
  scene.AttachTimeline(this);
}

MoviePlayer::~MoviePlayer() {
  StopPlay();
  // Runs while player is still set, because the stream stops all sounds through it before freeing
  // the bytes they play from.
  MovieStream::Reset();
  player = nullptr;
}

MovieStream* MoviePlayer::GetLayer(int number, bool keep) {
  if (number != 0) return nullptr;
  if (!keep && HasData()) Reset();
  return this;
}

void MoviePlayer::Reset() {
  StopPlay();
  MovieStream::Reset();
  started = false;
  UpdateLayout(2);
}

bool MoviePlayer::StartPlay() {
  if (timerRunning) return true;
  if (!started || !host_) return false;
  // At 12 frames per second frameDelay is 83 and the interval 8: the timer ticks more often than
  // frames fall due, and FrameTick turns the early ticks away.
  int interval = std::max(frameDelay / 10, 1);
  if (!host_->StartFrameTimer(interval)) return false;
  timerRunning = true;
  nextFrameTime = host_->PlayerClock();
  return true;
}

void MoviePlayer::StopPlay() {
  if (!timerRunning) return;
  if (host_) host_->StopFrameTimer();
  timerRunning = false;
  scene.ForEachTimeline([this](Timeline* t) {
    t->StopSounds();
    StopTimelineSounds(*t);
  });
}

int MoviePlayer::StreamSyncLead(Timeline** sync) {
  *sync = nullptr;
  return -1;
}

void MoviePlayer::FrameTick(bool timerTick) {
  if (!started || actionNesting > 0 || inFrameTick_) return;
  uint32_t now = host_ ? host_->PlayerClock() : 0;
  Timeline* sync = nullptr;
  int lead = StreamSyncLead(&sync);
  int count = 1;
  if (sync) {
    if (lead <= 0) return;  // the frames wait for the sound
    count = lead;
  } else if (timerTick && static_cast<int32_t>(now - nextFrameTime) < 0) {
    // The signed difference survives a wrap of the 32-bit clock: now 5 against a due time of
    // 0xFFFFFFFB gives 10, so the frame is due.
    return;
  }
  // Counted from now rather than from the old due time, so a late tick does not cause a burst of
  // frames afterwards.
  nextFrameTime = now + static_cast<uint32_t>(frameDelay);
  tickWork = 0;
  // A sound far ahead is caught up over several ticks rather than in one long stall.
  count = std::min(count, kMaxFramesPerTick);
  if (count > 1) DebugTrace("Skipped %i frames\n", count);
  inFrameTick_ = true;
  for (int i = 0; i < count; ++i) {
    scene.ForEachTimeline([&](Timeline* t) {
      // A go-to the last step could not finish ends first, whether or not the timeline plays.
      if (t->SeekPending()) t->ContinueSeek();
      else if (!t->streamChannel || t == sync || StreamAllowsAdvance(*t)) t->AdvanceFrame();
    });
    // Actions run after each step, so a go-to or stop takes effect before the next frame of a
    // catch-up.
    RunActions();
  }
  inFrameTick_ = false;
  if (host_) host_->RedrawNow();
}

void MoviePlayer::UpdateLayout(int mode) {
  FixedRect destination = host_ ? host_->ClientRect() : FixedRect{0, 0, 0, 0};
  scene.multiFrame = frameCount >= 2;
  // High quality draws anti-aliased, in quarter-pixel units.
  bool antiAliased = highQuality;
  FixedMatrix view = ComputeViewMatrix(frameRect, destination, antiAliased, scaleMode);
  // Error diffusion in high quality, ordered dither without (for the rasterizer).
  scene.paletteMapping = highQuality ? 2 : 1;
  scene.SetViewTransform(view, antiAliased, highQuality && scene.multiFrame);
  if (!host_) return;
  if (mode == 1) host_->RedrawNow();
  else if (mode == 2) host_->InvalidateDirty();
}

void MoviePlayer::DropFrameBuffer() {
  scene.SetBitmapSize(0, 0);
  scene.MarkAllDirty();
}

void MoviePlayer::NotifyHost(int code) {
  if (host_) host_->NotifyHost(code);
}

void MoviePlayer::CountAction() {
  if (++actionWork > kActionLimit) actionLimitReached = true;
}

void MoviePlayer::StartLayerZero() {
  if (started) return;
  tickWork = 0;
  int result = SeekFrame(0, true);
  if (result == 0 || AllDataIn()) {
    // Must be set before the next two calls, which return at once while it is false.
    started = true;
    StartPlay();
    RunActions();
  }
  UpdateLayout(2);
}

}  // namespace vimbo
