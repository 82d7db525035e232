/*
 * Runs a minimal game: each step executes the event tree, then looks for a reason to quit. A
 * zero-sized hook window lives as long as the object and turns a posted thread message into a
 * raised error code. The desktop stays suspended from construction to destruction.
 */
#include "game/StandInApplication.h"

#include <cstddef>

#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "game/Desktop.h"
#include "game/xKeyQueue.h"
#include "game/xPump.h"
#include "plat/messages.h"
#include "plat/window.h"

namespace {
constexpr const char* kHookClass = "ZantorStandInHook";
}

StandInApplication::StandInApplication() {
  plat::WindowClass windowClass;
  windowClass.windowProc = &StandInApplication::hookProc;
  windowClass.className = kHookClass;
  plat::registerClass(windowClass);
  hook_ = plat::createWindow(0, kHookClass, "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (hook_) xSetHookWindow(hook_);
  xSuspendDesktop();
}

StandInApplication::~StandInApplication() {
  // Undoes the constructor in reverse. The hook is cleared before its window is destroyed, so it
  // never names a dead window, and the class goes last because the window uses it.
  xResumeDesktop();
  if (hook_) {
    xClearHookWindow(hook_);
    plat::destroyWindow(hook_);
  }
  // The class points into this library, which the host may unload and load
  // again elsewhere: it must not outlive the game.
  plat::unregisterClass(kHookClass, nullptr);
}

void StandInApplication::Start() { ++starts_; }

void StandInApplication::RunStep() {
  root_.execute();
  if (closeRequested_) xThrow(ERR_QUIT);
  // A zero key means the queue is empty and ends the loop; keys other than 'q' are taken and
  // dropped.
  while (int16_t key = xKeyQueueGet(KEYQ_NO_WAIT | KEYQ_NO_PUMP)) {
    if (key == 'q') xThrow(ERR_QUIT);
  }
}

void StandInApplication::Restart() {}

// Only sets a flag; RunStep raises the quit after its next pass over the tree.
void StandInApplication::Close() { closeRequested_ = true; }

void StandInApplication::Activate(int16_t) {}

void StandInApplication::Escape() { ++escapes_; }

plat::LRESULT StandInApplication::hookProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam,
                                           plat::LPARAM lParam) {
  if (message == WM_GAME_HOOK) {
    // For the hook message, lParam carries a pointer to the message being looked at. Only one with
    // no window counts as a thread message; others return 0.
    const auto* msg = reinterpret_cast<const plat::MSG*>(lParam);
    if (msg && msg->hwnd == nullptr && msg->message == STANDIN_RAISE) {
      xThrow(static_cast<int16_t>(msg->wParam));
      return 1;
    }
    return 0;
  }
  return plat::defWindowProc(hwnd, message, wParam, lParam);
}

XApplication* CreateGameClient() { return new StandInApplication; }
