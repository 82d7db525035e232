/*
 * Keeps a table from page element to button and turns the control's events on those elements into
 * messages for the game's window. Register fills the table; enter, leave and click look the
 * element up with Find and go out through Post. SetEnabled runs the other way, from an id to the
 * element and its picture.
 */
#include "app/ButtonHook.h"

#include <cstdlib>

#include "html/DocumentImageElement.h"
#include "html/HTMLDisplay.h"
#include "plat/queue.h"

namespace shell {

const ButtonHook::Button* ButtonHook::Find(const html::DocumentElement* element) const {
  const auto it = buttons_.find(element);
  return it == buttons_.end() ? nullptr : &it->second;
}

void ButtonHook::Post(plat::UINT message, int id) const {
  // Posted, never sent: the game's window belongs to the game's thread.
  if (target_) (void)plat::postMessage(target_, message, static_cast<plat::WPARAM>(id), 0);
}

int ButtonHook::Register(html::DocumentHyperlinkElement* element, html::DocumentOwner* display,
                         const std::string& hookParam) {
  const int id = std::atoi(hookParam.c_str());
  // An element already in the table keeps its first entry, including its enabled state.
  buttons_.try_emplace(element, Button{true, display, id});
  Post(WM_BUTTON_REGISTERED, id);
  return id;
}

void ButtonHook::Unregister(int, html::DocumentHyperlinkElement* element, html::DocumentOwner*) {
  buttons_.erase(element);
}

bool ButtonHook::OnMouseEnter(html::DocumentElement* element, html::DocumentOwner*) {
  const Button* button = Find(element);
  if (!button) return false;
  Post(WM_BUTTON_ENTER, button->id);
  return true;
}

void ButtonHook::OnMouseLeave(html::DocumentElement* element, html::DocumentOwner*) {
  if (const Button* button = Find(element)) Post(WM_BUTTON_LEAVE, button->id);
}

bool ButtonHook::OnClick(html::DocumentElement* element, html::DocumentOwner*) {
  const Button* button = Find(element);
  // A disabled button posts nothing, and the result is false either way.
  if (button && button->enabled) Post(WM_BUTTON_CLICK, button->id);
  return false;
}

void ButtonHook::SetEnabled(int id, bool enabled) {
  // The table is ordered by element address, not by place on the page, and the search ends at the
  // first match.
  for (auto& [element, button] : buttons_) {
    if (button.id != id) continue;
    button.enabled = enabled;
    // const_cast: the table keys by identity; the element is the page's own.
    if (auto* image = dynamic_cast<html::DocumentImageElement*>(const_cast<html::DocumentElement*>(element))) {
      image->SetDisabled(!enabled);
      if (auto* display = dynamic_cast<html::HTMLDisplay*>(button.display)) {
        display->Layout();
        display->Redraw();
      }
    }
    return;
  }
}

}  // namespace shell
