// The keyboard on its way to the game. The HTML control holds the focus once
// the display is shown, and a control passes no key on by itself, so its
// keyboard messages are handed to the main window, which posts them to the
// game's window (or its thread) as it does with its own.
#include "app/ShellApp.h"
#include "plat/messages.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace shell {
namespace {

plat::WNDPROC displayProc = nullptr;

bool IsKeyboardMessage(plat::UINT message) { return message >= plat::WM_KEYFIRST && message <= plat::WM_KEYLAST; }

// The characters the shell's own translation makes from a key (Backspace,
// Tab, Enter, Esc). The game's thread translates every key it is given, so
// these would reach it twice; typed text comes only as characters and goes on.
bool MadeFromAKey(plat::WPARAM character) { return character == 8 || character == 9 || character == 13 || character == 27; }

}  // namespace

plat::LRESULT ShellApp::DisplayKeysProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam,
                                        plat::LPARAM lParam) {
  if (IsKeyboardMessage(message)) {
    if (plat::HWND main = plat::getParent(window)) return plat::sendMessage(main, message, wParam, lParam);
  }
  return plat::callWindowProc(displayProc, window, message, wParam, lParam);
}

void ShellApp::PassDisplayKeysToMainWindow() {
  plat::HWND window = display_->GetHwnd();
  if (!window) return;
  plat::WNDPROC previous = plat::setWindowProc(window, &ShellApp::DisplayKeysProc);
  if (previous != &ShellApp::DisplayKeysProc) displayProc = previous;
}

bool ShellApp::KeysGoToTheGame(plat::HWND window) {
  if (!window || (window != mainWindow_ && !(display_ && window == display_->GetHwnd()))) return false;
  return gameFrameHook_.GetGameWindow() || gameFrameHook_.GetGameThread();
}

void ShellApp::ForwardToGame(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  if ((message == plat::WM_CHAR || message == plat::WM_SYSCHAR) && MadeFromAKey(wParam)) return;
  if (plat::HWND game = gameFrameHook_.GetGameWindow()) {
    (void)plat::postMessage(game, message, wParam, lParam);
  } else if (plat::ThreadId thread = gameFrameHook_.GetGameThread()) {
    (void)plat::postThreadMessage(thread, message, wParam, lParam);
  }
}

}  // namespace shell
