#pragma once
// Input injection (tests, and the display backends that turn real events into
// messages). Messages are posted to the owner thread of the target window,
// so they are retrieved in order with everything else that thread gets.
//
// Keys go to the focus window (else the active window); mouse messages go to
// the capturing window, else to the deepest visible enabled window under the
// point. Mouse lParam holds the client x and y as signed 16-bit values.
// Key lParam: repeat count 1 (bits 0-15), the scan code (16-23), previous
// state (bit 30) and transition (bit 31: clear on press, set on release).

#include <string>

#include "plat/types.h"

namespace plat {

// Virtual key codes.
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_F1 = 0x70;

// The lParam of a key message as made by injection.
LPARAM keyLParam(UINT virtualKey, bool released, bool wasDown);

// Key down/up of a virtual key: WM_KEYDOWN / WM_KEYUP to the focus window.
// False when no window takes keys.
bool injectKeyDown(UINT virtualKey);
bool injectKeyUp(UINT virtualKey);
// Down then up.
bool injectKeyPress(UINT virtualKey);
// A WM_CHAR of the given character to the focus window.
bool injectChar(BYTE character);
// One WM_CHAR per byte of the text (Windows-1252), in order.
bool injectText(const std::string& text);
// Whether a key is held (bit 15 of the result set) as injection left it.
short getKeyState(UINT virtualKey);

// Mouse at a point in the client coordinates of hwnd (converted to the screen,
// then routed as above). WM_MOUSEMOVE; WM_LBUTTONDOWN/UP, WM_RBUTTONDOWN/UP;
// a second press within 500 ms and 4 pixels on a window of a CS_DBLCLKS class
// comes as WM_LBUTTONDBLCLK / WM_RBUTTONDBLCLK (other classes never get them).
bool injectMouseMove(HWND hwnd, int x, int y);
bool injectMouseButton(HWND hwnd, int x, int y, bool leftButton, bool down);
// The last pointer position in screen coordinates.
POINT getCursorPos();

}  // namespace plat
