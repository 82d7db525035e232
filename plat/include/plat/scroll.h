#pragma once
// Scroll bars of a window's frame, moving a window's contents, and redrawing.
//
// A window has a horizontal and a vertical bar (SB_HORZ, SB_VERT), shown
// while its style holds WS_HSCROLL / WS_VSCROLL; a shown bar takes its width
// from the client area (WM_SIZE tells the new client size). The bar keeps a
// range (min..max), a page and a position; the position stays within
// min..max - page + 1 (within min..max for a page of 0). When the range no
// longer exceeds the page, setScrollInfo hides the bar, or with
// SIF_DISABLENOSCROLL keeps it shown and greyed. Clicks on a bar reach the
// window as WM_HSCROLL / WM_VSCROLL (posted, low word of wParam the code, high
// word the position for SB_THUMBTRACK and SB_THUMBPOSITION, lParam 0): an
// arrow gives SB_LINEUP / SB_LINEDOWN, the track beside the thumb
// SB_PAGEUP / SB_PAGEDOWN, dragging the thumb SB_THUMBTRACK and on release
// SB_THUMBPOSITION; every release ends with SB_ENDSCROLL. The window moves
// the thumb itself, with setScrollInfo. Calls may come from any thread.

#include "plat/types.h"
#include "plat/window.h"

namespace plat {

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_BOTH = 3;

// Scroll request codes (low word of WM_HSCROLL / WM_VSCROLL's wParam).
constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINELEFT = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_LINERIGHT = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGELEFT = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_PAGERIGHT = 3;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_ENDSCROLL = 8;

constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO {
  UINT cbSize = sizeof(SCROLLINFO);
  UINT fMask = 0;
  int nMin = 0;
  int nMax = 0;
  UINT nPage = 0;
  int nPos = 0;
  int nTrackPos = 0;
};

// Shows or hides a bar (SB_HORZ, SB_VERT or SB_BOTH). FALSE for a stale window or bad bar.
BOOL showScrollBar(HWND hwnd, int bar, BOOL show);
// Sets the parts fMask names and returns the new position (0 for a stale
// window). redraw draws the bar again at once.
int setScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
// Fills the parts fMask names; FALSE for a stale window, a bad bar or a bad
// cbSize. nTrackPos is the thumb's place while it is dragged, else nPos.
BOOL getScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
// The position alone; setScrollPos returns the previous one.
int getScrollPos(HWND hwnd, int bar);
int setScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);

// Moves the pixels of the client area by dx, dy: within rect (null: the
// whole client area), clipped to clip (null: the client area). The strip
// uncovered is invalidated (with erase). With rect null the children move
// along (their rectangles change; no WM_MOVE is sent). FALSE for a stale window.
BOOL scrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip);

// redrawWindow flags.
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;

// Invalidates (RDW_INVALIDATE, with RDW_ERASE to erase) or validates
// (RDW_VALIDATE) rect (null: the whole client area) of the window, and of
// its children with RDW_ALLCHILDREN (RDW_NOCHILDREN: never; neither: as
// invalidateRect does, unless the window clips its children). RDW_FRAME
// draws the frame again. RDW_UPDATENOW then paints at once (WM_PAINT sent to
// every window involved that is invalid, the window before its children);
// RDW_ERASENOW only erases (WM_ERASEBKGND) what waits for it. Painting at
// once is done by the window's thread: from another thread the call waits
// for it. region is not supported and must be null. FALSE for a stale window.
BOOL redrawWindow(HWND hwnd, const RECT* rect, const void* region, UINT flags);

}  // namespace plat
