// HTMLDisplay: the scroll bars and scrolling.
#include <algorithm>

#include "html/HTMLDisplay.h"

namespace html {

void HTMLDisplay::UpdateScrollBars() {
  if (!hwnd_) return;
  ControlWindowPort& port = *services_.window;
  if (!scrolling_) {
    port.ShowScrollBar(hwnd_, SB_HORZ, false);
    port.ShowScrollBar(hwnd_, SB_VERT, false);
    return;
  }
  RECT client;
  plat::getClientRect(hwnd_, &client);
  ScrollInfo h;
  h.page = static_cast<unsigned>(std::max<int>(client.right, 0));
  if (documentWidth_ < static_cast<int>(h.page) + scrollX_) scrollX_ = std::max(0, documentWidth_ - static_cast<int>(h.page));
  h.max = documentWidth_ - 1;
  h.pos = scrollX_;
  port.SetScrollInfo(hwnd_, SB_HORZ, h, SIF_RANGE | SIF_PAGE | SIF_POS, true);
  ScrollInfo v;
  v.page = static_cast<unsigned>(std::max<int>(client.bottom, 0));
  if (documentHeight_ < static_cast<int>(v.page) + scrollY_)
    scrollY_ = std::max(0, documentHeight_ - static_cast<int>(v.page));
  v.max = documentHeight_ - 1;
  v.pos = scrollY_;
  port.SetScrollInfo(hwnd_, SB_VERT, v, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, true);
}

void HTMLDisplay::Scroll(int bar, plat::WPARAM wParam) {
  ControlWindowPort& port = *services_.window;
  ScrollInfo info;
  port.GetScrollInfo(hwnd_, bar, &info);
  const int page = static_cast<int>(info.page);
  const int pageStep = page > kLineStep ? page - kLineStep : std::max(page, 1);
  int position = info.pos;
  switch (static_cast<int>(wParam & 0xFFFF)) {
    case SB_LINEUP: position -= kLineStep; break;
    case SB_LINEDOWN: position += kLineStep; break;
    case SB_PAGEUP: position -= pageStep; break;
    case SB_PAGEDOWN: position += pageStep; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = info.trackPos; break;
    default: position = static_cast<int>((wParam >> 16) & 0xFFFF); break;
  }
  position = std::min(position, info.max - page + 1);
  position = std::max(position, 0);
  ScrollInfo set;
  set.pos = position;
  port.SetScrollInfo(hwnd_, bar, set, SIF_POS, true);
  int& current = bar == SB_HORZ ? scrollX_ : scrollY_;
  const int old = current;
  current = position;
  if (document_.fixedBackground) {
    port.RedrawWindow(hwnd_, nullptr, RDW_INVALIDATE);
  } else if (bar == SB_HORZ) {
    port.ScrollWindow(hwnd_, old - position, 0);
  } else {
    port.ScrollWindow(hwnd_, 0, old - position);
  }
}

}  // namespace html
