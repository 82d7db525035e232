// A whole movie rendered frame by frame to its end (at most 64 ticks) into a
// 32-bit frame buffer: shapes, morphs, texts, strokes, clip layers and the
// rasterizer over whatever the input holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/render/headless_movie.h"
#include "vimbo/render/frame_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  static bool once = [] {
    vimbo::FrameBuffer::ForceFormat(vimbo::kFormat32, true);
    return true;
  }();
  (void)once;
  std::vector<uint8_t> movie(data, data + size);
  vimbo::tools::HeadlessMovie run(movie, 160, 120);
  // A small tag budget keeps each input quick while a movie that spends it
  // every tick still runs through the cut-and-resume paths.
  run.player().tagsPerTick = 20000;
  std::string error;
  if (!run.Start(error)) return 0;
  run.Render();
  for (int tick = 0; tick < 64; ++tick) {
    run.Tick();
    run.Render();
    if (run.player().frame >= run.player().frameCount - 1 && run.player().ended) break;
  }
  return 0;
}
