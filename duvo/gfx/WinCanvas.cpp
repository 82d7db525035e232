/*
 * Draws shapes and text with GDI on a device context that the derived class opens and closes. The
 * setters compare a request with state_ and touch GDI only when it differs, so state_ has to match
 * what is selected in dc_. Colour and pen width both shape the pen, so each setter rebuilds it
 * from the other's cached value. Shape, line and text calls end with xCanvasFlush, while
 * StretchCopy flushes only when the target is no longer locked.
 */
#include "duvo/gfx/WinCanvas.h"

#include <cstring>

#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/gfx/GdiObjects.h"
#include "duvo/gfx/SharedFonts.h"
#include "duvo/gfx/xCanvasHost.h"
#include "plat/resource.h"
#include "plat/text.h"

plat::COLORREF xColorToDevice(const xColor& c) { return plat::paletteRgb(c.Red(), c.Green(), c.Blue()); }

WinCanvas::~WinCanvas() { DeleteObjects(); }

// The handles are set to null because this can run twice: WinDIBCanvas calls it from Destroy, and
// the base destructor calls it again.
void WinCanvas::DeleteObjects() {
  xDeleteObject(pen_);
  xDeleteObject(brush_);
  pen_ = nullptr;
  brush_ = nullptr;
  font_ = nullptr;
}

void WinCanvas::ClearCachedState() { state_ = xCanvasState{}; }

void WinCanvas::SetColor(const xColor* color) {
  if (*color == state_.color) return;
  state_.color = *color;
  plat::COLORREF device = xColorToDevice(*color);
  plat::setTextColor(dc_, device);
  // GDI does not delete a pen or brush that is still selected, so stock objects take their place
  // in dc_ before the old ones go.
  plat::selectObject(dc_, static_cast<plat::HPEN>(plat::getStockObject(plat::NULL_PEN)));
  plat::selectObject(dc_, static_cast<plat::HBRUSH>(plat::getStockObject(plat::NULL_BRUSH)));
  xDeleteObject(pen_);
  xDeleteObject(brush_);
  pen_ = nullptr;
  brush_ = nullptr;
  pen_ = xCreatePen(state_.penWidth, device);
  brush_ = xCreateSolidBrush(device);
  plat::selectObject(dc_, pen_);
  plat::selectObject(dc_, brush_);
}

void WinCanvas::SetPenWidth(int16_t width) {
  if (width == state_.penWidth) return;
  state_.penWidth = width;
  plat::selectObject(dc_, static_cast<plat::HPEN>(plat::getStockObject(plat::NULL_PEN)));
  xDeleteObject(pen_);
  pen_ = nullptr;
  pen_ = xCreatePen(width, xColorToDevice(state_.color));
  plat::selectObject(dc_, pen_);
}

void WinCanvas::SelectFont(const xFontSpec* font) {
  if (*font == state_.font) return;
  // The system font goes in first, so family 0, a bad family and a missing face name can all
  // return early with a valid font selected.
  plat::selectObject(dc_, static_cast<plat::HFONT>(plat::getStockObject(plat::SYSTEM_FONT)));
  font_ = nullptr;
  if (font->family < 0 || font->family > kFontFamilyLast) {
    // The cache keeps telling what is selected: the system font.
    state_.font = xFontSpec{};
    xThrow(ERR_FILE_EXCEPTION);
    return;
  }
  state_.font = *font;
  if (font->family == 0) return;
  char face[81];
  plat::loadString(xGetCanvasHost().instance, static_cast<plat::UINT>(kFontFaceTextBase + font->family), face,
                   static_cast<int>(sizeof face));
  // Only the family goes back to 0, so asking for the same font again differs from the cache and
  // repeats the lookup.
  if (face[0] == '\0') {
    state_.font.family = 0;
    return;
  }
  font_ = xSharedFont(-font->size, (font->style & kFontStyleItalic) != 0, face);
  plat::selectObject(dc_, font_);
}

// The result is the distance between lines. An ascent of 12, a descent of 3 and an external
// leading of 1 give 15 + 1 = 16. Null pointers skip the values a caller does not need.
int16_t WinCanvas::GetTextMetrics(int16_t* ascent, int16_t* descent, int16_t* externalLeading) {
  plat::TEXTMETRIC tm;
  plat::getTextMetrics(dc_, &tm);
  if (ascent) *ascent = static_cast<int16_t>(tm.tmAscent);
  if (descent) *descent = static_cast<int16_t>(tm.tmDescent);
  if (externalLeading) *externalLeading = static_cast<int16_t>(tm.tmExternalLeading);
  return static_cast<int16_t>(tm.tmHeight + tm.tmExternalLeading);
}

void WinCanvas::FillRect(const xRect* r) {
  // Without a pen GDI fills one pixel short on the right and bottom.
  plat::HPEN previous = plat::selectObject(dc_, static_cast<plat::HPEN>(plat::getStockObject(plat::NULL_PEN)));
  // A rectangle from 0 to 10 is passed as 0 to 11 and so fills pixels 0 to 9.
  plat::rectangle(dc_, r->left, r->top, r->right + 1, r->bottom + 1);
  if (previous) plat::selectObject(dc_, previous);
  xCanvasFlush();
}

void WinCanvas::FrameRect(const xRect* r) {
  // The null brush leaves the inside untouched, and putting the previous brush back keeps dc_ in
  // step with the cached colour.
  plat::HBRUSH previous = plat::selectObject(dc_, static_cast<plat::HBRUSH>(plat::getStockObject(plat::NULL_BRUSH)));
  plat::rectangle(dc_, r->left, r->top, r->right, r->bottom);
  if (previous) plat::selectObject(dc_, previous);
  xCanvasFlush();
}

void WinCanvas::FillEllipse(const xRect* r) {
  plat::ellipse(dc_, r->left, r->top, r->right, r->bottom);
  xCanvasFlush();
}

void WinCanvas::FrameEllipse(const xRect* r) {
  plat::HBRUSH previous = plat::selectObject(dc_, static_cast<plat::HBRUSH>(plat::getStockObject(plat::NULL_BRUSH)));
  plat::ellipse(dc_, r->left, r->top, r->right, r->bottom);
  if (previous) plat::selectObject(dc_, previous);
  xCanvasFlush();
}

void WinCanvas::MoveTo(const xPoint* p) { plat::moveToEx(dc_, p->x, p->y, nullptr); }

void WinCanvas::LineTo(const xPoint* p) {
  plat::lineTo(dc_, p->x, p->y);
  xCanvasFlush();
}

void WinCanvas::DrawText(const char* text) {
  // The 0, 0 is ignored: the derived classes set TA_UPDATECP, so text starts at the current
  // position, with its baseline there, and moves that position to its end. MoveTo therefore
  // chooses where text appears.
  plat::textOut(dc_, 0, 0, text, static_cast<int>(std::strlen(text)));
  xCanvasFlush();
}

int16_t WinCanvas::TextWidth(const char* text) {
  plat::SIZE size;
  plat::getTextExtentPoint32(dc_, text, static_cast<int>(std::strlen(text)), &size);
  int width = size.cx;
  if (state_.font.style == 2 || state_.font.style == 3) {
    // The slant of an italic face reaches past its advances.
    int16_t ascent = 0;
    GetTextMetrics(&ascent, nullptr, nullptr);
    // Adds about three eighths of the ascent: 16 gives 2 + 4 = 6 extra pixels.
    width += (ascent >> 3) + (ascent >> 2);
  }
  return static_cast<int16_t>(width);
}

void WinCanvas::StretchCopy(xCanvas* dst, const xRect* dstRect, xCanvas* src, const xRect* srcRect) {
  // Both locks are taken before GetDC is called, since a window canvas has a device context only
  // inside its bracket.
  src->BeginDraw(nullptr);
  dst->BeginDraw(nullptr);
  plat::stretchBlt(dst->GetDC(), dstRect->left, dstRect->top, dstRect->Width(), dstRect->Height(), src->GetDC(),
                   srcRect->left, srcRect->top, srcRect->Width(), srcRect->Height(), plat::SRCCOPY);
  dst->EndDraw(nullptr);
  src->EndDraw(nullptr);
  // Inside a caller's bracket (a frame's copies) the screen gets all of them
  // at once when the bracket ends, instead of one present per copy.
  if (dst->LockCount() == 0) xCanvasFlush();
}
