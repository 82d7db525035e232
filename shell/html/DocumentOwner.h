#pragma once
// What the parser needs from the display whose page it parses: the font
// heights, hooks, the page location, frame displays and image fetches. The
// HTML display implements it; tests implement it with fixed answers. The
// owner is also the display handed to hooks.

#include <array>
#include <memory>
#include <string>

#include "html/Display.h"

namespace html {

class BaseImage;
class Hook;

class DocumentOwner : public Display {
 public:
  // FontHeights: 8 heights (negative: character height in pixels) for the
  // point sizes 7, 7, 10, 12, 14, 18, 24, 36; index 3 is ordinary text.
  virtual const std::array<int, 8>& FontHeights() const = 0;
  // HTMLDisplay::FindHook: this display's hook of that name (without case),
  // else its parent display's; null when none.
  virtual Hook* FindHook(const std::string& name) = 0;
  // The location of the page (its address or the server's Content-Location),
  // the base of relative references.
  virtual std::string PageLocation() const = 0;
  // HTMLDisplay::Clear: screen elements, hot link, pending image requests and
  // the document go. Called at the start of every parse.
  virtual void Clear() = 0;
  // Scroll bars wanted or not (a frameset page turns them off).
  virtual void SetScrolling(bool scrolling) = 0;
  // Number of frame displays above this one (0 at top level).
  virtual int FrameDepth() const = 0;
  // A child display for a FRAME with a source: made with this display as
  // parent, given scrolling and minimum width, and navigated to host + path
  // when that is not empty. Null when the owner cannot make one.
  virtual std::unique_ptr<Display> CreateFrameDisplay(const std::string& host, const std::string& path, bool scrolling,
                                                      int minWidth) = 0;
  // Fetches host + path for `image` (an image the document owns); the
  // display decodes the bytes into it when the request ends.
  virtual void RequestImage(const std::string& host, const std::string& path, BaseImage* image) = 0;

  // Builds FontHeights for a screen of `dpi` dots per inch.
  static std::array<int, 8> MakeFontHeights(int dpi);
};

}  // namespace html
