// A whole 'off4' resource from outside: loaded into a sprite, every frame and
// part drawn at its own size, scaled and mirrored into a small canvas, and
// the area operations asked about each frame.
#include <cstdint>
#include <cstring>

#include "duvo/core/xError.h"
#include "duvo/gfx/DefaultPalette.h"
#include "duvo/gfx/DirtyRectList.h"
#include "duvo/gfx/SpriteImage.h"
#include "duvo/gfx/WinOffscreenCanvas.h"
#include "duvo/gfx/WinScreenCanvas.h"
#include "duvo/media/xResource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static WinScreenCanvas* palette = [] {
    auto* p = new WinScreenCanvas;
    p->SetPalette(xDefaultPalette());
    return p;
  }();
  // Built once and kept, so pixels drawn for one input remain for the next.
  static WinOffscreenCanvas* canvas = [] {
    auto* c = new WinOffscreenCanvas;
    c->Create(palette, 96, 64);
    return c;
  }();
  void* block = xNewResource(static_cast<uint32_t>(size));
  if (!block) return 0;
  if (size) std::memcpy(block, data, size);
  // The sprite is local to the guarded call, so it is destroyed before the next input arrives.
  xGuard([&] {
    SpriteImage sprite;
    sprite.Adopt(block, nullptr);
    // At most 40 frames, and below 40 parts, keep the time per input bounded.
    const int16_t frames = sprite.ItemCount() < 40 ? sprite.ItemCount() : 40;
    // Runs past the count on purpose: with 3 frames, f goes from 0 to 4, so numbers that no frame
    // has are tried too.
    for (int16_t f = 0; f <= frames + 1; ++f) {
      xRect bounds;
      sprite.FrameRect(&bounds, f);
      const xRect own(bounds.left, bounds.top, static_cast<int16_t>(bounds.left + bounds.Width()),
                      static_cast<int16_t>(bounds.top + bounds.Height()));
      // Reaches over the left, top and bottom edges of the 96 by 64 canvas, so clipping is
      // exercised along with scaling.
      const xRect scaled(-7, -5, 50, 70);
      // Covers every combination of the two low flag bits.
      for (int flags = 0; flags < 4; ++flags) {
        sprite.Draw(canvas, &own, f, flags, 0);
        sprite.Draw(canvas, &scaled, f, flags, 0);
      }
      DirtyRectList list;
      sprite.AddArea(&list, &own, f, 0, 0);
      // Compares this frame with the following one, in another rectangle and with other flags, so
      // both position and shape change.
      sprite.AddChangedArea(&list, &own, f, 0, 0, &scaled, static_cast<int16_t>(f + 1), 1, 0);
      sprite.AddPartRects(&list, &own, f);
      sprite.FindPartByKind(f, 3);
      sprite.FrameRunLength(f);
    }
    const int16_t parts = sprite.PartCount() < 40 ? sprite.PartCount() : 40;
    for (int16_t p = 0; p <= parts; ++p) {
      xRect r;
      sprite.PartBounds(&r, p);
      sprite.DrawPart(canvas, &r, p, &canvas->Bounds(), 0, 0);
    }
    xRect all;
    sprite.Bounds(&all);
    sprite.AllPartsBounds(&all);
  });
  return 0;
}
