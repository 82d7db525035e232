// Input injection: keys to the focus window, mouse to the capture or the
// window under the pointer. Everything is posted, in order, to the owner,
// with the buttons and modifiers held at that moment.

#include "plat/input.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "plat/clock.h"
#include "plat/messages.h"
#include "plat/queue.h"
#include "plat/text.h"
#include "plat/window.h"
#include "windows/non_client.h"
#include "windows/window_limits.h"
#include "windows/window_system.h"

namespace plat {
namespace {

using detail::WindowRecord;
using detail::WindowSystem;

// Lock held.
DWORD inputStateLocked(const WindowSystem& system) {
  DWORD state = 0;
  if (system.keyDown[VK_LBUTTON]) state |= MK_LBUTTON;
  if (system.keyDown[VK_RBUTTON]) state |= MK_RBUTTON;
  if (system.keyDown[VK_MBUTTON]) state |= MK_MBUTTON;
  if (system.keyDown[VK_SHIFT]) state |= MK_SHIFT;
  if (system.keyDown[VK_CONTROL]) state |= MK_CONTROL;
  if (system.keyDown[VK_MENU]) state |= MK_ALT;
  return state;
}

// Set-1 scan codes of a standard keyboard; extended keys have bit 0x100.
unsigned scanCodeTable(UINT key) {
  static const char kLetters[] = "\x1E\x30\x2E\x20\x12\x21\x22\x23\x17\x24\x25\x26\x32\x31\x18\x19\x10\x13\x1F\x14\x16\x2F\x11\x2D\x15\x2C";
  if (key >= 'A' && key <= 'Z') return static_cast<unsigned char>(kLetters[key - 'A']);
  if (key >= '1' && key <= '9') return 0x02 + (key - '1');
  if (key >= VK_F1 && key <= VK_F1 + 9) return 0x3B + (key - VK_F1);
  static const unsigned char kKeypad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) return kKeypad[key - VK_NUMPAD0];
  switch (key) {
    case '0': return 0x0B;
    case VK_ESCAPE: return 0x01;
    case VK_OEM_MINUS: return 0x0C;
    case VK_OEM_PLUS: return 0x0D;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_OEM_4: return 0x1A;
    case VK_OEM_6: return 0x1B;
    case VK_RETURN: return 0x1C;
    case VK_CONTROL: return 0x1D;
    case VK_OEM_1: return 0x27;
    case VK_OEM_7: return 0x28;
    case VK_OEM_3: return 0x29;
    case VK_SHIFT: return 0x2A;
    case VK_OEM_5: return 0x2B;
    case VK_OEM_COMMA: return 0x33;
    case VK_OEM_PERIOD: return 0x34;
    case VK_OEM_2: return 0x35;
    case VK_MULTIPLY: return 0x37;
    case VK_MENU: return 0x38;
    case VK_SPACE: return 0x39;
    case VK_CAPITAL: return 0x3A;
    case VK_NUMLOCK: return 0x45;
    case VK_SCROLL: return 0x46;
    case VK_SUBTRACT: return 0x4A;
    case VK_CLEAR: return 0x4C;
    case VK_ADD: return 0x4E;
    case VK_DECIMAL: return 0x53;
    case VK_OEM_102: return 0x56;
    case VK_F1 + 10: return 0x57;
    case VK_F1 + 11: return 0x58;
    case VK_DIVIDE: return 0x135;
    case VK_HOME: return 0x147;
    case VK_UP: return 0x148;
    case VK_PRIOR: return 0x149;
    case VK_LEFT: return 0x14B;
    case VK_RIGHT: return 0x14D;
    case VK_END: return 0x14F;
    case VK_DOWN: return 0x150;
    case VK_NEXT: return 0x151;
    case VK_INSERT: return 0x152;
    case VK_DELETE: return 0x153;
    case VK_LWIN: return 0x15B;
    case VK_RWIN: return 0x15C;
    case VK_APPS: return 0x15D;
    default: return 0;
  }
}

// The lParam of the last key pressed: characters of text input carry it.
LPARAM lastKeyLParam = 0;

bool postKey(UINT message, UINT key, LPARAM lParam) {
  auto& system = WindowSystem::instance();
  HWND target = nullptr;
  DWORD state = 0;
  {
    std::lock_guard guard(system.lock);
    target = system.keyTarget();
    state = inputStateLocked(system);
  }
  // The thread of today's key target gets the key; which of its windows
  // takes it is settled when the thread reads it.
  return target && detail::postInputMessage(target, message, key, lParam, state | detail::kKeyToFocusAtRead);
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

UINT buttonKey(MouseButton button) {
  return button == MouseButton::left ? VK_LBUTTON : button == MouseButton::right ? VK_RBUTTON : VK_MBUTTON;
}

UINT buttonMessage(MouseButton button, bool down) {
  switch (button) {
    case MouseButton::left: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case MouseButton::right: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case MouseButton::middle: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
  }
  return WM_NULL;
}

LPARAM packPoint(POINT p) {
  return static_cast<LPARAM>(makeLong(static_cast<WORD>(static_cast<int16_t>(p.x)), static_cast<WORD>(static_cast<int16_t>(p.y))));
}

// A mouse event at a screen point: the capture takes it, else the window
// under the point (within topLevel when given); the non-client parts of a
// window (caption, frame, scroll bars) handle their own clicks.
bool postMouse(POINT screen, HWND topLevel, UINT message, int buttonVk, bool down) {
  auto& system = WindowSystem::instance();
  screen = POINT{detail::clampWindowPosition(screen.x), detail::clampWindowPosition(screen.y)};
  HWND target = nullptr;
  DWORD state = 0;
  {
    std::lock_guard guard(system.lock);
    system.cursor = screen;
    if (buttonVk) system.keyDown[buttonVk] = down;
    state = inputStateLocked(system);
    target = system.capture;
  }
  if (detail::nonClientMouse(screen, topLevel, message, state)) return true;
  if (!target) target = detail::windowFromPointWithin(screen, topLevel);
  if (!target) return false;
  POINT client = screen;
  screenToClient(target, &client);
  if (down && message != WM_MOUSEMOVE && isDoubleClick(target, screen, buttonVk))
    message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
  return detail::postInputMessage(target, message, state & 0xFF, packPoint(client), state);
}

bool screenPointOf(HWND hwnd, int x, int y, POINT* screen) {
  *screen = POINT{detail::clampWindowPosition(x), detail::clampWindowPosition(y)};
  return clientToScreen(hwnd, screen) != 0;
}

}  // namespace

BYTE scanCodeOfKey(UINT virtualKey, bool* extended) {
  const unsigned code = scanCodeTable(virtualKey & 0xFF);
  if (extended) *extended = (code & 0x100) != 0;
  return static_cast<BYTE>(code ? code & 0xFF : virtualKey & 0x7F);
}

LPARAM keyLParamFor(BYTE scanCode, bool extended, bool released, bool wasDown) {
  uint32_t value = 1;  // repeat count
  value |= static_cast<uint32_t>(scanCode) << 16;
  if (extended) value |= 1u << 24;
  if (wasDown) value |= 1u << 30;
  if (released) value |= 1u << 31;
  return static_cast<LPARAM>(value);
}

LPARAM keyLParam(UINT virtualKey, bool released, bool wasDown) {
  bool extended = false;
  const BYTE scan = scanCodeOfKey(virtualKey, &extended);
  return keyLParamFor(scan, extended, released, wasDown);
}

bool injectKey(UINT virtualKey, bool down, BYTE scanCode, bool extended) {
  const UINT key = virtualKey & 0xFF;
  if (scanCode == 0) scanCode = scanCodeOfKey(key, &extended);
  bool wasDown = false;
  bool system = false;
  {
    auto& windows = WindowSystem::instance();
    std::lock_guard guard(windows.lock);
    wasDown = windows.keyDown[key];
    windows.keyDown[key] = down;
    if (down && !wasDown) windows.keyToggled[key] = !windows.keyToggled[key];
    const bool alt = windows.keyDown[VK_MENU] || key == VK_MENU;
    system = (alt && !windows.keyDown[VK_CONTROL]) || key == VK_F1 + 9;
  }
  LPARAM lParam = keyLParamFor(scanCode, extended, !down, down ? wasDown : true);
  if (system && (key == VK_MENU ? down : WindowSystem::instance().keyDown[VK_MENU]))
    lParam |= static_cast<LPARAM>(1u << 29);
  if (down) lastKeyLParam = lParam;
  const UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  return postKey(message, key, lParam);
}

bool injectKeyDown(UINT virtualKey) {
  if (!injectKey(virtualKey, true, 0, false)) return false;
  // The space bar types a blank on every layout, and a keyboard's text input
  // brings it after the key (translateMessage leaves it to text input, so the
  // real screen never types it twice): injected keys type it the same way.
  // The characters of other keys depend on the layout: tests type them.
  if ((virtualKey & 0xFF) == VK_SPACE && !(getKeyState(VK_MENU) & 0x8000)) return injectTextInput(" ");
  return true;
}

bool injectKeyUp(UINT virtualKey) { return injectKey(virtualKey, false, 0, false); }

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

bool injectTextInput(std::string_view utf8) {
  std::string bytes;
  if (!utf8ToWindows1252(utf8, &bytes)) return false;
  // Characters are presses: bit 31 clear whatever the last key did.
  const LPARAM lParam = lastKeyLParam & ~static_cast<LPARAM>(0x80000000u);
  // Typed with Alt held (and not Ctrl, which with Alt picks a layout's third
  // character), a character is a system character, as the key was.
  const bool alt = (getKeyState(VK_MENU) & 0x8000) && !(getKeyState(VK_CONTROL) & 0x8000);
  for (char c : bytes)
    if (!postKey(alt ? WM_SYSCHAR : WM_CHAR, static_cast<BYTE>(c), lParam)) return false;
  return true;
}

short getKeyState(UINT virtualKey) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  // Bit 15: held; bit 0: toggled, as a lock key's light shows it.
  const UINT key = virtualKey & 0xFF;
  return static_cast<short>((system.keyDown[key] ? 0x8000 : 0) | (system.keyToggled[key] ? 1 : 0));
}

bool injectMouseMove(HWND hwnd, int x, int y) {
  POINT screen;
  return screenPointOf(hwnd, x, y, &screen) && postMouse(screen, nullptr, WM_MOUSEMOVE, 0, false);
}

bool injectMouseButton(HWND hwnd, int x, int y, bool leftButton, bool down) {
  return injectMouseButton(hwnd, x, y, leftButton ? MouseButton::left : MouseButton::right, down);
}

bool injectMouseButton(HWND hwnd, int x, int y, MouseButton button, bool down) {
  POINT screen;
  return screenPointOf(hwnd, x, y, &screen) && injectMouseButtonAt(screen, nullptr, button, down);
}

bool injectMouseWheel(HWND hwnd, int x, int y, int delta) {
  POINT screen;
  return screenPointOf(hwnd, x, y, &screen) && injectMouseWheelAt(screen, nullptr, delta);
}

bool injectMouseMoveAt(POINT screen, HWND topLevel) { return postMouse(screen, topLevel, WM_MOUSEMOVE, 0, false); }

bool injectMouseButtonAt(POINT screen, HWND topLevel, MouseButton button, bool down) {
  return postMouse(screen, topLevel, buttonMessage(button, down), static_cast<int>(buttonKey(button)), down);
}

bool injectMouseWheelAt(POINT screen, HWND topLevel, int delta) {
  auto& system = WindowSystem::instance();
  HWND target = nullptr;
  DWORD state = 0;
  {
    std::lock_guard guard(system.lock);
    system.cursor = screen;
    target = system.keyTarget();
    state = inputStateLocked(system);
  }
  if (!target) target = detail::windowFromPointWithin(screen, topLevel);
  if (!target) return false;
  const auto wParam = static_cast<WPARAM>(makeLong(static_cast<WORD>(state & 0xFF), static_cast<WORD>(static_cast<int16_t>(std::clamp(delta, -32768, 32767)))));
  return detail::postInputMessage(target, WM_MOUSEWHEEL, wParam, packPoint(screen), state);
}

POINT getCursorPos() {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  return system.cursor;
}

}  // namespace plat
