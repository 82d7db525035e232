#pragma once
// What every control shares: its state object kept with the window, its
// font, painting with it, and telling the parent.
//
// The state lives in the window's first extra slot as a shared pointer; a
// procedure holds its own reference while it runs, so a control destroyed
// from inside its own notification (the parent closing the dialog on a
// click) is freed only when that procedure has returned. After telling the
// parent, a procedure checks isWindow before it touches the window again.

#include <memory>

#include "plat/controls.h"
#include "plat/gdi.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace plat::detail {

struct ControlState {
  virtual ~ControlState() = default;
  HFONT font = nullptr;
};

constexpr int kControlExtraBytes = 4;

// Installs state for a window being made (WM_NCCREATE) and drops it (WM_NCDESTROY).
void attachControlState(HWND hwnd, std::shared_ptr<ControlState> state);
void detachControlState(HWND hwnd);
std::shared_ptr<ControlState> controlStateOf(HWND hwnd);
template <class State>
std::shared_ptr<State> stateOf(HWND hwnd) {
  return std::dynamic_pointer_cast<State>(controlStateOf(hwnd));
}

// The font to draw with: WM_SETFONT's, else the system font.
HFONT fontOf(const ControlState& state);

// WM_COMMAND (id, code) to the parent; false when the control is gone afterwards.
bool notifyParent(HWND control, WORD code);
// WM_NOTIFY with the record (which starts with an NMHDR the call fills in).
LRESULT notifyParentWith(HWND control, UINT code, NMHDR* header);

// A click in a window makes its top-level window the active one, and, for a
// window inside a dialog, that dialog's.
void activateForClick(HWND hwnd);

// WM_PAINT with the control's font selected; destruction ends the painting.
class ControlPaint {
 public:
  ControlPaint(HWND hwnd, const ControlState& state);
  ~ControlPaint();
  ControlPaint(const ControlPaint&) = delete;
  ControlPaint& operator=(const ControlPaint&) = delete;
  HDC dc() const { return ps_.hdc; }
  const RECT& client() const { return client_; }

 private:
  HWND hwnd_;
  PAINTSTRUCT ps_;
  RECT client_{};
  HGDIOBJ oldFont_ = nullptr;
};

// Handles what every control answers the same way (WM_SETFONT, WM_GETFONT,
// WM_NCDESTROY, enabling and focus repaints); true when it handled message.
bool handleCommonControlMessage(HWND hwnd, ControlState& state, UINT message, WPARAM wParam, LPARAM lParam,
                                LRESULT* result);

// Point of a mouse message's lParam.
inline POINT pointOf(LPARAM lParam) {
  return POINT{static_cast<int16_t>(loWord(static_cast<uintptr_t>(lParam))),
               static_cast<int16_t>(hiWord(static_cast<uintptr_t>(lParam)))};
}
inline bool inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Registers the dialog class and every control class (once per process).
void registerBuiltinClasses();

}  // namespace plat::detail
