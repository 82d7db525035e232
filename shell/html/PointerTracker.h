#pragma once
// Pointer tracking over a display's links: hit regions and the link map that
// layout leaves behind, the hot link under the pointer, hover and pressed
// looks, and following a clicked link after asking its hook. All calls come
// on the display's thread.

#include <list>
#include <map>
#include <string>

#include "html/HitRegion.h"
#include "html/HtmlTypes.h"

namespace html {

class DocumentElement;
class DocumentOwner;
class LinkInfo;
class ScreenElement;

// What the tracker needs from the display's window.
class PointerHost {
 public:
  virtual ~PointerHost() = default;
  // The whole window needs painting.
  virtual void InvalidateWindow() = 0;
  // The finger cursor over a link, the arrow elsewhere.
  virtual void SetPointerCursor(bool finger) = 0;
  // HTMLDisplay::OpenURL: the top-level display opens the address.
  virtual void OpenURL(const std::string& url, bool now) = 0;
};

class PointerTracker {
 public:
  // `display` is the display handed to hooks and the source of the page location.
  PointerTracker(DocumentOwner& display, PointerHost& host) : display_(display), host_(host) {}

  // Layout's records: a region per linked piece, and the pieces with a hover look by link.
  void AddHitRegion(const HitRegion& region) { regions_.push_back(region); }
  void AddLinkElement(LinkInfo* link, ScreenElement* element) { linkMap_.emplace(link, element); }
  // HTMLDisplay::ClearScreenElements' part: regions and link map go (the hot link stays).
  void ClearRegions();
  // The document goes: forget the hot link without calling its hook.
  void ForgetHotLink();

  // The first region containing the point whose link has an href or a hook.
  LinkInfo* HitTest(const POINT* point, DocumentElement** element) const;
  // Makes `link` hot (leaving the previous one, whose hook hears OnMouseLeave).
  void SetHotElement(LinkInfo* link, DocumentElement* element, bool down);
  // Mouse move (fromTimer false) or poll tick (true). `cursor` is in client
  // coordinates, `inside` whether it lies in the client area.
  void UpdateHover(bool fromTimer, POINT cursor, bool inside, POINT scroll, bool framesetPage);
  // Left button down at a client point: pressed look, hook asked, link followed.
  void OnButtonDown(POINT client, POINT scroll);
  // Left button up: the hover look returns.
  void OnButtonUp();
  // After a layout: the hot link's new pieces get their hover look.
  void ReapplyHover();
  // Opens the resolved address of a link through the host.
  void FollowLink(LinkInfo* link);

  LinkInfo* GetHotLink() const { return hotLink_; }
  DocumentElement* GetHotElement() const { return hotElement_; }

 private:
  DocumentOwner& display_;
  PointerHost& host_;
  std::list<HitRegion> regions_;
  std::multimap<LinkInfo*, ScreenElement*> linkMap_;
  LinkInfo* hotLink_ = nullptr;
  DocumentElement* hotElement_ = nullptr;
};

}  // namespace html
