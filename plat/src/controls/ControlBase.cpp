/*
 * Ties a control's state to its window and carries out the chores the control procedures share.
 * The window slot owns a heap-allocated shared pointer, set once at creation and deleted on
 * WM_NCDESTROY; lookups hand out copies of it. Painting and notifying build on that, using the
 * state's font and the window's id.
 */
#include "controls/ControlBase.h"

#include "dialogs/DialogRecord.h"
#include "plat/dialog.h"
#include "plat/queue.h"

namespace plat::detail {

namespace {
using Box = std::shared_ptr<ControlState>;
}

void attachControlState(HWND hwnd, std::shared_ptr<ControlState> state) {
  // The slot owns this box. Call once per window: a second call would overwrite the pointer
  // without deleting the first.
  setWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(new Box(std::move(state))));
}

void detachControlState(HWND hwnd) {
  // Emptied before the delete, so a lookup made meanwhile finds null, and a second detach deletes
  // nothing.
  auto* box = reinterpret_cast<Box*>(setWindowLongPtr(hwnd, 0, 0));
  delete box;
}

std::shared_ptr<ControlState> controlStateOf(HWND hwnd) {
  auto* box = reinterpret_cast<Box*>(getWindowLongPtr(hwnd, 0));
  return box ? *box : nullptr;
}

HFONT fontOf(const ControlState& state) {
  return state.font ? state.font : static_cast<HFONT>(getStockObject(SYSTEM_FONT));
}

bool notifyParent(HWND control, WORD code) {
  HWND parent = getParent(control);
  if (parent) {
    const auto id = static_cast<WORD>(getWindowLongPtr(control, GWLP_ID));
    sendMessage(parent, WM_COMMAND, makeLong(id, code), reinterpret_cast<LPARAM>(control));
  }
  // The parent's handler may have destroyed the control. Without a parent nothing is sent and the
  // result is still true.
  return isWindow(control) != 0;
}

LRESULT notifyParentWith(HWND control, UINT code, NMHDR* header) {
  HWND parent = getParent(control);
  header->from = control;
  header->idFrom = static_cast<uintptr_t>(getWindowLongPtr(control, GWLP_ID));
  header->code = code;
  return parent ? sendMessage(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header)) : 0;
}

void activateForClick(HWND hwnd) {
  HWND top = hwnd;
  while (getParent(top)) top = getParent(top);
  if (getActiveWindow() != top) setActiveWindow(top);
}

ControlPaint::ControlPaint(HWND hwnd, const ControlState& state) : hwnd_(hwnd) {
  beginPaint(hwnd, &ps_);
  getClientRect(hwnd, &client_);
  if (ps_.hdc) oldFont_ = selectObject(ps_.hdc, static_cast<HGDIOBJ>(fontOf(state)));
}

ControlPaint::~ControlPaint() {
  // The old font goes back in before endPaint gives up the context.
  if (ps_.hdc) selectObject(ps_.hdc, oldFont_);
  endPaint(hwnd_, &ps_);
}

bool handleCommonControlMessage(HWND hwnd, ControlState& state, UINT message, WPARAM wParam, LPARAM lParam,
                                LRESULT* result) {
  switch (message) {
    case WM_SETFONT:
      state.font = reinterpret_cast<HFONT>(wParam);
      if (lParam) invalidateRect(hwnd, nullptr, 1);
      *result = 0;
      return true;
    case WM_GETFONT:
      *result = reinterpret_cast<LRESULT>(state.font);
      return true;
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      invalidateRect(hwnd, nullptr, 1);
      *result = 0;
      return true;
    case WM_ERASEBKGND:
      *result = 1;  // controls fill their whole client area when they paint
      return true;
    case WM_NCDESTROY:
      // After this, state lives only through the reference the calling procedure holds.
      detachControlState(hwnd);
      *result = defWindowProc(hwnd, message, wParam, lParam);
      return true;
    default:
      return false;
  }
}

}  // namespace plat::detail
