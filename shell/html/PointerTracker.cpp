/*
 * Turns pointer positions into a hot link, with its hover look, pressed look and navigation.
 * Layout fills the hit regions and the link map; mouse and timer calls shift a client point by the
 * scroll offset, hit-test it and pass the result to SetHotElement, which resets the old link's
 * pieces before lighting the new link's. The hot link and element are raw pointers that survive
 * ClearRegions, so ForgetHotLink has to run before they are destroyed.
 */
#include "html/PointerTracker.h"

#include "html/DocumentOwner.h"
#include "html/Hook.h"
#include "html/LinkInfo.h"
#include "html/ScreenElement.h"
#include "html/UrlResolver.h"

namespace html {

void PointerTracker::ClearRegions() {
  regions_.clear();
  linkMap_.clear();
}

void PointerTracker::ForgetHotLink() {
  hotLink_ = nullptr;
  hotElement_ = nullptr;
}

LinkInfo* PointerTracker::HitTest(const POINT* point, DocumentElement** element) const {
  for (const HitRegion& r : regions_) {
    // Right and bottom edges are exclusive: a region from 10 to 50 takes x 10 to 49, so two
    // abutting pieces do not share a pixel.
    if (point->x < r.left || point->x >= r.right || point->y < r.top || point->y >= r.bottom) continue;
    if (!r.link || (r.link->GetHref().empty() && !r.link->GetHook())) continue;
    if (element) *element = r.element;
    return r.link;
  }
  return nullptr;
}

void PointerTracker::SetHotElement(LinkInfo* link, DocumentElement* element, bool down) {
  // A repeat call for the hot link does nothing, even with another element or `down`; the button
  // handlers therefore clear to null first.
  if (link == hotLink_) return;
  bool changed = false;
  if (hotLink_) {
    // Runs before hotElement_ is overwritten, since the hook is told which element was left.
    if (HyperlinkHook* hook = hotLink_->GetHook()) hook->OnMouseLeave(hotElement_, &display_);
    auto [first, last] = linkMap_.equal_range(hotLink_);
    for (auto it = first; it != last; ++it) {
      if (!it->second->HasHover()) continue;
      it->second->SetHover(false);
      it->second->SetDown(false);
      changed = true;
    }
  }
  hotLink_ = link;
  hotElement_ = element;
  if (link) {
    auto [first, last] = linkMap_.equal_range(link);
    for (auto it = first; it != last; ++it) {
      if (!it->second->HasHover()) continue;
      it->second->SetHover(true);
      it->second->SetDown(down);
      changed = true;
    }
  }
  if (changed) host_.InvalidateWindow();
}

void PointerTracker::UpdateHover(bool fromTimer, POINT cursor, bool inside, POINT scroll, bool framesetPage) {
  if (framesetPage) return;
  if (!inside && !hotLink_) return;
  POINT point{cursor.x + scroll.x, cursor.y + scroll.y};
  DocumentElement* element = nullptr;
  LinkInfo* link = HitTest(&point, &element);
  if (link == hotLink_) return;
  host_.SetPointerCursor(link != nullptr);
  // The poll tick only notices that the pointer has left a link; a new link
  // becomes hot on mouse moves.
  if (!fromTimer || !link) SetHotElement(link, element, false);
}

void PointerTracker::OnButtonDown(POINT client, POINT scroll) {
  POINT point{client.x + scroll.x, client.y + scroll.y};
  DocumentElement* element = nullptr;
  LinkInfo* link = HitTest(&point, &element);
  // Gets past the same-link check so that an already hot link takes the pressed look; its hook
  // hears OnMouseLeave before OnClick.
  SetHotElement(nullptr, nullptr, false);
  SetHotElement(link, element, true);
  if (!link) return;
  if (HyperlinkHook* hook = link->GetHook())
    if (!hook->OnClick(element, &display_)) return;
  if (!link->GetHref().empty()) FollowLink(link);
}

void PointerTracker::OnButtonUp() {
  // Copied because the next call nulls both fields.
  LinkInfo* link = hotLink_;
  DocumentElement* element = hotElement_;
  SetHotElement(nullptr, nullptr, false);
  SetHotElement(link, element, false);
}

void PointerTracker::ReapplyHover() {
  if (!hotLink_) return;
  auto [first, last] = linkMap_.equal_range(hotLink_);
  for (auto it = first; it != last; ++it)
    if (it->second->HasHover()) it->second->SetHover(true);
}

void PointerTracker::FollowLink(LinkInfo* link) {
  std::string location = display_.PageLocation();
  std::string path = ResolvePath(link->GetHref(), location);
  std::string host = HostOf(link->GetHref());
  // A link that names no host, such as a relative one, stays on the page's host.
  if (host.empty()) host = HostOf(location);
  // Only an address that cannot smuggle anything past the browser's parser leaves here.
  if (!IsUsableHost(host)) return;
  host_.OpenURL("http://" + host + path, false);
}

}  // namespace html
