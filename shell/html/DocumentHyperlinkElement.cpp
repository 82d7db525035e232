/*
 * Pairs each registration with one hook: the hook found first is remembered, so unregistering goes
 * to that same object with the id it returned, and a second register call does nothing.
 */
#include "html/DocumentHyperlinkElement.h"

#include "html/Hook.h"
#include "html/LinkInfo.h"

namespace html {

void DocumentHyperlinkElement::RegisterWithHook() {
  if (!registeredHook_ && link_ && link_->GetHook()) {
    registeredHook_ = link_->GetHook();
    id_ = registeredHook_->Register(this, link_->GetDisplay(), link_->GetHookParam());
  }
}

void DocumentHyperlinkElement::UnregisterFromHook() {
  if (registeredHook_) registeredHook_->Unregister(id_, this, link_->GetDisplay());
  registeredHook_ = nullptr;
}

}  // namespace html
