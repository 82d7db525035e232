#pragma once
// A player's drawing: its frame buffer and the renderer of its display list.
// The play window owns one per player: it makes the bitmap at the first paint
// after a size change and runs the render pass before each blit.

#include "vimbo/core/fixed_types.h"
#include "vimbo/render/frame_buffer.h"
#include "vimbo/render/scene_renderer.h"

namespace vimbo {

class MoviePlayer;

class MovieRenderer {
 public:
  explicit MovieRenderer(MoviePlayer& player);

  // Makes the bitmap for `client` when there is none (then relayouts and marks
  // the whole view dirty); with `render`, runs the render pass. False when no
  // bitmap can be made for a non-empty client rectangle.
  bool EnsureFrameBuffer(const FixedRect& client, bool render);
  // The render pass of the dirty rectangles into the bitmap.
  void Render();
  // The bitmap goes (size change): made again at the next EnsureFrameBuffer.
  void DropFrameBuffer();

  FrameBuffer& frameBuffer() { return frameBuffer_; }
  SceneRenderer& renderer() { return renderer_; }

 private:
  MoviePlayer& player_;
  FrameBuffer frameBuffer_;
  SceneRenderer renderer_;
};

}  // namespace vimbo
