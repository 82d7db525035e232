#pragma once
// The abstract drawing surface. A canvas caches its drawing state (colour,
// pen width, font), is opened and closed for drawing with a lock count, has a
// bounds rectangle and offers shapes, lines, text, metrics and copies.
// Game thread only.

#include <cstdint>

#include "duvo/core/xColor.h"
#include "duvo/core/xPoint.h"
#include "duvo/core/xRect.h"
#include "duvo/gfx/xCanvasState.h"
#include "plat/types.h"
#include "plat/window.h"

// Kind flags: copies between canvases look at these bits.
constexpr uint16_t kCanvasWindow = 1;
constexpr uint16_t kCanvasMemory = 2;

class xCanvas {
 public:
  xCanvas() = default;
  xCanvas(const xCanvas&) = delete;
  xCanvas& operator=(const xCanvas&) = delete;

  // The virtual operations, in slot order.
  virtual ~xCanvas();
  // Lock count + 1; `save`, when given, receives the current state.
  virtual void BeginDraw(xCanvasState* save);
  // Lock count - 1; while still locked, `restore` (when given) is re-applied.
  virtual void EndDraw(const xCanvasState* restore);
  // Black, pen width 0, no font; each only when it differs from the cache.
  virtual void ResetState();
  virtual void ApplyState(const xCanvasState* state);
  virtual void GetState(xCanvasState* out);
  // Text, pen and fill colour.
  virtual void SetColor(const xColor* color) = 0;
  virtual void SetPenWidth(int16_t width) = 0;
  virtual void SelectFont(const xFontSpec* font) = 0;
  // Each out-argument may be null; returns height + external leading.
  virtual int16_t GetTextMetrics(int16_t* ascent, int16_t* descent, int16_t* externalLeading) = 0;
  // Fills left..right-1 x top..bottom-1.
  virtual void FillRect(const xRect* r) = 0;
  virtual void FrameRect(const xRect* r) = 0;
  virtual void FillEllipse(const xRect* r) = 0;
  virtual void FrameEllipse(const xRect* r) = 0;
  virtual void MoveTo(const xPoint* p) = 0;
  virtual void LineTo(const xPoint* p) = 0;
  // Draws at the current position (its baseline) and moves past the text.
  virtual void DrawText(const char* text) = 0;
  // Kept free; nothing calls it.
  virtual void Reserved(int a, int b, int c);
  virtual int16_t TextWidth(const char* text) = 0;
  // What a text drawn with its baseline at (x, y) covers.
  virtual void TextBounds(xRect* out, int16_t x, int16_t y, const char* text);
  virtual void CopyTo(const xRect* srcRect, xCanvas* dst, const xRect* dstRect) = 0;
  virtual void CopyFrom(const xRect* dstRect, xCanvas* src, const xRect* srcRect) = 0;
  // Copies each of count areas of src to the same size here, moved by
  // (dx, dy): a frame's changed parts, shown together. Here: one CopyFrom each.
  virtual void CopyAreasFrom(xCanvas* src, const xRect* areas, int count, int16_t dx, int16_t dy);
  // Null while a window canvas is not locked.
  virtual plat::HDC GetDC() = 0;

  void SetFont(int16_t family, int16_t size, int16_t style);
  const xRect& Bounds() const { return bounds_; }
  uint16_t Kind() const { return kind_; }
  int16_t LockCount() const { return lockCount_; }
  const xCanvasState& CachedState() const { return state_; }

 protected:
  xCanvasState state_;
  int16_t lockCount_ = 0;
  xRect bounds_;
  uint16_t kind_ = 0;
};
