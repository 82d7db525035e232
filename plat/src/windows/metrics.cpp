// Sizes of the window system's parts, window rectangles from client ones,
// the work area and the dialog base units.

#include "plat/metrics.h"

#include "plat/display.h"
#include "plat/window.h"
#include "windows/non_client.h"

namespace plat {

// Answers size queries from the same constants the frame code lays windows out with, so reported
// sizes and real frames agree. Screen sizes come from the current display mode, and an unknown
// index gives 0.
int getSystemMetrics(int index) {
  using namespace detail;
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return getDisplayMode().width;
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN: return getDisplayMode().height;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return kScrollBar;
    case SM_CYCAPTION: return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER: return kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return kDialogFrame;
    case SM_CXFRAME:
    case SM_CYFRAME: return kSizingFrame;
    case SM_CXEDGE:
    case SM_CYEDGE: return kClientEdge;
    case SM_CXSIZE: return kCaptionButtonWidth;
    case SM_CYSIZE: return kCaptionButtonHeight;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    default: return 0;
  }
}

BOOL adjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD exStyle) {
  if (!rect) return 0;
  // Scroll bars are not counted, and the unnamed BOOL has no effect. A captioned WS_THICKFRAME
  // rectangle grows by kSizingFrame on every side and by kCaption more at the top.
  const RECT insets = detail::frameInsets(style, exStyle);
  rect->left -= insets.left;
  rect->top -= insets.top;
  rect->right += insets.right;
  rect->bottom += insets.bottom;
  return 1;
}

BOOL systemParametersInfo(UINT action, UINT, void* param, UINT) {
  if (action != SPI_GETWORKAREA || !param) return 0;
  RECT area;
  // A backend that reports no work area is answered with the whole display mode, starting at 0,0.
  if (!activeDisplayBackend().workArea(&area)) {
    const DisplayMode mode = getDisplayMode();
    area = RECT{0, 0, mode.width, mode.height};
  }
  *static_cast<RECT*>(param) = area;
  return 1;
}

// Width 8 goes in the low word and height 16 in the high word: 0x00100008.
LONG getDialogBaseUnits() { return static_cast<LONG>(makeLong(8, 16)); }

}  // namespace plat
