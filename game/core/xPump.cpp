/*
 * Feeds the game thread from its message queue: xPumpMessage takes a message, xDispatchMessage
 * turns it into an error, an application call, a window dispatch or a queued key, and xKeyQueueGet
 * keeps pumping until a key is there. Esc takes two steps: the dispatcher only notes it, and the
 * pump runs the application's Escape once the dispatch has returned.
 */
#include "game/core/xPump.h"

#include <cstddef>

#include "duvo/core/EventCodes.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "game/core/GameThreadState.h"
#include "game/core/xKeyQueue.h"
#include "plat/dialog.h"
#include "plat/input.h"
#include "plat/messages.h"
#include "plat/queue.h"

namespace {
constexpr plat::DWORD kKeyWaitSliceMs = 33;

int16_t navigationCode(plat::WPARAM virtualKey) {
  switch (virtualKey) {
    case plat::VK_UP: return KEY_UP;
    case plat::VK_DOWN: return KEY_DOWN;
    case plat::VK_LEFT: return KEY_LEFT;
    case plat::VK_RIGHT: return KEY_RIGHT;
    case plat::VK_PRIOR: return KEY_PAGE_UP;
    case plat::VK_NEXT: return KEY_PAGE_DOWN;
    case plat::VK_INSERT: return KEY_INSERT;
    case plat::VK_DELETE: return KEY_DELETE;
    case plat::VK_HOME: return KEY_HOME;
    case plat::VK_END: return KEY_END;
    default: return 0;
  }
}

bool takeMessage(plat::MSG* msg) {
  using namespace plat;
  if (peekMessage(msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) return true;
  if (peekMessage(msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) return true;
  // getMessage gives 0 for WM_QUIT, which must still be dispatched to raise ERR_QUIT; only -1
  // means that no message was taken.
  if (xGameThread().waitFlag) return getMessage(msg, nullptr, 0, 0) != -1;
  return peekMessage(msg, nullptr, 0, 0, PM_REMOVE) != 0;
}
}  // namespace

plat::LRESULT xPumpMessage() {
  GameThreadState& state = xGameThread();
  plat::MSG msg;
  plat::LRESULT result = 0;
  if (takeMessage(&msg)) result = xDispatchMessage(&msg);
  if (state.escapePending && !state.escapeBusy) {
    int16_t code = xGuard([&state] {
      // Set before the call, so that an Escape which pumps messages itself is not entered again
      // from here.
      state.escapeBusy = 1;
      if (state.application) state.application->Escape();
    });
    // xGuard holds back a raise until both flags are reset; otherwise a failed Escape would leave
    // Esc blocked.
    state.escapeBusy = 0;
    state.escapePending = 0;
    if (code) xThrow(code);
  }
  return result;
}

plat::LRESULT xDispatchMessage(const plat::MSG* msg) {
  using namespace plat;
  if (msg == nullptr) return 0;
  GameThreadState& state = xGameThread();
  if (msg->message == WM_QUIT) {
    xThrow(ERR_QUIT);
    return 0;
  }
  if (msg->message == WM_ACTIVATE && state.application) state.application->Activate(loWord(msg->wParam) ? 1 : 0);
  // The close box of one of the game's dialogs closes that dialog (its own
  // handling), it does not quit the game.
  if (msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == SC_CLOSE && !isDialog(msg->hwnd)) {
    // The system uses the low four bits of wParam itself, hence the mask above. Returning here
    // keeps the window's default handling from closing it.
    if (state.application) state.application->Close();
    return 0;
  }

  LRESULT result = 0;
  // The hook or dialog gets a copy: its changes reach translation and dispatch, while the key
  // handling below reads the original.
  MSG routed = *msg;
  bool consumed = false;
  if (state.hookWindow) {
    consumed = sendMessage(state.hookWindow, WM_GAME_HOOK, 0, reinterpret_cast<LPARAM>(&routed)) != 0;
  } else if (state.modelessDialog) {
    consumed = isDialogMessage(state.modelessDialog, &routed) != 0;
  }
  if (!consumed) {
    translateMessage(&routed);
    result = dispatchMessage(&routed);
  }

  // Keys are queued even when the hook or the dialog consumed the message.
  if (msg->message == WM_KEYDOWN) {
    int16_t code = navigationCode(msg->wParam);
    if (code) xKeyQueuePush(code);
  } else if (msg->message == WM_CHAR && !(static_cast<uint32_t>(msg->lParam) & 0x80000000u)) {
    // Bit 31 of lParam is set for a key being released, so such characters are left out.
    auto character = static_cast<int16_t>(msg->wParam & 0xFF);
    if (character == 27 && state.application && !state.escapeBusy) {
      state.escapePending = 1;
    } else {
      xKeyQueuePush(character);
    }
  }
  return result;
}

void xSetModelessDialog(plat::HWND dialog) {
  if (!xGameThread().modelessDialog) xGameThread().modelessDialog = dialog;
}

void xClearModelessDialog(plat::HWND dialog) {
  if (xGameThread().modelessDialog == dialog) xGameThread().modelessDialog = nullptr;
}

void xSetHookWindow(plat::HWND window) {
  if (!xGameThread().hookWindow) xGameThread().hookWindow = window;
}

void xClearHookWindow(plat::HWND window) {
  if (xGameThread().hookWindow == window) xGameThread().hookWindow = nullptr;
}

int16_t xKeyQueueGet(uint16_t flags) {
  // Pumps once even under KEYQ_NO_WAIT, so that a key still among the thread's messages can be
  // found.
  if (xKeyQueueCount() == 0 && !(flags & KEYQ_NO_PUMP)) xPumpMessage();
  while (xKeyQueueCount() == 0) {
    if (flags & KEYQ_NO_WAIT) return 0;
    // Yield until something arrives (the 33 ms thread timer bounds the wait)
    // instead of spinning on an empty queue.
    plat::waitForMessage(kKeyWaitSliceMs);
    xPumpMessage();
  }
  return xKeyQueueTake((flags & KEYQ_PEEK) != 0);
}
