#pragma once
// Base of the elements that may belong to a link (text runs and images). An
// element of a hooked link registers with the hook when it is made and
// unregisters when it goes. Both happen in the concrete element's constructor
// and destructor, so that the hook sees the whole element (its kind included).

#include "html/DocumentElement.h"

namespace html {

class HyperlinkHook;
class LinkInfo;

class DocumentHyperlinkElement : public DocumentElement {
 public:
  // `link` may be null; it is not owned and must outlive the element.
  explicit DocumentHyperlinkElement(LinkInfo* link) : link_(link) {}
  ~DocumentHyperlinkElement() override = default;
  DocumentHyperlinkElement(const DocumentHyperlinkElement&) = delete;
  DocumentHyperlinkElement& operator=(const DocumentHyperlinkElement&) = delete;

  LinkInfo* GetLink() const { return link_; }
  // What the link's hook returned from Register (-1 without a hook).
  int GetRegistrationId() const { return id_; }

 protected:
  // Register with the link's hook, if it has one (once, from the constructor).
  void RegisterWithHook();
  // Unregister from the hook registered with (from the destructor).
  void UnregisterFromHook();

 private:
  LinkInfo* link_;
  // The hook this element registered with: a hook set on the link later never
  // sees an Unregister for an id it did not hand out.
  HyperlinkHook* registeredHook_ = nullptr;
  int id_ = -1;
};

}  // namespace html
