/*
 * Measures text on the main window's canvas, with BeginDraw in the constructor paired with EndDraw
 * in the destructor.
 */
#include "game/screens/presentation/ScreenTextWidth.h"

#include "game/screens/presentation/GameWindow.h"
#include "game/screens/presentation/PictureLayer.h"

ScreenTextWidth::ScreenTextWidth(int16_t family, int16_t size, int16_t style) {
  GameWindow* window = GetMainWindow();
  // canvas_ stays null, so Width answers 0 and the destructor skips EndDraw.
  if (!window || !window->Window()) return;
  canvas_ = window;
  canvas_->BeginDraw(&saved_);
  SetFont(family, size, style);
}

ScreenTextWidth::~ScreenTextWidth() {
  if (canvas_) canvas_->EndDraw(&saved_);
}

void ScreenTextWidth::SetFont(int16_t family, int16_t size, int16_t style) {
  if (canvas_) canvas_->SetFont(family, size, style);
}

int16_t ScreenTextWidth::Width(const char* text) { return canvas_ && text ? canvas_->TextWidth(text) : 0; }
