#pragma once
// Hooks: how a page reaches the shell. A page names a HyperlinkHook in an A
// tag (every run and image inside the link is bound to it) or a FrameHook in
// a FRAME tag (the hook fills the frame). Hooks belong to whoever registered
// them; the display never deletes one. All calls come on the display's thread.

#include <string>

#include "html/HtmlTypes.h"

namespace html {

class Display;
class DocumentElement;
class DocumentHyperlinkElement;
class DocumentOwner;

class Hook {
 public:
  virtual ~Hook() = default;
};

class HyperlinkHook : public Hook {
 public:
  // A document element of a hooked link was made; the result is its id.
  virtual int Register(DocumentHyperlinkElement* element, DocumentOwner* display, const std::string& hookParam) {
    return -1;
  }
  // That element goes; `id` is what Register returned for it.
  virtual void Unregister(int id, DocumentHyperlinkElement* element, DocumentOwner* display) {}
  // Never called by the display; kept for hooks that expect it.
  virtual bool OnMouseEnter(DocumentElement* element, DocumentOwner* display) { return true; }
  // The hot link was replaced while it was this hook's link.
  virtual void OnMouseLeave(DocumentElement* element, DocumentOwner* display) {}
  // Left button pressed over the link; true lets the display follow its href.
  virtual bool OnClick(DocumentElement* element, DocumentOwner* display) { return true; }
};

class FrameHook : public Hook {
 public:
  // Fill a frame: a handle, or -1 to refuse (asked again at the next layout).
  // `rectangle` is null when the frame is first met by the parser.
  virtual int Create(const std::string& hookParam, Display* display, const RECT* rectangle) { return -1; }
  virtual void Destroy(int handle) {}
  virtual void Move(int handle, const RECT* rectangle) {}
};

}  // namespace html
