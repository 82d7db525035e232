/*
 * Owns the pieces of one layout and, when there is a pointer tracker, passes it the hit regions
 * and link map entries that go with them.
 */
#include "html/ScreenElementList.h"

#include "html/DocumentHyperlinkElement.h"
#include "html/PointerTracker.h"

namespace html {

void ScreenElementList::Clear() {
  elements_.clear();
  if (tracker_) tracker_->ClearRegions();
}

ScreenElement* ScreenElementList::Add(std::unique_ptr<ScreenElement> element, DocumentHyperlinkElement* source) {
  ScreenElement* raw = element.get();
  elements_.push_back(std::move(element));
  if (tracker_ && source && source->GetLink()) {
    RECT r;
    // Read once, so the element needs its final position before it is added.
    raw->GetRect(&r);
    tracker_->AddHitRegion(HitRegion{r.left, r.top, r.right, r.bottom, source->GetLink(), source});
  }
  return raw;
}

void ScreenElementList::AddLinkElement(LinkInfo* link, ScreenElement* element) {
  if (tracker_) tracker_->AddLinkElement(link, element);
}

}  // namespace html
