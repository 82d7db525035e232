// A whole movie through the player: header intake, tag dispatch, the display
// list, actions and seeking, over its frames (at most 64 ticks).
#include <cstddef>
#include <cstdint>

#include "vimbo/core/movie_player.h"

namespace {

class FuzzHost : public vimbo::PlayerHost {
 public:
  bool StartFrameTimer(int) override { return true; }
  void StopFrameTimer() override {}
  vimbo::FixedRect ClientRect() override { return {0, 320, 0, 240}; }
  void RedrawNow() override {}
  void InvalidateDirty() override {}
  void HandleGetURL(const char*, const char*) override {}
  void NotifyHost(int) override {}
  uint32_t PlayerClock() override { return now; }
  uint32_t now = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  FuzzHost host;
  vimbo::MoviePlayer player(&host);
  player.scene.SetBitmapSize(320, 240);
  // A small tag budget keeps each input quick while a movie that spends it
  // every tick still runs through the cut-and-resume paths.
  player.tagsPerTick = 20000;
  // Two pieces, so the frame scan of a partly loaded movie runs too.
  size_t first = size / 3;
  player.PushData(data, static_cast<int32_t>(first));
  player.PushData(data + first, static_cast<int32_t>(size - first));
  player.DataComplete();
  for (int tick = 0; tick < 64; ++tick) {
    host.now += 1000;
    player.FrameTick(true);
    player.scene.RenderDirty([](const vimbo::FixedRect&) {});
  }
  return 0;
}
