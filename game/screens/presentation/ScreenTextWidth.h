#pragma once
// Text measured on the game's screen canvas in a given font, the canvas's
// drawing state saved before and restored after. Without a main window
// (nothing to measure on) every width is 0. Game thread only.

#include <cstdint>

#include "duvo/gfx/xCanvasState.h"

class xCanvas;

class ScreenTextWidth {
 public:
  ScreenTextWidth(int16_t family, int16_t size, int16_t style = 0);
  ~ScreenTextWidth();
  ScreenTextWidth(const ScreenTextWidth&) = delete;
  ScreenTextWidth& operator=(const ScreenTextWidth&) = delete;

  void SetFont(int16_t family, int16_t size, int16_t style = 0);
  int16_t Width(const char* text);

 private:
  xCanvas* canvas_ = nullptr;
  xCanvasState saved_;
};
