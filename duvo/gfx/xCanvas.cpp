/*
 * Gives canvases nested locking, saving and restoring of drawing state, and text and area helpers
 * built on the virtual calls. BeginDraw hands out a copy of state_ that the matching EndDraw can
 * put back through ApplyState, which calls a setter just for what differs.
 */
#include "duvo/gfx/xCanvas.h"

#include "duvo/gfx/xRectOps.h"

xCanvas::~xCanvas() = default;

void xCanvas::BeginDraw(xCanvasState* save) {
  ++lockCount_;
  if (save) GetState(save);
}

void xCanvas::EndDraw(const xCanvasState* restore) {
  // An unbalanced EndDraw leaves the count at zero rather than below it.
  if (lockCount_ > 0) --lockCount_;
  // Going from 2 locks to 1 re-applies the outer state; going from 1 to 0 skips it, as the drawing
  // is over.
  if (lockCount_ > 0 && restore) ApplyState(restore);
}

void xCanvas::ResetState() {
  const xColor black;
  SetColor(&black);
  SetPenWidth(0);
  const xFontSpec none;
  SelectFont(&none);
}

void xCanvas::ApplyState(const xCanvasState* state) {
  if (state->color != state_.color) SetColor(&state->color);
  if (state->penWidth != state_.penWidth) SetPenWidth(state->penWidth);
  if (!(state->font == state_.font)) SelectFont(&state->font);
}

void xCanvas::GetState(xCanvasState* out) { *out = state_; }

void xCanvas::Reserved(int, int, int) {}

void xCanvas::CopyAreasFrom(xCanvas* src, const xRect* areas, int count, int16_t dx, int16_t dy) {
  for (int i = 0; i < count; ++i) {
    xRect at = areas[i];
    RectOffset(&at, dx, dy);
    CopyFrom(&at, src, &areas[i]);
  }
}

void xCanvas::TextBounds(xRect* out, int16_t x, int16_t y, const char* text) {
  int16_t ascent = 0, descent = 0;
  GetTextMetrics(&ascent, &descent, nullptr);
  // With ascent 12, descent 3 and y 100 the rectangle runs from 88 to 103.
  int16_t width = TextWidth(text);
  *out = xRect(x, static_cast<int16_t>(y - ascent), static_cast<int16_t>(x + width), static_cast<int16_t>(y + descent));
}

void xCanvas::SetFont(int16_t family, int16_t size, int16_t style) {
  xFontSpec spec{family, size, style};
  SelectFont(&spec);
}
