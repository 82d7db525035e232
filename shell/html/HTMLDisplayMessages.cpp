// HTMLDisplay: the window procedure of "Pagora_Ctrl".
#include "html/HTMLDisplay.h"
#include "plat/scroll.h"

namespace html {

// Messages go to the default handling until Create has stored the object, and again once hwnd_ no
// longer names this window.
plat::LRESULT HTMLDisplay::WindowProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  auto* self = reinterpret_cast<HTMLDisplay*>(plat::getWindowLongPtr(hwnd, plat::GWL_USERDATA));
  if (!self || self->hwnd_ != hwnd) return plat::defWindowProc(hwnd, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

plat::LRESULT HTMLDisplay::Handle(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  plat::HWND hwnd = hwnd_;
  switch (message) {
    case plat::WM_DESTROY:
      // Clearing hwnd_ makes the other methods treat the display as windowless; the local copy
      // still serves the default call.
      hwnd_ = nullptr;
      return plat::defWindowProc(hwnd, message, wParam, lParam);
    case plat::WM_PAINT:
      Paint();
      return 0;
    case plat::WM_TIMER:
      // Animation ids count up from 1000, so they cannot be mistaken for the poll timer's 100.
      if (wParam == kPollTimer) {
        Poll();
        return plat::defWindowProc(hwnd, message, wParam, lParam);
      }
      AnimationStep(wParam);
      return 0;
    case plat::WM_HSCROLL:
    case plat::WM_VSCROLL:
      if ((wParam & 0xFFFF) == plat::SB_ENDSCROLL) return plat::defWindowProc(hwnd, message, wParam, lParam);
      Scroll(message == plat::WM_HSCROLL ? plat::SB_HORZ : plat::SB_VERT, wParam);
      return 0;
    case plat::WM_MOUSEMOVE:
      UpdateHover(false);
      return 0;
    case plat::WM_LBUTTONDOWN: {
      // The casts keep the sign: a coordinate word of 0xFFFF is -1, left of or above the client
      // area, not 65535.
      POINT client{static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
      tracker_.OnButtonDown(client, POINT{scrollX_, scrollY_});
      return 0;
    }
    case plat::WM_LBUTTONUP:
      tracker_.OnButtonUp();
      return 0;
    case plat::WM_PALETTECHANGED:
      // The message also comes back to the window that caused it; realizing again for its own
      // change could go round endlessly.
      if (reinterpret_cast<plat::HWND>(wParam) == hwnd) return plat::defWindowProc(hwnd, message, wParam, lParam);
      return Realize();
    case plat::WM_QUERYNEWPALETTE:
      return Realize();
    default:
      return plat::defWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace html
