#pragma once
// An 8-bit offscreen canvas with the built-in palette, for the benchmarks.

#include <memory>

#include "duvo/gfx/DefaultPalette.h"
#include "duvo/gfx/WinOffscreenCanvas.h"
#include "duvo/gfx/WinScreenCanvas.h"

namespace gfxbench {

inline WinScreenCanvas& palette() {
  static WinScreenCanvas* p = [] {
    auto* c = new WinScreenCanvas;
    c->SetPalette(xDefaultPalette());
    return c;
  }();
  return *p;
}

inline std::unique_ptr<WinOffscreenCanvas> canvas(int w, int h) {
  auto c = std::make_unique<WinOffscreenCanvas>();
  c->Create(&palette(), static_cast<int16_t>(w), static_cast<int16_t>(h));
  return c;
}

}  // namespace gfxbench
