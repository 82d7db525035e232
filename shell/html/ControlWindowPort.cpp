/*
 * Keeps scroll bar state in a map keyed by window and bar, with no real bar behind it.
 * SetScrollInfo merges the masked fields, clamps the position and works out visibility;
 * GetScrollInfo and Bar read the result back without adding entries. Scrolling and redrawing
 * become plat invalidations, and the resource calls answer the names they know. Shared hands out
 * one instance, so its users share the map and the scroll list.
 */
#include "html/ControlWindowPort.h"

#include <algorithm>
#include <iterator>

#include "html/WebPalette.h"

namespace html {

bool StandInWindowPort::GetScrollInfo(plat::HWND window, int bar, ScrollInfo* info) {
  auto it = bars_.find({window, bar});
  *info = it == bars_.end() ? ScrollInfo() : it->second.info;
  return plat::isWindow(window);
}

int StandInWindowPort::SetScrollInfo(plat::HWND window, int bar, const ScrollInfo& info, unsigned mask, bool) {
  // The bars of windows that are gone are forgotten now and then.
  if (bars_.size() > 256) {
    for (auto it = bars_.begin(); it != bars_.end();) it = plat::isWindow(it->first.first) ? std::next(it) : bars_.erase(it);
  }
  // A first call creates the entry with default values, so fields left out of the mask start at
  // zero.
  ScrollBarState& state = bars_[{window, bar}];
  if (mask & SIF_RANGE) {
    state.info.min = info.min;
    state.info.max = info.max;
  }
  if (mask & SIF_PAGE) state.info.page = info.page;
  if (mask & SIF_POS) state.info.pos = info.pos;
  // As the platform does: the position stays within min .. max - page + 1.
  int top = std::max(state.info.min, state.info.max - static_cast<int>(state.info.page) + 1);
  // With min 0, max 99 and page 20, top is 80. A page larger than the range makes top equal min,
  // which keeps clamp's bounds in order.
  state.info.pos = std::clamp(state.info.pos, state.info.min, top);
  state.info.trackPos = state.info.pos;
  // A range of 0 to 99 scrolls with a page of 99 but not of 100. The 64-bit subtraction cannot
  // overflow.
  const bool scrolls = state.info.max >= state.info.min && static_cast<int64_t>(state.info.page) <=
                                                               int64_t{state.info.max} - state.info.min;
  // A call that sets only the position leaves visibility alone.
  if (mask & (SIF_RANGE | SIF_PAGE)) {
    if (scrolls) {
      state.shown = true;
      state.enabled = true;
    } else if (mask & SIF_DISABLENOSCROLL) {
      state.enabled = false;  // stays visible, disabled
    } else {
      state.shown = false;
    }
  }
  return state.info.pos;
}

void StandInWindowPort::ShowScrollBar(plat::HWND window, int bar, bool show) { bars_[{window, bar}].shown = show; }

void StandInWindowPort::ScrollWindow(plat::HWND window, int dx, int dy) {
  scrolls_.emplace_back(dx, dy);
  plat::invalidateRect(window, nullptr, 0);
}

void StandInWindowPort::RedrawWindow(plat::HWND window, const plat::RECT* rectangle, unsigned flags) {
  if (flags & RDW_INVALIDATE) plat::invalidateRect(window, rectangle, (flags & RDW_ERASE) ? 1 : 0);
}

std::vector<uint8_t> StandInWindowPort::FindResource(std::string_view name, std::string_view type) {
  if (name == "IDR_WEB_PALETTE" && type == "PALETTE") return WebPalette::StandardResource();
  return {};
}

plat::HCURSOR StandInWindowPort::LoadCursor(std::string_view name) {
  // The finger cursor of the resources looks like the system's hand.
  if (name == "IDC_FINGERCURSOR") return plat::loadCursor(nullptr, plat::IDC_HAND);
  return nullptr;
}

ScrollBarState StandInWindowPort::Bar(plat::HWND window, int bar) const {
  auto it = bars_.find({window, bar});
  return it == bars_.end() ? ScrollBarState() : it->second;
}

StandInWindowPort& StandInWindowPort::Shared() {
  static StandInWindowPort port;
  return port;
}

}  // namespace html
