// The frame around a window's client area: layout, hit testing, drawing, and
// the clicks and drags that move, size, close and scroll.

#include "windows/non_client.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "common/rect_ops.h"
#include "plat/cursor.h"
#include "plat/gdi.h"
#include "plat/queue.h"
#include "plat/scroll.h"
#include "plat/text.h"
#include "windows/window_limits.h"
#include "windows/window_system.h"

namespace plat::detail {

// Turns a window's styles and rectangle into a frame layout, paints that layout, hit-tests points
// against it and runs the mouse drags that begin on it. Painting and clicking share frameLayout
// and thumbOf, so what is drawn is also what can be hit. nonClientMouse records a drag in one
// shared record, and later mouse messages go to continueDrag first until the button is released.
// Window records are read under the window system's lock, which is let go before anything is drawn
// or posted. Moving, sizing and activating are handed to the owner thread as tasks.
RECT frameInsets(DWORD style, DWORD exStyle) {
  int frame = 0;
  if (style & WS_THICKFRAME)
    frame = kSizingFrame;
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    frame = kDialogFrame;
  else if (style & WS_BORDER)
    frame = kBorder;
  RECT insets{frame, frame, frame, frame};
  if ((style & WS_CAPTION) == WS_CAPTION) insets.top += kCaption;
  if (exStyle & WS_EX_CLIENTEDGE) {
    insets.left += kClientEdge;
    insets.top += kClientEdge;
    insets.right += kClientEdge;
    insets.bottom += kClientEdge;
  }
  return insets;
}

// Bars lie between the client area and the frame, so each adds to one side only. The style bit
// alone reserves the room, even while the bar is disabled.
RECT nonClientInsets(const WindowRecord& window) {
  RECT insets = frameInsets(window.style, window.exStyle);
  if (window.style & WS_VSCROLL) insets.right += kScrollBar;
  if (window.style & WS_HSCROLL) insets.bottom += kScrollBar;
  return insets;
}

// The result is relative to the window's own top-left corner, not to the screen or the parent.
RECT clientAreaInWindow(const WindowRecord& window) {
  const RECT insets = nonClientInsets(window);
  const LONG width = window.rect.right - window.rect.left;
  const LONG height = window.rect.bottom - window.rect.top;
  // A window smaller than its frame has an empty client area, never an inverted one.
  const LONG left = std::min(insets.left, width);
  const LONG top = std::min(insets.top, height);
  // With insets of 4 on each side, a window 3 wide gets left = min(4, 3) = 3 and right = max(3, 3
  // - 4) = 3, so its client width is 0.
  return RECT{left, top, std::max(left, width - insets.right), std::max(top, height - insets.bottom)};
}

SIZE clientSizeOf(const WindowRecord& window) {
  const RECT client = clientAreaInWindow(window);
  return SIZE{client.right - client.left, client.bottom - client.top};
}

// Every rectangle is in window coordinates, with 0,0 at the window's top-left corner. A part the
// styles don't ask for keeps its default rectangle, and the drawing code tests for that with
// isEmptyRect.
FrameLayout frameLayout(const WindowRecord& window) {
  FrameLayout layout;
  layout.window = RECT{0, 0, window.rect.right - window.rect.left, window.rect.bottom - window.rect.top};
  layout.client = clientAreaInWindow(window);
  const RECT frame = frameInsets(window.style & ~WS_CAPTION, window.exStyle & ~WS_EX_CLIENTEDGE);
  if (window.style & WS_THICKFRAME) layout.sizingFrame = kSizingFrame;
  if ((window.style & WS_CAPTION) == WS_CAPTION) {
    // One pixel shorter than the kCaption that frameInsets reserves.
    layout.caption = RECT{frame.left, frame.top, layout.window.right - frame.right, frame.top + kCaption - 1};
    const LONG buttonTop = layout.caption.top + (kCaption - 1 - kCaptionButtonHeight) / 2;
    // `right` is a cursor that moves leftwards as buttons are placed. With caption.right at 200
    // the close button ends at 198, and the minimize button ends 2 pixels before the close button
    // starts.
    LONG right = layout.caption.right - 2;
    if (window.style & WS_SYSMENU) {
      layout.closeButton = RECT{right - kCaptionButtonWidth, buttonTop, right, buttonTop + kCaptionButtonHeight};
      right -= kCaptionButtonWidth + 2;
    }
    // WS_MINIMIZEBOX has no effect without WS_SYSMENU.
    if ((window.style & WS_SYSMENU) && (window.style & WS_MINIMIZEBOX))
      layout.minimizeButton = RECT{right - kCaptionButtonWidth, buttonTop, right, buttonTop + kCaptionButtonHeight};
  }
  const RECT& c = layout.client;
  // The vertical bar stops at c.bottom and the horizontal one at c.right, so the square where they
  // meet belongs to neither.
  if (window.style & WS_VSCROLL) layout.bars[SB_VERT] = RECT{c.right, c.top, c.right + kScrollBar, c.bottom};
  if (window.style & WS_HSCROLL) layout.bars[SB_HORZ] = RECT{c.left, c.bottom, c.right, c.bottom + kScrollBar};
  // When the window is smaller than its insets the client area collapses and the bars would reach
  // past the window; clipping keeps them from being drawn or hit out there.
  for (RECT& bar : layout.bars) bar = intersectRects(bar, layout.window);
  return layout;
}

// The order of the tests decides overlaps: the client area, bars and buttons win over the sizing
// bands, and the buttons must come before the caption they lie in.
FramePart framePartAt(const FrameLayout& layout, POINT p) {
  if (!rectContainsPoint(layout.window, p)) return FramePart::none;
  if (rectContainsPoint(layout.client, p)) return FramePart::client;
  if (rectContainsPoint(layout.bars[SB_VERT], p)) return FramePart::scrollVertical;
  if (rectContainsPoint(layout.bars[SB_HORZ], p)) return FramePart::scrollHorizontal;
  if (rectContainsPoint(layout.closeButton, p)) return FramePart::close;
  if (rectContainsPoint(layout.minimizeButton, p)) return FramePart::minimize;
  if (const int s = layout.sizingFrame) {
    // Corners take the caption's height along the edges, as they do in most frames.
    const int corner = kCaption;
    const bool left = p.x < s, right = p.x >= layout.window.right - s;
    const bool top = p.y < s, bottom = p.y >= layout.window.bottom - s;
    const bool nearLeft = p.x < corner, nearRight = p.x >= layout.window.right - corner;
    const bool nearTop = p.y < corner, nearBottom = p.y >= layout.window.bottom - corner;
    // A corner needs the point to be in one edge's band and near the other edge. On the top band,
    // x below kCaption gives topLeft even when x is past the left band; further along it gives
    // plain top.
    if ((top && nearLeft) || (left && nearTop)) return FramePart::topLeft;
    if ((top && nearRight) || (right && nearTop)) return FramePart::topRight;
    if ((bottom && nearLeft) || (left && nearBottom)) return FramePart::bottomLeft;
    if ((bottom && nearRight) || (right && nearBottom)) return FramePart::bottomRight;
    if (left) return FramePart::left;
    if (right) return FramePart::right;
    if (top) return FramePart::top;
    if (bottom) return FramePart::bottom;
  }
  if (rectContainsPoint(layout.caption, p)) return FramePart::caption;
  return FramePart::border;
}

namespace {

// Along a bar: its length and breadth, and a point's offset along it.
int barLength(const RECT& bar, int which) { return which == SB_VERT ? bar.bottom - bar.top : bar.right - bar.left; }

// Offsets run along the bar from its start, the first arrow button included. An early return
// leaves the length unset, which callers read as "no thumb".
ThumbPlace thumbOf(const ScrollBarState& state, int length) {
  ThumbPlace place;
  place.trackStart = kScrollBar;
  place.trackLength = std::max(0, length - 2 * kScrollBar);
  // Widened to 64 bits because max - min + 1 can overflow an int when the limits are far apart.
  const int64_t range = static_cast<int64_t>(state.max) - state.min + 1;
  // There is no thumb when nothing can scroll: a single position, or a page that covers the whole
  // range.
  if (state.disabled || place.trackLength <= 0 || range <= 1 || range <= static_cast<int64_t>(state.page)) return place;
  // The thumb takes the page's share of the track: a track of 200 with page 10 in a range of 100
  // gives 20. Without a page it is as long as an arrow button.
  int thumb = state.page ? static_cast<int>(place.trackLength * static_cast<int64_t>(state.page) / range) : kScrollBar;
  // The lower bound is cut to the track length because std::clamp needs its low bound no greater
  // than its high one; a track shorter than kMinimumThumb is filled entirely.
  thumb = std::clamp(thumb, std::min(kMinimumThumb, place.trackLength), place.trackLength);
  // The last position still shows a full page: max 99 with page 10 gives 99 - 9 = 90. With page 0
  // or 1 it is max itself.
  const int64_t last = static_cast<int64_t>(state.max) - std::max<int64_t>(static_cast<int64_t>(state.page) - 1, 0);
  const int64_t positions = last - state.min;
  const int movable = place.trackLength - thumb;
  // During a thumb drag the thumb follows trackPos, since the drag itself leaves pos unchanged.
  const int pos = state.tracking ? state.trackPos : state.pos;
  place.length = thumb;
  place.start = place.trackStart +
                (positions > 0 ? static_cast<int>(movable * std::clamp<int64_t>(pos - state.min, 0, positions) / positions) : 0);
  return place;
}

// The position whose thumb starts at offset `start` along the bar.
int positionForThumb(const ScrollBarState& state, const ThumbPlace& place, int start) {
  // Must match the `last` in thumbOf, or a dragged thumb would be drawn away from the pointer.
  const int64_t last = static_cast<int64_t>(state.max) - std::max<int64_t>(static_cast<int64_t>(state.page) - 1, 0);
  const int64_t positions = last - state.min;
  const int movable = place.trackLength - place.length;
  // A thumb that fills its track has no room to move; returning here also avoids dividing by zero
  // below.
  if (movable <= 0 || positions <= 0) return state.min;
  // A pointer dragged past either end of the track holds the thumb at that end.
  const int64_t offset = std::clamp(start - place.trackStart, 0, movable);
  // Adding movable / 2 rounds to the nearest position. With 50 pixels of movement for 90
  // positions, offset 1 gives (90 + 25) / 50 = 2, where plain division would give 1.
  return static_cast<int>(state.min + (offset * positions + movable / 2) / movable);
}

// ---- drawing ---------------------------------------------------------------

void fill(HDC dc, const RECT& r, int colourIndex) {
  if (!isEmptyRect(r)) fillRect(dc, &r, getSysColorBrush(colourIndex));
}

void line(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour) {
  HPEN pen = createPen(PS_SOLID, 1, colour);
  HGDIOBJ old = selectObject(dc, static_cast<HGDIOBJ>(pen));
  moveToEx(dc, x0, y0, nullptr);
  lineTo(dc, x1, y1);
  // The previous pen goes back first, so that the new one is no longer selected when it is
  // deleted.
  selectObject(dc, old);
  deleteObject(pen);
}

// A two-pixel edge: raised (light top-left) or sunken (dark top-left).
void edge(HDC dc, const RECT& r, bool raised) {
  // Each ring takes a pixel on both sides, so the outer one needs 2 pixels each way and the inner
  // one 4.
  if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
  const COLORREF outerLight = getSysColor(raised ? COLOR_3DLIGHT : COLOR_BTNSHADOW);
  const COLORREF outerDark = getSysColor(raised ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT);
  const COLORREF innerLight = getSysColor(raised ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW);
  const COLORREF innerDark = getSysColor(raised ? COLOR_BTNSHADOW : COLOR_3DLIGHT);
  line(dc, r.left, r.bottom - 1, r.left, r.top, outerLight);
  line(dc, r.left, r.top, r.right - 1, r.top, outerLight);
  line(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1, outerDark);
  // lineTo leaves out its end point, so running to left - 1 covers the pixel at left. Drawn last,
  // it makes the bottom-left corner dark.
  line(dc, r.right - 1, r.bottom - 1, r.left - 1, r.bottom - 1, outerDark);
  if (r.right - r.left < 4 || r.bottom - r.top < 4) return;
  line(dc, r.left + 1, r.bottom - 2, r.left + 1, r.top + 1, innerLight);
  line(dc, r.left + 1, r.top + 1, r.right - 2, r.top + 1, innerLight);
  line(dc, r.right - 2, r.top + 1, r.right - 2, r.bottom - 2, innerDark);
  line(dc, r.right - 2, r.bottom - 2, r.left, r.bottom - 2, innerDark);
}

void button(HDC dc, const RECT& r) {
  fill(dc, r, COLOR_BTNFACE);
  edge(dc, r, true);
}

enum class Glyph { close, minimize, up, down, left, right };

void glyph(HDC dc, const RECT& r, Glyph kind, bool enabled) {
  const COLORREF ink = getSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  switch (kind) {
    case Glyph::close:
      // Each stroke of the cross is drawn twice, one pixel apart, to make it two pixels thick.
      for (int d = 0; d < 2; ++d) {
        line(dc, cx - 4 + d, cy - 3, cx + 3 + d, cy + 4, ink);
        line(dc, cx + 2 + d, cy - 3, cx - 5 + d, cy + 4, ink);
      }
      break;
    case Glyph::minimize:
      line(dc, cx - 4, cy + 3, cx + 2, cy + 3, ink);
      line(dc, cx - 4, cy + 4, cx + 2, cy + 4, ink);
      break;
    case Glyph::up:
    case Glyph::down:
      // Rows of 1, 3, 5 and 7 pixels build the arrowhead. The tip is at cy - 2 for up, growing
      // downwards, and at cy + 1 for down, growing upwards.
      for (int i = 0; i < 4; ++i) {
        const int y = kind == Glyph::up ? cy - 2 + i : cy + 1 - i;
        line(dc, cx - i, y, cx + i + 1, y, ink);
      }
      break;
    case Glyph::left:
    case Glyph::right:
      for (int i = 0; i < 4; ++i) {
        const int x = kind == Glyph::left ? cx - 2 + i : cx + 1 - i;
        line(dc, x, cy - i, x, cy + i + 1, ink);
      }
      break;
  }
}

// Created on first use and then shared by every caption, so callers must not delete it.
HFONT captionFont() {
  static HFONT font = createFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  return font;
}

// A copy of all that drawFrame needs, taken under the lock, so a title or scroll position changed
// during drawing cannot alter a half-painted frame. `bars` is indexed by SB_HORZ and SB_VERT, as
// in the layout.
struct FrameSnapshot {
  FrameLayout layout;
  DWORD style = 0;
  DWORD exStyle = 0;
  bool active = false;
  std::string title;
  HICON icon = nullptr;  // the small icon of the caption
  ScrollBarState bars[2];
};

void drawScrollBar(HDC dc, const RECT& bar, int which, const ScrollBarState& state) {
  if (isEmptyRect(bar)) return;
  const bool vertical = which == SB_VERT;
  const int length = barLength(bar, which);
  const ThumbPlace thumb = thumbOf(state, length);
  // The arrows are also greyed when the bar is enabled but has nothing to scroll.
  const bool enabled = !state.disabled && thumb.length > 0;
  fill(dc, bar, COLOR_3DLIGHT);
  // Turns a span along the bar into a rectangle across its full breadth, so the rest serves both
  // directions.
  auto part = [&](int from, int to) {
    return vertical ? RECT{bar.left, bar.top + from, bar.right, bar.top + to}
                    : RECT{bar.left + from, bar.top, bar.left + to, bar.bottom};
  };
  // A bar too short for two full buttons is split in half: at length 20, with kScrollBar above 10,
  // they cover 0 to 10 and 10 to 20.
  const RECT first = part(0, std::min(kScrollBar, length / 2));
  const RECT second = part(std::max(length - kScrollBar, length / 2), length);
  button(dc, first);
  button(dc, second);
  glyph(dc, first, vertical ? Glyph::up : Glyph::left, enabled);
  glyph(dc, second, vertical ? Glyph::down : Glyph::right, enabled);
  if (thumb.length > 0) button(dc, part(thumb.start, thumb.start + thumb.length));
}

void drawFrame(HDC dc, const FrameSnapshot& f) {
  const FrameLayout& l = f.layout;
  // Everything outside the client area first, in the face colour.
  const RECT& w = l.window;
  // Four strips around the client area, not one fill of the whole window, so what the program
  // painted inside stays.
  fill(dc, RECT{0, 0, w.right, l.client.top}, COLOR_BTNFACE);
  fill(dc, RECT{0, l.client.bottom, w.right, w.bottom}, COLOR_BTNFACE);
  fill(dc, RECT{0, l.client.top, l.client.left, l.client.bottom}, COLOR_BTNFACE);
  fill(dc, RECT{l.client.right, l.client.top, w.right, l.client.bottom}, COLOR_BTNFACE);
  const RECT outer = frameInsets(f.style & ~WS_CAPTION, 0);
  if (outer.left >= kDialogFrame) {
    edge(dc, w, true);
  } else if (outer.left == kBorder) {
    HBRUSH frameBrush = getSysColorBrush(COLOR_WINDOWFRAME);
    frameRect(dc, &w, frameBrush);
  }
  if (!isEmptyRect(l.caption)) {
    fill(dc, l.caption, f.active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    HFONT old = selectObject(dc, captionFont());
    setBkMode(dc, TRANSPARENT);
    setTextColor(dc, getSysColor(f.active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    setTextAlign(dc, TA_LEFT | TA_TOP);
    // The title ends at the leftmost button, so the minimize button is asked about before the
    // close button to its right.
    const LONG textRight = !isEmptyRect(l.minimizeButton) ? l.minimizeButton.left
                           : !isEmptyRect(l.closeButton)  ? l.closeButton.left
                                                          : l.caption.right;
    LONG textLeft = l.caption.left + 3;
    if (f.icon && (f.style & WS_SYSMENU)) {
      drawIconEx(dc, l.caption.left + 2, l.caption.top + 1, f.icon, 16, 16, 0, nullptr, DI_NORMAL);
      textLeft += 18;
    }
    RECT textClip{textLeft, l.caption.top, textRight - 2, l.caption.bottom};
    // The clip is for the title only. Without the restore below, the buttons to the right of it
    // would be clipped away.
    const int saved = saveDC(dc);
    intersectClipRect(dc, textClip.left, textClip.top, textClip.right, textClip.bottom);
    textOut(dc, textClip.left, l.caption.top + 2, f.title.c_str(), static_cast<int>(f.title.size()));
    restoreDC(dc, saved);
    selectObject(dc, old);
    if (!isEmptyRect(l.closeButton)) {
      button(dc, l.closeButton);
      glyph(dc, l.closeButton, Glyph::close, true);
    }
    if (!isEmptyRect(l.minimizeButton)) {
      button(dc, l.minimizeButton);
      glyph(dc, l.minimizeButton, Glyph::minimize, true);
    }
  }
  if (f.exStyle & WS_EX_CLIENTEDGE) {
    RECT around{l.client.left - kClientEdge, l.client.top - kClientEdge, l.client.right + kClientEdge,
                l.client.bottom + kClientEdge};
    // The sunken edge encloses the bars together with the client area, so it moves out past each
    // bar that is there.
    if (!isEmptyRect(l.bars[SB_VERT])) around.right = l.bars[SB_VERT].right + kClientEdge;
    if (!isEmptyRect(l.bars[SB_HORZ])) around.bottom = l.bars[SB_HORZ].bottom + kClientEdge;
    edge(dc, around, false);
  }
  drawScrollBar(dc, l.bars[SB_HORZ], SB_HORZ, f.bars[SB_HORZ]);
  drawScrollBar(dc, l.bars[SB_VERT], SB_VERT, f.bars[SB_VERT]);
}

// ---- clicks and drags -------------------------------------------------------

struct Drag {
  bool active = false;
  HWND hwnd = nullptr;
  FramePart part = FramePart::none;
  // In screen coordinates, as are the points that continueDrag compares with it.
  POINT start;
  RECT startRect;   // the window's rectangle (its parent's coordinates) when the drag began
  int bar = -1;     // scroll bars: which one
  int grab = 0;     // thumb drags: the pointer's offset into the thumb
  bool thumb = false;
};

// One drag for the whole process, guarded by dragLock. No code here holds dragLock and the window
// system's lock together, so there is no order between them to keep.
std::mutex dragLock;
Drag drag;

void postScroll(HWND hwnd, int bar, WORD code, int position) {
  // Only the low 16 bits of the position fit beside the code: 70000 arrives as 4464. The full
  // value stays in the bar's trackPos.
  const auto wParam = static_cast<WPARAM>(makeLong(code, static_cast<WORD>(position)));
  // A window gone meanwhile takes no scroll request.
  (void)postMessage(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, wParam, 0);
}

// The owner places the window itself, so its WM_MOVE and WM_SIZE come on its own thread.
void placeOnOwner(HWND hwnd, RECT r) {
  const ThreadId owner = getWindowThreadId(hwnd);
  // No owner means that the window is gone.
  if (!owner) return;
  postTaskToThread(owner, [hwnd, r] {
    setWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  });
}

void activateOnOwner(HWND hwnd) {
  HWND top = hwnd;
  while (HWND parent = getParent(top)) top = parent;
  if (getActiveWindow() == top) return;
  if (const ThreadId owner = getWindowThreadId(top))
    postTaskToThread(owner, [top] {
      // Checked again because the window may have been destroyed or activated before the owner ran
      // the task.
      if (isWindow(top) && getActiveWindow() != top) setActiveWindow(top);
    });
}

// Moves only the edges that the part names; the opposite ones stay where they were.
RECT resized(const RECT& r, FramePart part, int dx, int dy) {
  RECT out = r;
  const bool left = part == FramePart::left || part == FramePart::topLeft || part == FramePart::bottomLeft;
  const bool right = part == FramePart::right || part == FramePart::topRight || part == FramePart::bottomRight;
  const bool top = part == FramePart::top || part == FramePart::topLeft || part == FramePart::topRight;
  const bool bottom = part == FramePart::bottom || part == FramePart::bottomLeft || part == FramePart::bottomRight;
  constexpr int kSmallest = 2 * kCaption;
  // An edge stops kSmallest short of the opposite one. For a window from 100 to 300, dragging the
  // left edge 500 to the right gives 300 - kSmallest, not 600.
  if (left) out.left = std::min(r.left + dx, r.right - kSmallest);
  if (right) out.right = std::max(r.right + dx, r.left + kSmallest);
  if (top) out.top = std::min(r.top + dy, r.bottom - kSmallest);
  if (bottom) out.bottom = std::max(r.bottom + dy, r.top + kSmallest);
  return out;
}

// Lock held: the window whose frame (not client) lies under the point, its
// layout and the point in its frame coordinates.
bool frameUnder(WindowSystem& system, HWND hwnd, POINT screen, FrameLayout* layout, POINT* local) {
  // Succeeds whenever the window exists, wherever the point is; callers ask framePartAt which part
  // was hit.
  WindowRecord* window = system.find(hwnd);
  if (!window) return false;
  // screenOrigin is the client area's corner, so the client offset is taken off to reach the
  // window's. With the origin at x 110 and client.left 4 the window starts at 106, and screen x
  // 116 becomes local 10.
  const POINT clientOrigin = system.screenOrigin(window);
  const RECT client = clientAreaInWindow(*window);
  *local = POINT{screen.x - (clientOrigin.x - client.left), screen.y - (clientOrigin.y - client.top)};
  *layout = frameLayout(*window);
  return true;
}

// Returns false only when no drag is running; otherwise the message is used up, even if it changes
// nothing.
bool continueDrag(POINT screen, UINT message) {
  Drag d;
  {
    std::lock_guard guard(dragLock);
    if (!drag.active) return false;
    d = drag;
    // The release ends the shared drag at once, while the copy still carries what is needed to
    // finish it below.
    if (message == WM_LBUTTONUP) drag.active = false;
  }
  if (!isWindow(d.hwnd)) {
    std::lock_guard guard(dragLock);
    drag.active = false;
    return true;
  }
  // Measured from where the drag began and applied to startRect, so skipped or late moves add up
  // to no drift.
  const int dx = screen.x - d.start.x, dy = screen.y - d.start.y;
  auto& system = WindowSystem::instance();
  switch (d.part) {
    case FramePart::caption:
      if (message == WM_MOUSEMOVE) placeOnOwner(d.hwnd, offsetRectBy(d.startRect, dx, dy));
      return true;
    case FramePart::close:
    case FramePart::minimize:
      // The command goes out only if the button is released over the part it was pressed on. The
      // layout is worked out afresh, as the window may have changed since.
      if (message == WM_LBUTTONUP) {
        FrameLayout layout;
        POINT local;
        bool over = false;
        {
          std::lock_guard guard(system.lock);
          over = frameUnder(system, d.hwnd, screen, &layout, &local) && framePartAt(layout, local) == d.part;
        }
        if (over)
          (void)postMessage(d.hwnd, WM_SYSCOMMAND, d.part == FramePart::close ? SC_CLOSE : SC_MINIMIZE, 0);
      }
      return true;
    case FramePart::scrollHorizontal:
    case FramePart::scrollVertical: {
      // Arrow and page presses posted their one scroll request when the button went down; moves
      // add nothing and the release just ends the scroll.
      if (!d.thumb) {
        if (message == WM_LBUTTONUP) postScroll(d.hwnd, d.bar, SB_ENDSCROLL, 0);
        return true;
      }
      int position = 0;
      bool changed = false;
      {
        std::lock_guard guard(system.lock);
        WindowRecord* window = system.find(d.hwnd);
        // The window can go between the isWindow test and taking the lock.
        if (!window) return true;
        FrameLayout layout;
        POINT local;
        frameUnder(system, d.hwnd, screen, &layout, &local);
        ScrollBarState& state = window->scrollBars[d.bar];
        const RECT& bar = layout.bars[d.bar];
        const ThumbPlace place = thumbOf(state, barLength(bar, d.bar));
        const int along = d.bar == SB_VERT ? local.y - bar.top : local.x - bar.left;
        // Taking off the grab offset keeps the same spot of the thumb under the pointer: at 60
        // along the bar with grab 5, the thumb starts at 55.
        position = positionForThumb(state, place, along - d.grab);
        changed = position != state.trackPos;
        // Stored before the message is posted, so the new position is in place when the window
        // handles it.
        state.trackPos = position;
        // From here thumbOf uses pos again, so the thumb returns to its old place unless the
        // program has set a new pos.
        if (message == WM_LBUTTONUP) state.tracking = false;
      }
      if (message == WM_LBUTTONUP) {
        postScroll(d.hwnd, d.bar, SB_THUMBPOSITION, position);
        postScroll(d.hwnd, d.bar, SB_ENDSCROLL, 0);
        paintFrame(d.hwnd);
      } else if (changed) {
        postScroll(d.hwnd, d.bar, SB_THUMBTRACK, position);
        paintFrame(d.hwnd);
      }
      return true;
    }
    default:
      // Edges and corners get here; a plain border never starts a drag.
      if (message == WM_MOUSEMOVE) placeOnOwner(d.hwnd, resized(d.startRect, d.part, dx, dy));
      return true;
  }
}

}  // namespace

void paintFrame(HWND hwnd) {
  // One frame painter at a time: two threads changing the same frame (a title
  // and a scroll position) must not leave a mix of old and new.
  static std::mutex painting;
  // This is taken before the window system's lock, so a caller must not hold that lock: a painter
  // waiting for it would block the caller for good.
  std::lock_guard hold(painting);
  FrameSnapshot f;
  {
    auto& system = WindowSystem::instance();
    std::lock_guard guard(system.lock);
    WindowRecord* window = system.find(hwnd);
    if (!window || window->destroying) return;
    const RECT insets = nonClientInsets(*window);
    // A window without any frame has nothing to paint, so no DC is fetched.
    if (insets.left == 0 && insets.top == 0 && insets.right == 0 && insets.bottom == 0) return;
    f.layout = frameLayout(*window);
    f.style = window->style;
    f.exStyle = window->exStyle;
    f.active = system.active == hwnd;
    f.title = window->title;
    f.bars[0] = window->scrollBars[0];
    f.bars[1] = window->scrollBars[1];
  }
  f.icon = getWindowIcon(hwnd, ICON_SMALL);
  HDC dc = getWindowDC(hwnd);
  if (!dc) return;
  drawFrame(dc, f);
  releaseDC(hwnd, dc);
}

// True means that the frame has taken the message; false leaves it to the caller to deliver to the
// client area.
bool nonClientMouse(POINT screen, HWND topLevel, UINT message, DWORD) {
  // A running drag comes first, because its pointer may by now be over another window or outside
  // them all.
  if (continueDrag(screen, message)) return true;
  auto& system = WindowSystem::instance();
  {
    std::lock_guard guard(system.lock);
    // A window that has captured the mouse gets its messages even when the pointer is over a
    // frame.
    if (system.capture) return false;
  }
  HWND hwnd = windowFromPointWithin(screen, topLevel);
  if (!hwnd) return false;
  FrameLayout layout;
  POINT local;
  FramePart part = FramePart::none;
  RECT rect;
  {
    std::lock_guard guard(system.lock);
    // The lock was free after the lookup by point, so the window may already be gone.
    if (!frameUnder(system, hwnd, screen, &layout, &local)) return false;
    part = framePartAt(layout, local);
    // find cannot give null here: frameUnder has just found the window under the same lock.
    rect = system.find(hwnd)->rect;
  }
  if (part == FramePart::client || part == FramePart::none) return false;
  if (message != WM_LBUTTONDOWN) return true;  // the frame takes the other buttons and moves itself
  activateOnOwner(hwnd);
  Drag d;
  d.active = true;
  d.hwnd = hwnd;
  d.part = part;
  d.start = screen;
  d.startRect = rect;
  if (part == FramePart::scrollHorizontal || part == FramePart::scrollVertical) {
    d.bar = part == FramePart::scrollVertical ? SB_VERT : SB_HORZ;
    WORD code = SB_ENDSCROLL;
    {
      std::lock_guard guard(system.lock);
      WindowRecord* window = system.find(hwnd);
      if (!window) return true;
      ScrollBarState& bar = window->scrollBars[d.bar];
      const RECT& area = layout.bars[d.bar];
      const int length = barLength(area, d.bar);
      const int along = d.bar == SB_VERT ? local.y - area.top : local.x - area.left;
      const ThumbPlace thumb = thumbOf(bar, length);
      // A disabled bar takes the click but starts no drag, so no SB_ENDSCROLL follows.
      if (bar.disabled) return true;
      if (along < kScrollBar) {
        code = SB_LINEUP;
      } else if (along >= length - kScrollBar) {
        code = SB_LINEDOWN;
      } else if (thumb.length > 0 && along >= thumb.start && along < thumb.start + thumb.length) {
        d.thumb = true;
        d.grab = along - thumb.start;
        bar.tracking = true;
        // Starting from pos keeps the thumb in place when tracking turns on, and the first move is
        // compared with the true position.
        bar.trackPos = bar.pos;
      } else if (thumb.length > 0) {
        // A click on the track beside the thumb moves one page towards the pointer.
        code = along < thumb.start ? SB_PAGEUP : SB_PAGEDOWN;
      } else {
        return true;
      }
    }
    // Pressing the thumb posts nothing; its first message comes when the position changes or the
    // button is released.
    if (!d.thumb) postScroll(hwnd, d.bar, code, 0);
  } else if (part == FramePart::border) {
    return true;
  }
  // Published last, when bar and grab are filled in, so continueDrag never sees half a drag. Arrow
  // and page presses are recorded too, as their release must post SB_ENDSCROLL.
  std::lock_guard guard(dragLock);
  drag = d;
  return true;
}

}  // namespace plat::detail
