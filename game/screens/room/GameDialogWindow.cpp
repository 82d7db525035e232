/*
 * Ties a C++ object to a modeless dialog window made from a resource template. Procedure receives
 * the window's messages, finds the object through the pointer stored in the window's DWLP_USER
 * slot and passes them to OnMessage. The slot is filled on WM_INITDIALOG and alive_ is cleared on
 * WM_NCDESTROY; between the two, the helpers may touch the window, and outside it they do nothing.
 * Hiding or destroying the window hands the keyboard to the owner window if the dialog held it.
 */
#include "game/screens/room/GameDialogWindow.h"

#include <vector>

#include "game/core/GameThreadState.h"
#include "game/core/xPump.h"
#include "plat/queue.h"
#include "plat/window.h"

GameDialogWindow::~GameDialogWindow() {
  // The window outlives nothing it points to: a window still there forgets us.
  if (alive_ && plat::isWindow(window_)) plat::setWindowLongPtr(window_, plat::DWLP_USER, 0);
}

bool GameDialogWindow::Create(int32_t resource, plat::HWND parent) {
  const plat::HWND made = plat::createDialogParam(xGameThread().instance, static_cast<plat::UINT>(resource), parent,
                                                  &GameDialogWindow::Procedure, reinterpret_cast<plat::LPARAM>(this));
  if (!made) {
    window_ = nullptr;
    alive_ = false;
    return false;
  }
  // Procedure has already set window_ and alive_ during WM_INITDIALOG, inside the call above.
  // owner_ is set only here, so while WM_INITDIALOG runs GiveKeyboardBack has no window to go to.
  window_ = made;
  owner_ = parent;
  return true;
}

void GameDialogWindow::TakeKeyboard() {
  if (!alive_) return;
  plat::setActiveWindow(window_);
}

bool GameDialogWindow::HoldsFocus() const {
  // Controls are child windows, so climbing from the focused window reaches the dialog when one of
  // them has the keyboard.
  for (plat::HWND at = plat::getFocus(); at; at = plat::getParent(at))
    if (at == window_) return true;
  return false;
}

void GameDialogWindow::HideWindow() {
  if (!alive_) return;
  const bool hadKeyboard = HoldsFocus();
  plat::showWindow(window_, plat::SW_HIDE);
  // The keys go back to the game rather than nowhere.
  if (hadKeyboard) GiveKeyboardBack();
}

void GameDialogWindow::GiveKeyboardBack() {
  if (owner_ && plat::isWindow(owner_)) plat::setFocus(owner_);
}

void GameDialogWindow::DestroyWindow() {
  if (!alive_ || !plat::isWindow(window_)) return;
  // Asked before the window goes, because afterwards the focus is no longer inside it.
  const bool hadKeyboard = HoldsFocus();
  plat::destroyWindow(window_);
  // The keyboard goes back to the window the dialog was opened over.
  if (hadKeyboard) GiveKeyboardBack();
}

void GameDialogWindow::SetItemText(int32_t item, const char* text) {
  if (alive_) plat::setDlgItemText(window_, item, text ? text : "");
}

xString GameDialogWindow::GetItemText(int32_t item, size_t size) const {
  if (!alive_ || size == 0) return xString();
  // size counts the terminator: 64 gives at most 63 characters.
  std::vector<char> text(size, '\0');
  plat::getDlgItemText(window_, item, text.data(), static_cast<int>(size));
  return xString(text.data());
}

plat::INT_PTR GameDialogWindow::Procedure(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam,
                                          plat::LPARAM lParam) {
  GameDialogWindow* self = nullptr;
  if (message == plat::WM_INITDIALOG) {
    self = reinterpret_cast<GameDialogWindow*>(lParam);
    plat::setWindowLongPtr(dialog, plat::DWLP_USER, lParam);
    if (self) {
      self->window_ = dialog;
      self->alive_ = true;
    }
  } else {
    self = reinterpret_cast<GameDialogWindow*>(plat::getWindowLongPtr(dialog, plat::DWLP_USER));
  }
  // Messages sent before WM_INITDIALOG, such as WM_SETFONT, find an empty slot and get the default
  // handling.
  if (!self) return 0;
  const plat::INT_PTR answer = self->OnMessage(message, wParam, lParam);
  // Cleared after OnMessage, so the handler still sees a live window during WM_NCDESTROY; it must
  // not delete the object there.
  if (message == plat::WM_NCDESTROY) self->alive_ = false;
  return answer;
}
