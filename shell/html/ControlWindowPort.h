#pragma once
// What the HTML control needs of its window beyond what plat offers today:
// scroll bars and their scroll info, scrolling the window's contents, redraw
// with flags, resources by name and cursors from module resources. The
// control reaches these through this seam only. StandInWindowPort keeps the
// scroll bars' state itself (nothing is drawn), scrolls by repainting the
// whole window and answers the two named resources the control loads; plat's
// real calls replace it once they exist.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "plat/cursor.h"
#include "plat/types.h"
#include "plat/window.h"

namespace html {

// Scroll bars, scroll requests and info masks (classic numbers).
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_LINEUP = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_ENDSCROLL = 8;
constexpr unsigned SIF_RANGE = 0x1;
constexpr unsigned SIF_PAGE = 0x2;
constexpr unsigned SIF_POS = 0x4;
constexpr unsigned SIF_DISABLENOSCROLL = 0x8;
constexpr unsigned SIF_TRACKPOS = 0x10;
constexpr unsigned RDW_INVALIDATE = 0x1;
constexpr unsigned RDW_ERASE = 0x4;

struct ScrollInfo {
  int min = 0;
  int max = 0;
  unsigned page = 0;
  int pos = 0;
  int trackPos = 0;  // 32 bits, unlike the position a scroll message carries
};

struct ScrollBarState {
  ScrollInfo info;
  bool shown = false;
  bool enabled = true;
};

class ControlWindowPort {
 public:
  virtual ~ControlWindowPort() = default;
  virtual bool GetScrollInfo(plat::HWND window, int bar, ScrollInfo* info) = 0;
  // Sets the parts named by mask (SIF_*); returns the position now in force.
  virtual int SetScrollInfo(plat::HWND window, int bar, const ScrollInfo& info, unsigned mask, bool redraw) = 0;
  virtual void ShowScrollBar(plat::HWND window, int bar, bool show) = 0;
  // Moves the client area's contents by (dx, dy); the uncovered part needs painting.
  virtual void ScrollWindow(plat::HWND window, int dx, int dy) = 0;
  // RDW_INVALIDATE of `rectangle` (null: the whole window).
  virtual void RedrawWindow(plat::HWND window, const plat::RECT* rectangle, unsigned flags) = 0;
  // Raw bytes of the program's resource `name` of type `type`; empty when missing.
  virtual std::vector<uint8_t> FindResource(std::string_view name, std::string_view type) = 0;
  // A cursor of the program's resources by name; null when missing.
  virtual plat::HCURSOR LoadCursor(std::string_view name) = 0;
};

class StandInWindowPort : public ControlWindowPort {
 public:
  bool GetScrollInfo(plat::HWND window, int bar, ScrollInfo* info) override;
  int SetScrollInfo(plat::HWND window, int bar, const ScrollInfo& info, unsigned mask, bool redraw) override;
  void ShowScrollBar(plat::HWND window, int bar, bool show) override;
  void ScrollWindow(plat::HWND window, int dx, int dy) override;
  void RedrawWindow(plat::HWND window, const plat::RECT* rectangle, unsigned flags) override;
  std::vector<uint8_t> FindResource(std::string_view name, std::string_view type) override;
  plat::HCURSOR LoadCursor(std::string_view name) override;

  // What a real scroll bar would show (tests).
  ScrollBarState Bar(plat::HWND window, int bar) const;
  // Scroll moves asked for so far, as (dx, dy) pairs.
  const std::vector<std::pair<int, int>>& Scrolls() const { return scrolls_; }

  // The process's port (the control's default).
  static StandInWindowPort& Shared();

 private:
  std::map<std::pair<plat::HWND, int>, ScrollBarState> bars_;
  std::vector<std::pair<int, int>> scrolls_;
};

}  // namespace html
