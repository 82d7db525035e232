#pragma once
// Display: anything that can fill a rectangle of a page (an HTML display, or a
// frame filled by a FrameHook). Rectangles are inclusive of right and bottom.

#include <string>

#include "html/HtmlTypes.h"

namespace html {

class Display {
 public:
  virtual ~Display() = default;
  // Slot 1: the display's rectangle in its parent window.
  virtual void SetRect(const RECT* rectangle) {}
  // Slot 2: another window changed the palette (its handle in `window`).
  virtual void PaletteChanged(uintptr_t window) {}
  // Slot 3: the display may realize its palette.
  virtual void QueryNewPalette() {}
  // A one-line description for the document dump.
  virtual std::string DebugLabel() const { return "display"; }
};

}  // namespace html
