#pragma once
// The screen elements of one layout, in the order they were made, with the
// pointer tracker's records of them: a hit region for every piece of a link,
// and the link map of the pieces that change look over their link. Layout
// fills it from scratch each time (HTMLDisplay::ClearScreenElements, then
// HTMLDisplay::AddScreenElement for each piece).

#include <vector>
#include <memory>

#include "html/ScreenElement.h"

namespace html {

class DocumentHyperlinkElement;
class LinkInfo;
class PointerTracker;

class ScreenElementList {
 public:
  // `tracker` receives the hit regions and link map; it may be null (tests of geometry only).
  explicit ScreenElementList(PointerTracker* tracker = nullptr) : tracker_(tracker) {}

  // Deletes every element and empties the hit regions and the link map.
  void Clear();
  // Appends `element`; when `source` belongs to a link, its rectangle becomes a hit region.
  ScreenElement* Add(std::unique_ptr<ScreenElement> element, DocumentHyperlinkElement* source);
  // The link map entry of an element that looks different over its link (link may be null).
  void AddLinkElement(LinkInfo* link, ScreenElement* element);

  const std::vector<std::unique_ptr<ScreenElement>>& Elements() const { return elements_; }
  size_t Size() const { return elements_.size(); }

 private:
  PointerTracker* tracker_;
  std::vector<std::unique_ptr<ScreenElement>> elements_;
};

}  // namespace html
