#pragma once
// A movie played without a window, driven as the play window drives it: a
// player with sound whose mixer plays on the null wave-out device, a host
// with a manual clock and a client area of a given size that acts on the
// FSCommand "allowscale", its frame buffer and renderer. The render command,
// the tests and the benchmarks drive movies through it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vimbo/core/player_host.h"
#include "vimbo/render/movie_renderer.h"
#include "vimbo/sound/mixer_timer.h"
#include "vimbo/sound/sound_mixer.h"
#include "vimbo/sound/sounding_player.h"

namespace vimbo::tools {

class HeadlessHost : public PlayerHost {
 public:
  bool StartFrameTimer(int) override { return true; }
  void StopFrameTimer() override {}
  FixedRect ClientRect() override { return client; }
  void RedrawNow() override {}
  void InvalidateDirty() override {}
  void HandleGetURL(const char* url, const char* target) override;
  void NotifyHost(int) override {}
  uint32_t PlayerClock() override { return now; }

  FixedRect client{0, 550, 0, 400};
  uint32_t now = 1000;
  MoviePlayer* player = nullptr;
};

// The mixer's refill timer, fired by the movie's own steps.
class SteppedMixerTimer : public MixerTimer {
 public:
  uint32_t Start(uint32_t, uint32_t, SoundMixer*) override { return 1; }
  void Stop(uint32_t) override {}
};

class HeadlessMovie {
 public:
  // `width` x `height` pixels; 0 takes the movie's own frame size.
  HeadlessMovie(const std::vector<uint8_t>& movie, int32_t width, int32_t height);
  ~HeadlessMovie();

  // The first frame is reached and the frame buffer made; false with a reason.
  bool Start(std::string& error);
  // One frame delay of the host's time: the null device plays that long
  // (the mixer refilled every 10 ms, as its timer does), then the frame timer
  // ticks. Without a streaming sound that is one frame step; with one, the
  // frames the sound has reached.
  void Tick();
  // The render pass of whatever changed since the last one.
  void Render();
  // Everything drawn again (the whole view dirty).
  void RenderAll();
  // The frame buffer's pixels as 0x00RRGGBB, top row first.
  std::vector<uint32_t> Pixels() const;

  SoundingPlayer& player() { return *player_; }
  MovieRenderer& renderer() { return *renderer_; }
  FrameBuffer& frameBuffer() { return renderer_->frameBuffer(); }
  int32_t width() const { return host_.client.xmax; }
  int32_t height() const { return host_.client.ymax; }

 private:
  HeadlessHost host_;
  std::vector<uint8_t> movie_;
  SteppedMixerTimer timer_;
  SoundMixer mixer_{&timer_};
  std::unique_ptr<SoundingPlayer> player_;
  std::unique_ptr<MovieRenderer> renderer_;
};

// Makes the virtual screen an 8-bit palette device whose system palette holds
// the standard palette (as a play window realises it), and drops the shared
// palette so that the next frame buffer takes it from there.
void UseStandardPaletteScreen();

// Pixels of any frame buffer as 0x00RRGGBB, top row first (palette formats
// through their palette).
std::vector<uint32_t> FrameBufferPixels(const FrameBuffer& frame);

}  // namespace vimbo::tools
