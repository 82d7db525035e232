// Input injection: keys to the focus window, mouse to the capture or the
// window under the pointer. Everything is posted, in order, to the owner.

#include "plat/input.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "plat/clock.h"
#include "plat/messages.h"
#include "plat/queue.h"
#include "plat/window.h"
#include "windows/window_limits.h"
#include "windows/window_system.h"

namespace plat {
namespace {

using detail::WindowRecord;
using detail::WindowSystem;

// Lock held: the window that takes keys, or null.
HWND keyTarget(WindowSystem& system) {
  for (HWND candidate : {system.focus, system.active}) {
    WindowRecord* window = system.find(candidate);
    if (window && window->enabled) return candidate;
  }
  return nullptr;
}

// A rough scan code, enough for code that reads bits 16-23.
BYTE scanCodeFor(UINT key) {
  if (key >= 'A' && key <= 'Z') return static_cast<BYTE>(0x10 + (key - 'A'));
  if (key >= '0' && key <= '9') return static_cast<BYTE>(0x02 + (key - '0'));
  switch (key) {
    case VK_ESCAPE: return 0x01;
    case VK_RETURN: return 0x1C;
    case VK_SPACE: return 0x39;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    default: return static_cast<BYTE>(key & 0x7F);
  }
}

bool postKey(UINT message, UINT key, LPARAM lParam) {
  auto& system = WindowSystem::instance();
  HWND target = nullptr;
  {
    std::lock_guard guard(system.lock);
    target = keyTarget(system);
  }
  return target && postMessage(target, message, key, lParam);
}

WPARAM buttonState(const WindowSystem& system) {
  WPARAM state = 0;
  if (system.keyDown[1]) state |= MK_LBUTTON;
  if (system.keyDown[2]) state |= MK_RBUTTON;
  if (system.keyDown[VK_SHIFT]) state |= MK_SHIFT;
  if (system.keyDown[VK_CONTROL]) state |= MK_CONTROL;
  return state;
}

constexpr DWORD kDoubleClickMs = 500;
constexpr int kDoubleClickDistance = 4;

// A second press of the same button on the same window, close in time and
// place, is a double click, but only for classes that ask for them.
bool isDoubleClick(HWND target, POINT screen, int button) {
  static std::mutex lock;
  static HWND lastWindow = nullptr;
  static int lastButton = 0;
  static DWORD lastTime = 0;
  static POINT lastPoint;
  std::lock_guard guard(lock);
  const DWORD now = tickCount();
  const bool twice = lastWindow == target && lastButton == button && now - lastTime <= kDoubleClickMs &&
                     std::abs(screen.x - lastPoint.x) <= kDoubleClickDistance &&
                     std::abs(screen.y - lastPoint.y) <= kDoubleClickDistance;
  const bool wanted = twice && (getClassStyle(target) & CS_DBLCLKS);
  // After a double click the next press starts a new pair.
  lastWindow = wanted ? nullptr : target;
  lastButton = button;
  lastTime = now;
  lastPoint = screen;
  return wanted;
}

bool postMouse(HWND hwnd, int x, int y, UINT message, int button, bool down) {
  auto& system = WindowSystem::instance();
  // Bounded like window positions, so that conversions never overflow.
  POINT screen{detail::clampWindowPosition(x), detail::clampWindowPosition(y)};
  if (!clientToScreen(hwnd, &screen)) return false;
  HWND target = nullptr;
  WPARAM state = 0;
  {
    std::lock_guard guard(system.lock);
    system.cursor = screen;
    if (button) system.keyDown[button] = down;
    state = buttonState(system);
    target = system.capture;
  }
  if (!target) target = windowFromPoint(screen);
  if (!target) return false;
  POINT client = screen;
  screenToClient(target, &client);
  if (down && (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) && isDoubleClick(target, screen, button))
    message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
  const auto packed = makeLong(static_cast<WORD>(static_cast<int16_t>(client.x)), static_cast<WORD>(static_cast<int16_t>(client.y)));
  return postMessage(target, message, state, static_cast<LPARAM>(packed));
}

}  // namespace

LPARAM keyLParam(UINT virtualKey, bool released, bool wasDown) {
  uint32_t value = 1;  // repeat count
  value |= static_cast<uint32_t>(scanCodeFor(virtualKey)) << 16;
  if (wasDown) value |= 1u << 30;
  if (released) value |= 1u << 31;
  return static_cast<LPARAM>(value);
}

bool injectKeyDown(UINT virtualKey) {
  bool wasDown = false;
  {
    auto& system = WindowSystem::instance();
    std::lock_guard guard(system.lock);
    wasDown = system.keyDown[virtualKey & 0xFF];
    system.keyDown[virtualKey & 0xFF] = true;
  }
  return postKey(WM_KEYDOWN, virtualKey & 0xFF, keyLParam(virtualKey, false, wasDown));
}

bool injectKeyUp(UINT virtualKey) {
  {
    auto& system = WindowSystem::instance();
    std::lock_guard guard(system.lock);
    system.keyDown[virtualKey & 0xFF] = false;
  }
  return postKey(WM_KEYUP, virtualKey & 0xFF, keyLParam(virtualKey, true, true));
}

bool injectKeyPress(UINT virtualKey) {
  const bool down = injectKeyDown(virtualKey);
  const bool up = injectKeyUp(virtualKey);
  return down && up;
}

bool injectChar(BYTE character) { return postKey(WM_CHAR, character, keyLParam(0, false, false)); }

bool injectText(const std::string& text) {
  for (char c : text)
    if (!injectChar(static_cast<BYTE>(c))) return false;
  return true;
}

short getKeyState(UINT virtualKey) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  return system.keyDown[virtualKey & 0xFF] ? static_cast<short>(0x8000) : 0;
}

bool injectMouseMove(HWND hwnd, int x, int y) { return postMouse(hwnd, x, y, WM_MOUSEMOVE, 0, false); }

bool injectMouseButton(HWND hwnd, int x, int y, bool leftButton, bool down) {
  const UINT message = leftButton ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP) : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
  return postMouse(hwnd, x, y, message, leftButton ? 1 : 2, down);
}

POINT getCursorPos() {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  return system.cursor;
}

}  // namespace plat
