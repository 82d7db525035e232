#pragma once
// Input injection (tests, and the display backends that turn real events into
// messages). Messages are posted to the owner thread of the target window,
// so they are retrieved in order with everything else that thread gets.
//
// Keys go to the focus window (else the active window); mouse messages go to
// the capturing window, else to the deepest visible enabled window under the
// point. Mouse lParam holds the client x and y as signed 16-bit values.
// Key lParam: repeat count 1 (bits 0-15), the scan code (16-23), extended key
// (bit 24), Alt held (bit 29), previous state (bit 30) and transition (bit 31:
// clear on press, set on release). Keys pressed while Alt is held (without
// Ctrl), and Alt itself, come as WM_SYSKEYDOWN / WM_SYSKEYUP.
//
// Every input message carries, in MSG::inputState, the buttons and modifier
// keys held when the input happened (MK_* bits and MK_ALT), so code that reads
// them later sees the state of that moment, not of the time it looks.
//
// Characters: WM_CHAR comes from text input (injectTextInput, or the display
// backend's text events), so accents and other layouts type what they show;
// translateMessage adds WM_CHAR only for Esc, Enter, Backspace and Tab, which
// make no text. Text typed while Alt is held (without Ctrl) comes as
// WM_SYSCHAR, as its key came as WM_SYSKEYDOWN.

#include <string>
#include <string_view>

#include "plat/keys.h"
#include "plat/types.h"

namespace plat {

// Alt held, in MSG::inputState (beside the MK_* bits of messages.h).
constexpr DWORD MK_ALT = 0x0100;

// The lParam of a key message as made by injection (a typical scan code).
LPARAM keyLParam(UINT virtualKey, bool released, bool wasDown);
// The same with a given scan code and extended flag.
LPARAM keyLParamFor(BYTE scanCode, bool extended, bool released, bool wasDown);
// A typical set-1 scan code of a virtual key, and whether it is an extended key.
BYTE scanCodeOfKey(UINT virtualKey, bool* extended = nullptr);

// Key down/up of a virtual key: WM_KEYDOWN / WM_KEYUP (or the WM_SYS forms,
// see above) to the focus window. False when no window takes keys. A key
// waits in the queue of the thread that has the focus when it comes in, and
// goes to that thread's focus of the time it is read (so a Tab handled
// before the next key is read sends that key to the new focus). The space
// bar's press also types its blank (a WM_CHAR after the key, as a keyboard's
// text input would, unless Alt is held); other keys type nothing by
// themselves (their characters depend on the layout: use injectTextInput).
bool injectKeyDown(UINT virtualKey);
bool injectKeyUp(UINT virtualKey);
// A key with the scan code a keyboard gave (0: the typical one).
bool injectKey(UINT virtualKey, bool down, BYTE scanCode, bool extended);
// Down then up.
bool injectKeyPress(UINT virtualKey);
// A WM_CHAR of the given character to the focus window.
bool injectChar(BYTE character);
// One WM_CHAR per byte of the text (Windows-1252), in order.
bool injectText(const std::string& text);
// Typed text as a keyboard's text input gives it (UTF-8): one WM_CHAR per
// character that Windows-1252 can show, in order, with the lParam of the last
// key pressed (WM_SYSCHAR while Alt is held without Ctrl); characters it
// cannot show are dropped. False when no window takes keys or the text is not
// valid UTF-8.
bool injectTextInput(std::string_view utf8);
// Whether a key is held (bit 15 of the result set) as input left it.
short getKeyState(UINT virtualKey);

enum class MouseButton { left, right, middle };

// Mouse at a point in the client coordinates of hwnd (converted to the screen,
// then routed as above). WM_MOUSEMOVE; WM_LBUTTONDOWN/UP, WM_RBUTTONDOWN/UP,
// WM_MBUTTONDOWN/UP; a second press within 500 ms and 4 pixels on a window of
// a CS_DBLCLKS class comes as the DBLCLK form (other classes never get them).
bool injectMouseMove(HWND hwnd, int x, int y);
bool injectMouseButton(HWND hwnd, int x, int y, bool leftButton, bool down);
bool injectMouseButton(HWND hwnd, int x, int y, MouseButton button, bool down);
// The wheel turned by delta (WHEEL_DELTA per notch, positive away from the
// user): WM_MOUSEWHEEL to the focus window (else the window under the point),
// wParam high word the delta, low word the MK_* state, lParam the point in
// screen coordinates. defWindowProc hands it on to the parent.
bool injectMouseWheel(HWND hwnd, int x, int y, int delta);

// The same at a point in screen coordinates, as a display backend sees the
// pointer. topLevel (null: any) limits the routing to that top-level window
// and its descendants: the one the event arrived in.
bool injectMouseMoveAt(POINT screen, HWND topLevel);
bool injectMouseButtonAt(POINT screen, HWND topLevel, MouseButton button, bool down);
bool injectMouseWheelAt(POINT screen, HWND topLevel, int delta);
// The last pointer position in screen coordinates.
POINT getCursorPos();

}  // namespace plat
