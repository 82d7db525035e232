// "Static": text (left, centred, right, wrapped or not, mnemonics unless
// SS_NOPREFIX), a picture (icon or bitmap), rectangles and frames. With
// SS_NOTIFY a click tells the parent STN_CLICKED.

#include "controls/ClassicDraw.h"
#include "controls/ControlBase.h"
#include "controls/ControlClasses.h"
#include "plat/bmp.h"
#include "plat/cursor.h"

namespace plat::detail {
namespace {

// A static control shows text, a picture or a plain shape, chosen at paint time from the type bits
// of its window style. staticProc stores the text and picture handles here and asks for a repaint,
// and paintStatic reads them back. The handles are borrowed: setting a new one returns the old one
// to the caller, and neither is freed here.
struct StaticState : ControlState {
  std::string text;
  HICON icon = nullptr;
  HBITMAP bitmap = nullptr;
};

void paintStatic(HWND hwnd, StaticState& s) {
  ControlPaint paint(hwnd, s);
  HDC dc = paint.dc();
  if (!dc) return;
  const RECT client = paint.client();
  const DWORD style = static_cast<DWORD>(getWindowLongPtr(hwnd, GWL_STYLE));
  const DWORD type = style & SS_TYPEMASK;
  // The background is filled for every type, so a picture or text smaller than the client leaves
  // nothing old around it.
  fillSysColor(dc, client, COLOR_BTNFACE);
  switch (type) {
    case SS_ICON:
      if (s.icon) {
        CursorImage image;
        // Stands in as the size for centring when the icon's image can't be read.
        int w = 32, h = 32;
        if (getIconImage(s.icon, &image)) w = image.width, h = image.height;
        // A 32 pixel icon in a client 100 wide starts at (100 - 32) / 2 = 34; without
        // SS_CENTERIMAGE it sits in the corner.
        const int x = (style & SS_CENTERIMAGE) ? (client.right - w) / 2 : 0;
        const int y = (style & SS_CENTERIMAGE) ? (client.bottom - h) / 2 : 0;
        drawIconEx(dc, x, y, s.icon, 0, 0, 0, nullptr, DI_NORMAL);
      }
      return;
    case SS_BITMAP:
      if (s.bitmap) {
        // bitBlt copies between DCs, so the bitmap is selected into a memory DC first. The old
        // object goes back before that DC is deleted, so the bitmap isn't left selected in it.
        HDC source = createCompatibleDC(dc);
        HGDIOBJ old = selectObject(source, static_cast<HGDIOBJ>(s.bitmap));
        BITMAP info;
        getObject(s.bitmap, &info);
        bitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
        selectObject(source, old);
        deleteDC(source);
      }
      return;
    case SS_BLACKRECT: fillSysColor(dc, client, COLOR_3DDKSHADOW); return;
    case SS_GRAYRECT: fillSysColor(dc, client, COLOR_BTNSHADOW); return;
    case SS_WHITERECT: fillSysColor(dc, client, COLOR_BTNHIGHLIGHT); return;
    case SS_BLACKFRAME: frameRect(dc, &client, getSysColorBrush(COLOR_3DDKSHADOW)); return;
    case SS_ETCHEDFRAME: drawEdge(dc, client, Edge::etched); return;
    default: break;
  }
  // Left-aligned, wrapped text is the fallback for the types not handled above; only
  // SS_LEFTNOWORDWRAP drops the wrapping.
  unsigned flags = kTextWrap;
  if (type == SS_CENTER) flags = kTextCenter | kTextWrap;
  if (type == SS_RIGHT) flags = kTextRight | kTextWrap;
  if (type == SS_LEFTNOWORDWRAP) flags = kTextLeft;
  if (style & SS_NOPREFIX) flags |= kTextNoPrefix;
  if (style & SS_CENTERIMAGE) flags |= kTextVCenter;
  drawControlText(dc, s.text, client, flags, getSysColor(COLOR_BTNTEXT), !isWindowEnabled(hwnd));
}

LRESULT staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto state = std::make_shared<StaticState>();
    const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
    // The window's initial text is copied before default processing; a null name leaves it empty.
    if (create->name) state->text = create->name;
    attachControlState(hwnd, state);
    return defWindowProc(hwnd, message, wParam, lParam);
  }
  auto s = stateOf<StaticState>(hwnd);
  if (!s) return defWindowProc(hwnd, message, wParam, lParam);
  LRESULT result = 0;
  switch (message) {
    case WM_PAINT:
      paintStatic(hwnd, *s);
      return 0;
    case WM_SETTEXT:
      // The control paints from its own copy, while defWindowProc gets the message as well.
      s->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      defWindowProc(hwnd, message, wParam, lParam);
      invalidateRect(hwnd, nullptr, 1);
      return 1;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case STM_SETICON:
    case STM_SETIMAGE: {
      // STM_SETICON always means the icon; for STM_SETIMAGE, any kind other than IMAGE_BITMAP is
      // stored as an icon too.
      const bool bitmap = message == STM_SETIMAGE && wParam == IMAGE_BITMAP;
      // Read before the slot is overwritten, so the caller gets back the handle it may need to
      // release.
      LRESULT previous = bitmap ? reinterpret_cast<LRESULT>(s->bitmap) : reinterpret_cast<LRESULT>(s->icon);
      if (bitmap)
        s->bitmap = reinterpret_cast<HBITMAP>(message == STM_SETICON ? wParam : static_cast<WPARAM>(lParam));
      else
        s->icon = reinterpret_cast<HICON>(message == STM_SETICON ? wParam : static_cast<WPARAM>(lParam));
      // An icon picture takes the icon's size (a template gives it none),
      // unless it centres the icon in the place it was given.
      const DWORD style = static_cast<DWORD>(getWindowLongPtr(hwnd, GWL_STYLE));
      CursorImage image;
      // The size is read last, once there is an icon and the style allows resizing. If it can't be
      // read, the window keeps its size.
      if (!bitmap && s->icon && (style & SS_TYPEMASK) == SS_ICON && !(style & SS_CENTERIMAGE) &&
          getIconImage(s->icon, &image))
        setWindowPos(hwnd, nullptr, 0, 0, image.width, image.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      invalidateRect(hwnd, nullptr, 1);
      return previous;
    }
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(s->icon);
    case STM_GETIMAGE:
      return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(s->bitmap) : reinterpret_cast<LRESULT>(s->icon);
    case WM_LBUTTONDOWN:
      // Without SS_NOTIFY the click is swallowed, with no activation and no notice.
      if (getWindowLongPtr(hwnd, GWL_STYLE) & SS_NOTIFY) {
        activateForClick(hwnd);
        notifyParent(hwnd, STN_CLICKED);
      }
      return 0;
    case WM_LBUTTONDBLCLK:
      if (getWindowLongPtr(hwnd, GWL_STYLE) & SS_NOTIFY) notifyParent(hwnd, STN_DBLCLK);
      return 0;
    default:
      if (handleCommonControlMessage(hwnd, *s, message, wParam, lParam, &result)) return result;
      return defWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

WNDPROC staticWindowProc() { return staticProc; }
// Recognises the control by its attached state rather than its class name, so it is false until
// WM_NCCREATE has attached one.
bool isStaticControl(HWND hwnd) { return stateOf<StaticState>(hwnd) != nullptr; }

}  // namespace plat::detail
