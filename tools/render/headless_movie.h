#pragma once
// A movie played without a window: a player with a stand-in host (manual
// clock, a client area of a given size), its frame buffer and renderer. The
// render command, the tests and the benchmarks drive movies through it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vimbo/core/movie_player.h"
#include "vimbo/core/player_host.h"
#include "vimbo/render/movie_renderer.h"

namespace vimbo::tools {

class HeadlessHost : public PlayerHost {
 public:
  bool StartFrameTimer(int) override { return true; }
  void StopFrameTimer() override {}
  FixedRect ClientRect() override { return client; }
  void RedrawNow() override {}
  void InvalidateDirty() override {}
  void HandleGetURL(const char*, const char*) override {}
  void NotifyHost(int) override {}
  uint32_t PlayerClock() override { return now; }

  FixedRect client{0, 550, 0, 400};
  uint32_t now = 1000;
};

class HeadlessMovie {
 public:
  // `width` x `height` pixels; 0 takes the movie's own frame size.
  HeadlessMovie(const std::vector<uint8_t>& movie, int32_t width, int32_t height);

  // The first frame is reached and the frame buffer made; false with a reason.
  bool Start(std::string& error);
  // One frame step (as a frame tick that is due).
  void Tick();
  // The render pass of whatever changed since the last one.
  void Render();
  // Everything drawn again (the whole view dirty).
  void RenderAll();
  // The frame buffer's pixels as 0x00RRGGBB, top row first.
  std::vector<uint32_t> Pixels() const;

  MoviePlayer& player() { return *player_; }
  MovieRenderer& renderer() { return *renderer_; }
  FrameBuffer& frameBuffer() { return renderer_->frameBuffer(); }
  int32_t width() const { return host_.client.xmax; }
  int32_t height() const { return host_.client.ymax; }

 private:
  HeadlessHost host_;
  std::vector<uint8_t> movie_;
  std::unique_ptr<MoviePlayer> player_;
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
