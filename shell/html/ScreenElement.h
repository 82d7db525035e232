#pragma once
// Screen elements: what layout makes of the document for one window width,
// positioned in document coordinates, with hover and pressed states. The
// window's paint calls Draw for each.

#include "html/HtmlTypes.h"

namespace html {

class PaintContext;

class ScreenElement {
 public:
  virtual ~ScreenElement() = default;
  // Top-left corner in document coordinates.
  virtual void GetPos(POINT* position) const = 0;
  // left, top, left + width, top + height.
  virtual void GetRect(RECT* rectangle) const = 0;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  // Whether the element looks different while the pointer is over its link.
  virtual bool HasHover() const = 0;
  virtual void SetHover(bool hover) = 0;
  virtual void SetDown(bool down) = 0;
  virtual void SetDisabled(bool disabled) = 0;
  // Draws with the document scrolled by (scrollX, scrollY).
  virtual void Draw(PaintContext& dc, int scrollX, int scrollY) = 0;
};

}  // namespace html
