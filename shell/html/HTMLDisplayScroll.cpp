// HTMLDisplay: the scroll bars and scrolling, on the window's own bars.
#include <algorithm>

#include "html/HTMLDisplay.h"
#include "plat/scroll.h"

namespace html {

// Brings both bars in line with the document size, pulling the scroll offsets back where the
// document has become too small for them.
void HTMLDisplay::UpdateScrollBars() {
  if (!hwnd_) return;
  if (!scrolling_) {
    plat::showScrollBar(hwnd_, plat::SB_BOTH, false);
    return;
  }
  RECT client;
  plat::getClientRect(hwnd_, &client);
  plat::SCROLLINFO h;
  h.fMask = plat::SIF_RANGE | plat::SIF_PAGE | plat::SIF_POS;
  h.nPage = static_cast<unsigned>(std::max<int>(client.right, 0));
  // With a width of 1000, a page of 400 and an offset of 700, the offset drops to 600; a document
  // narrower than the window gets 0.
  if (documentWidth_ < static_cast<int>(h.nPage) + scrollX_)
    scrollX_ = std::max(0, documentWidth_ - static_cast<int>(h.nPage));
  // nMax is inclusive, so the last position is nMax - nPage + 1, here 999 - 400 + 1 = 600.
  h.nMax = documentWidth_ - 1;
  h.nPos = scrollX_;
  plat::setScrollInfo(hwnd_, plat::SB_HORZ, &h, true);
  // Showing or hiding the horizontal bar changed the client's height.
  plat::getClientRect(hwnd_, &client);
  plat::SCROLLINFO v;
  // SIF_DISABLENOSCROLL greys the vertical bar instead of hiding it when everything fits.
  v.fMask = plat::SIF_RANGE | plat::SIF_PAGE | plat::SIF_POS | plat::SIF_DISABLENOSCROLL;
  v.nPage = static_cast<unsigned>(std::max<int>(client.bottom, 0));
  if (documentHeight_ < static_cast<int>(v.nPage) + scrollY_)
    scrollY_ = std::max(0, documentHeight_ - static_cast<int>(v.nPage));
  v.nMax = documentHeight_ - 1;
  v.nPos = scrollY_;
  plat::setScrollInfo(hwnd_, plat::SB_VERT, &v, true);
}

void HTMLDisplay::Scroll(int bar, plat::WPARAM wParam) {
  plat::SCROLLINFO info;
  info.fMask = plat::SIF_ALL;
  plat::getScrollInfo(hwnd_, bar, &info);
  const int page = static_cast<int>(info.nPage);
  // A page step leaves kLineStep pixels of the old view visible, and is at least 1.
  const int pageStep = page > kLineStep ? page - kLineStep : std::max(page, 1);
  int position = info.nPos;
  switch (static_cast<plat::WORD>(wParam & 0xFFFF)) {
    case plat::SB_LINEUP: position -= kLineStep; break;
    case plat::SB_LINEDOWN: position += kLineStep; break;
    case plat::SB_PAGEUP: position -= pageStep; break;
    case plat::SB_PAGEDOWN: position += pageStep; break;
    case plat::SB_THUMBPOSITION:
    // nTrackPos holds the full position; the 16 bits in wParam would turn 70000 into 4464.
    case plat::SB_THUMBTRACK: position = info.nTrackPos; break;
    default: position = static_cast<int>((wParam >> 16) & 0xFFFF); break;
  }
  // The lower bound is applied last, because the upper one is negative when the document is
  // shorter than the page.
  position = std::min(position, info.nMax - page + 1);
  position = std::max(position, 0);
  plat::SCROLLINFO set;
  set.fMask = plat::SIF_POS;
  set.nPos = position;
  plat::setScrollInfo(hwnd_, bar, &set, true);
  int& current = bar == plat::SB_HORZ ? scrollX_ : scrollY_;
  const int old = current;
  current = position;
  // A fixed background must not move with the content, so the whole window is redrawn instead of
  // shifted.
  if (document_.fixedBackground) {
    plat::redrawWindow(hwnd_, nullptr, nullptr, plat::RDW_INVALIDATE);
  } else if (bar == plat::SB_HORZ) {
    plat::scrollWindow(hwnd_, old - position, 0, nullptr, nullptr);
  } else {
    plat::scrollWindow(hwnd_, 0, old - position, nullptr, nullptr);
  }
}

}  // namespace html
