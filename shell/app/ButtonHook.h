#pragma once
// ButtonHook: image buttons of the service's pages. An image inside an A
// element whose hook is "ButtonHook" is a button whose id is the link's
// hookparam (its decimal value; text that is not a number gives 0). The hook
// tells the game window of each button and its mouse events by posting
// messages with the id in wParam, and lets the game enable or disable a
// button, which the page then draws with its disabled picture.
//
// A click never follows the link. Messages posted before the target window
// is set have no window and are lost.
//
// Threads: every call comes on the HTML control's thread (the main thread),
// so the table needs no lock.

#include <map>
#include <string>

#include "html/Hook.h"
#include "plat/types.h"

namespace shell {

enum ButtonMessage : plat::UINT {
  WM_BUTTON_ENTER = 0x400,       // the pointer entered a button (never reported by this control)
  WM_BUTTON_LEAVE = 0x400 + 1,   // the pointer left a button
  WM_BUTTON_CLICK = 0x400 + 2,   // an enabled button was clicked
  WM_GAME_BUTTON_STATE = 0x400 + 3,  // game to main window: wParam id, lParam non-zero = enabled
  WM_BUTTON_REGISTERED = 0x400 + 4,  // a page registered the button
};

class ButtonHook : public html::HyperlinkHook {
 public:
  static constexpr const char* kHookName = "ButtonHook";

  int Register(html::DocumentHyperlinkElement* element, html::DocumentOwner* display,
               const std::string& hookParam) override;
  void Unregister(int id, html::DocumentHyperlinkElement* element, html::DocumentOwner* display) override;
  bool OnMouseEnter(html::DocumentElement* element, html::DocumentOwner* display) override;
  void OnMouseLeave(html::DocumentElement* element, html::DocumentOwner* display) override;
  bool OnClick(html::DocumentElement* element, html::DocumentOwner* display) override;

  void SetGameWindow(plat::HWND window) { target_ = window; }
  plat::HWND GameWindow() const { return target_; }
  // The first button (in table order) with that id takes the state; its
  // picture follows and its display is laid out again and redrawn.
  void SetEnabled(int id, bool enabled);

  size_t ButtonCount() const { return buttons_.size(); }

 private:
  struct Button {
    bool enabled = true;
    html::DocumentOwner* display = nullptr;
    int id = 0;
  };
  const Button* Find(const html::DocumentElement* element) const;
  void Post(plat::UINT message, int id) const;

  std::map<const html::DocumentElement*, Button> buttons_;
  plat::HWND target_ = nullptr;
};

}  // namespace shell
