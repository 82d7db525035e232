#pragma once
// The frame around a window's client area: its parts, where they lie, how
// they are drawn and what clicks on them do (internal).

#include "plat/types.h"
#include "plat/window.h"

namespace plat::detail {

struct WindowRecord;

constexpr int kBorder = 1;
constexpr int kDialogFrame = 3;
constexpr int kSizingFrame = 4;
constexpr int kCaption = 19;  // the caption bar, its bottom line included
constexpr int kCaptionButtonWidth = 17;
constexpr int kCaptionButtonHeight = 15;
constexpr int kClientEdge = 2;
constexpr int kScrollBar = 16;
constexpr int kMinimumThumb = 8;

// The frame's thickness on each side for these styles, scroll bars excluded.
RECT frameInsets(DWORD style, DWORD exStyle);

// Where the frame's parts lie, in the window's own frame coordinates.
struct FrameLayout {
  RECT window;        // (0, 0, width, height)
  RECT client;        // the client area
  RECT caption;       // empty without WS_CAPTION
  RECT closeButton;   // empty without WS_SYSMENU
  RECT minimizeButton;  // empty without WS_MINIMIZEBOX
  RECT bars[2];       // SB_HORZ, SB_VERT: empty when hidden
  int sizingFrame = 0;  // thickness of a WS_THICKFRAME frame, else 0
};
FrameLayout frameLayout(const WindowRecord& window);  // lock held

// What a point (window frame coordinates) is on.
enum class FramePart {
  none, client, caption, close, minimize, border,
  left, right, top, bottom, topLeft, topRight, bottomLeft, bottomRight,
  scrollHorizontal, scrollVertical,
};
FramePart framePartAt(const FrameLayout& layout, POINT p);

// The thumb of a bar: offset of its start from the track's start and its
// length, in pixels; length 0 when no thumb is drawn.
struct ThumbPlace {
  int trackStart = 0;  // along the bar, in the bar's coordinates
  int trackLength = 0;
  int start = 0;
  int length = 0;
};

// Draws the window's frame into its top-level framebuffer and shows it. Any
// thread; nothing when the window has no frame.
void paintFrame(HWND hwnd);

// A mouse event at a screen point that falls on a frame (or continues a drag
// that began on one) is handled here: true when it was. state: MK_* bits.
bool nonClientMouse(POINT screen, HWND topLevel, UINT message, DWORD state);

}  // namespace plat::detail
