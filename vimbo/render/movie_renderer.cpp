/*
 * Keeps one frame buffer in step with a movie's scene. Creating it gives the scene its size, lays
 * the movie out and marks everything dirty; dropping it sets that size to zero, so the next
 * creation starts over.
 */
#include "vimbo/render/movie_renderer.h"

#include "plat/gdi.h"
#include "vimbo/core/movie_player.h"

namespace vimbo {

MovieRenderer::MovieRenderer(MoviePlayer& player) : player_(player), renderer_(player.scene) {}

bool MovieRenderer::EnsureFrameBuffer(const FixedRect& client, bool render) {
  if (!frameBuffer_.HasBits()) {
    // An empty client rectangle is a success without a bitmap; nothing is laid out or rendered.
    if (client.xmax <= client.xmin || client.ymax <= client.ymin) return true;
    if (!frameBuffer_.Create(client)) return false;
    player_.scene.SetBitmapSize(frameBuffer_.width, frameBuffer_.height);
    player_.UpdateLayout(0);
    player_.scene.MarkAllDirty();
  }
  if (render) Render();
  return true;
}

void MovieRenderer::Render() {
  if (!frameBuffer_.HasBits()) return;
  // Pending drawing into the DIB section lands before the rasterizer reads it.
  plat::gdiFlush();
  renderer_.RenderDirty(frameBuffer_.Target());
}

void MovieRenderer::DropFrameBuffer() {
  frameBuffer_.Destroy();
  player_.scene.SetBitmapSize(0, 0);
  player_.scene.MarkAllDirty();
}

}  // namespace vimbo
