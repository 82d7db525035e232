// "Button": push and default push buttons (with an icon when BS_ICON), check
// boxes, radio buttons (auto ones check themselves and clear the rest of
// their group) and group boxes. A click, Space, or BM_CLICK tells the parent
// BN_CLICKED.

#include <algorithm>

#include "controls/ClassicDraw.h"
#include "controls/ControlBase.h"
#include "controls/ControlClasses.h"
#include "dialogs/DialogNavigation.h"
#include "plat/bmp.h"
#include "plat/cursor.h"
#include "plat/input.h"
#include "plat/keys.h"

namespace plat::detail {
namespace {

// Implements the button window procedure, from painting to the input that ends in a click.
// buttonProc attaches a ButtonState at WM_NCCREATE and looks it up for later messages, while the
// kind of button is read from the window style each time, so BM_SETSTYLE can change it. The mouse,
// Space and BM_CLICK all end in click(), which updates auto check boxes and radio groups before it
// notifies the parent. setChecked and setPushed store the new state and invalidate the window, and
// WM_PAINT then draws from that state.
constexpr int kCheckSize = 13;
constexpr int kRadioSize = 12;
constexpr int kCheckGap = 4;

// pushed is only the look; tracking and spaceDown record which input is holding the button, so
// that a release counts only after a press on this same button.
struct ButtonState : ControlState {
  std::string text;
  WPARAM check = BST_UNCHECKED;
  bool pushed = false;    // drawn held down
  bool tracking = false;  // the mouse went down on it and holds the capture
  bool spaceDown = false;
  HICON icon = nullptr;
  HBITMAP bitmap = nullptr;
};

DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(getWindowLongPtr(hwnd, GWL_STYLE)); }
// The type is a single value held in the low style bits, not a set of flags, so it is compared
// whole.
DWORD typeOf(HWND hwnd) { return styleOf(hwnd) & BS_TYPEMASK; }
bool isPush(DWORD type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON; }
bool isRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool isCheck(DWORD type) { return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX; }

// The classic tick, 7 x 7, row by row.
constexpr const char* kTick[7] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};

void drawCheckBox(HDC dc, int x, int y, bool checked, bool enabled) {
  const RECT box{x, y, x + kCheckSize, y + kCheckSize};
  const RECT inner = drawEdge(dc, box, Edge::sunken);
  fillSysColor(dc, inner, enabled ? COLOR_WINDOW : COLOR_BTNFACE);
  if (!checked) return;
  const COLORREF ink = enabled ? getSysColor(COLOR_WINDOWTEXT) : getSysColor(COLOR_GRAYTEXT);
  for (int row = 0; row < 7; ++row)
    for (int col = 0; col < 7; ++col)
      if (kTick[row][col] == '#') setPixel(dc, inner.left + 1 + col, inner.top + 1 + row, ink);
}

// A radio circle, 12 x 12, drawn as rows of pixels: outer ring grey above,
// white below; inner ring black above, light below; a white inside.
constexpr const char* kRadio[12] = {
    "....gggg....", "..ggbbbbgg..", ".gbbwwwwbbl.", ".gbwwwwwwlw.", "gbwwwwwwwwlw", "gbwwwwwwwwlw",
    "gbwwwwwwwwlw", "gbwwwwwwwwlw", ".gbwwwwwwlw.", ".glwwwwwwlw.", "..wwllllww..", "....wwww....",
};

void drawRadio(HDC dc, int x, int y, bool checked, bool enabled) {
  const COLORREF face = enabled ? getSysColor(COLOR_WINDOW) : getSysColor(COLOR_BTNFACE);
  for (int row = 0; row < kRadioSize; ++row) {
    for (int col = 0; col < kRadioSize; ++col) {
      COLORREF c;
      switch (kRadio[row][col]) {
        case 'g': c = getSysColor(COLOR_BTNSHADOW); break;
        case 'b': c = getSysColor(COLOR_3DDKSHADOW); break;
        case 'l': c = getSysColor(COLOR_3DLIGHT); break;
        // The letter serves two areas: inside rows and columns 2 to 9 it is the fill, elsewhere
        // the outer ring's highlight. In row 3, column 4 is fill and column 10 is highlight.
        case 'w': c = (row >= 2 && row <= 9 && col >= 2 && col <= 9) ? face : getSysColor(COLOR_BTNHIGHLIGHT); break;
        // Dots are skipped, so the background already drawn shows around the circle.
        default: continue;
      }
      setPixel(dc, x + col, y + row, c);
    }
  }
  if (!checked) return;
  const COLORREF ink = enabled ? getSysColor(COLOR_WINDOWTEXT) : getSysColor(COLOR_GRAYTEXT);
  // A 4 x 4 block without its corners, 12 pixels in the middle of the circle.
  for (int row = 4; row < 8; ++row)
    for (int col = 4; col < 8; ++col)
      if (!((row == 4 || row == 7) && (col == 4 || col == 7))) setPixel(dc, x + col, y + row, ink);
}

void paintButton(HWND hwnd, ButtonState& s) {
  ControlPaint paint(hwnd, s);
  HDC dc = paint.dc();
  if (!dc) return;
  const RECT client = paint.client();
  const DWORD style = styleOf(hwnd);
  const DWORD type = style & BS_TYPEMASK;
  const bool enabled = isWindowEnabled(hwnd) != 0;
  const bool focused = getFocus() == hwnd;
  if (type == BS_GROUPBOX) {
    // Only the frame and the label: the controls inside are its siblings,
    // drawn on the same surface, and filling the whole box would paint over
    // their edges. The dialog's background is beneath it already.
    const int height = lineHeightOf(dc);
    // The frame's top edge runs through the middle of the label's line: with a line height of 16
    // it starts 8 pixels down.
    const RECT frame{client.left, client.top + height / 2, client.right, client.bottom};
    drawEdge(dc, frame, Edge::etched);
    if (!s.text.empty()) {
      const int width = textWidthOf(dc, s.text, false);
      const RECT label{client.left + 8, client.top, client.left + 8 + width + 4, client.top + height};
      // Done after the frame, to blank the piece of edge that would otherwise run through the
      // text.
      fillSysColor(dc, label, COLOR_BTNFACE);
      RECT text = label;
      text.left += 2;
      drawControlText(dc, s.text, text, kTextLeft, getSysColor(COLOR_BTNTEXT), !enabled);
    }
    return;
  }
  fillSysColor(dc, client, COLOR_BTNFACE);
  if (isPush(type)) {
    RECT r = client;
    const bool shownDefault = type == BS_DEFPUSHBUTTON;
    if (shownDefault) {
      frameRect(dc, &r, getSysColorBrush(COLOR_3DDKSHADOW));
      // The dark ring of a default button takes one pixel on each side, and the ordinary button is
      // drawn inside it.
      r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    RECT inner;
    if (s.pushed) {
      frameRect(dc, &r, getSysColorBrush(COLOR_BTNSHADOW));
      inner = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    } else {
      inner = drawEdge(dc, r, Edge::raised);
    }
    // The content moves one pixel right and down while the button is held.
    const int shift = s.pushed ? 1 : 0;
    RECT content{inner.left + shift, inner.top + shift, inner.right + shift, inner.bottom + shift};
    if ((style & BS_ICON) && s.icon) {
      CursorImage image;
      // The size serves only to center the icon, with 32 x 32 assumed if the image cannot be read.
      // In content 100 wide, a 32-pixel icon starts 34 pixels in.
      int w = 32, h = 32;
      if (getIconImage(s.icon, &image)) w = image.width, h = image.height;
      drawIconEx(dc, (content.left + content.right - w) / 2, (content.top + content.bottom - h) / 2, s.icon, 0, 0, 0,
                 nullptr, DI_NORMAL);
    } else {
      drawControlText(dc, s.text, content, kTextCenter | kTextVCenter, getSysColor(COLOR_BTNTEXT), !enabled);
    }
    if (focused) drawFocusRect(dc, RECT{client.left + 4, client.top + 4, client.right - 4, client.bottom - 4});
    return;
  }
  // Check boxes and radio buttons: the mark, then the text beside it.
  const int size = isRadio(type) ? kRadioSize : kCheckSize;
  const bool leftText = (style & BS_LEFTTEXT) != 0;
  const int markX = leftText ? client.right - size : client.left;
  // A client rectangle starts at 0, so its bottom is its height: a check box in a height of 20
  // starts at 3.
  const int markY = (client.bottom - size) / 2;
  if (isRadio(type))
    drawRadio(dc, markX, markY, s.check == BST_CHECKED, enabled);
  else
    drawCheckBox(dc, markX, markY, s.check != BST_UNCHECKED, enabled);
  RECT text = client;
  if (leftText)
    text.right -= size + kCheckGap;
  else
    text.left += size + kCheckGap;
  drawControlText(dc, s.text, text, kTextLeft | kTextVCenter, getSysColor(COLOR_BTNTEXT), !enabled);
  if (focused && !s.text.empty()) {
    const int lines = lineHeightOf(dc);
    // Limited to the room beside the mark, so a long label does not stretch the focus rectangle
    // beyond it.
    const int width = std::min<int>(textWidthOf(dc, s.text, false), text.right - text.left);
    const int top = (client.bottom - lines) / 2;
    drawFocusRect(dc, RECT{text.left - 1, top - 1, text.left + width + 1, top + lines + 1});
  }
}

// A checked radio button is where Tab enters its group: it takes the tab
// stop the group's radio buttons had (if any had one).
void takeGroupTabStop(HWND hwnd) {
  std::vector<HWND> radios;
  bool groupStops = false;
  for (HWND other : groupOf(hwnd)) {
    if (!isButtonControl(other) || !isRadio(typeOf(other))) continue;
    radios.push_back(other);
    groupStops = groupStops || (styleOf(other) & WS_TABSTOP);
  }
  if (!groupStops) return;
  for (HWND radio : radios) {
    const DWORD style = styleOf(radio);
    const DWORD wanted = radio == hwnd ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
    // Styles that are already right are not written again.
    if (wanted != style) setWindowLongPtr(radio, GWL_STYLE, static_cast<LONG_PTR>(wanted));
  }
}

void setChecked(HWND hwnd, ButtonState& s, WPARAM check) {
  // Comes before the early return, so that checking a radio button that is already checked still
  // moves the tab stop to it.
  if (check == BST_CHECKED && isRadio(typeOf(hwnd))) takeGroupTabStop(hwnd);
  if (s.check == check) return;
  s.check = check;
  invalidateRect(hwnd, nullptr, 1);
}

// What a click does before the parent hears of it.
void click(HWND hwnd, ButtonState& s) {
  const DWORD type = typeOf(hwnd);
  // Anything but BST_CHECKED turns into BST_CHECKED, including BST_INDETERMINATE.
  if (type == BS_AUTOCHECKBOX) setChecked(hwnd, s, s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  if (type == BS_AUTORADIOBUTTON) {
    setChecked(hwnd, s, BST_CHECKED);
    // The type bits mean something else in other window classes, so each neighbour must also prove
    // to be a button. The message lets it clear and redraw itself, and no BN_CLICKED is sent for
    // it.
    for (HWND other : groupOf(hwnd))
      if (other != hwnd && (static_cast<DWORD>(getWindowLongPtr(other, GWL_STYLE)) & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
          isButtonControl(other))
        sendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
  }
  // Sent last, so a parent that asks for the check state while handling it gets the new one.
  notifyParent(hwnd, BN_CLICKED);
}

void setPushed(HWND hwnd, ButtonState& s, bool pushed) {
  // Mouse moves and repeated key presses call this again and again; only a real change causes a
  // repaint.
  if (s.pushed == pushed) return;
  s.pushed = pushed;
  invalidateRect(hwnd, nullptr, 1);
}

LRESULT buttonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Handled ahead of the state lookup, because this message is what creates the state.
  if (message == WM_NCCREATE) {
    auto state = std::make_shared<ButtonState>();
    const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
    if (create->name) state->text = create->name;
    attachControlState(hwnd, state);
    return defWindowProc(hwnd, message, wParam, lParam);
  }
  auto s = stateOf<ButtonState>(hwnd);
  if (!s) return defWindowProc(hwnd, message, wParam, lParam);
  const DWORD type = typeOf(hwnd);
  LRESULT result = 0;
  switch (message) {
    case WM_PAINT:
      paintButton(hwnd, *s);
      return 0;
    case WM_SETTEXT:
      // A null pointer clears the text. This copy is the one paintButton draws, so it has to
      // change along with the window's own text.
      s->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      defWindowProc(hwnd, message, wParam, lParam);
      invalidateRect(hwnd, nullptr, 1);
      return 1;
    case WM_GETDLGCODE:
      if (type == BS_GROUPBOX) return DLGC_STATIC;
      if (isRadio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return DLGC_BUTTON;
    case BM_GETCHECK:
      return static_cast<LRESULT>(s->check);
    case BM_SETCHECK:
      // Push buttons and group boxes ignore the message. Values past BST_INDETERMINATE count as
      // checked, which keeps s.check to the three known states.
      if (isRadio(type) || isCheck(type)) setChecked(hwnd, *s, wParam > BST_INDETERMINATE ? BST_CHECKED : wParam);
      return 0;
    case BM_GETSTATE:
      return static_cast<LRESULT>(s->check) | (s->pushed ? BST_PUSHED : 0) | (getFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE:
      setPushed(hwnd, *s, wParam != 0);
      return 0;
    case BM_SETSTYLE: {
      const DWORD style = styleOf(hwnd);
      // Replaces only the low 16 bits, where the button styles live, and keeps the window styles
      // above them: 0x50010001 with wParam 0 becomes 0x50010000.
      setWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>((style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFFu)));
      if (lParam) invalidateRect(hwnd, nullptr, 1);
      return 0;
    }
    case BM_CLICK:
      if (isWindowEnabled(hwnd)) click(hwnd, *s);
      return 0;
    case BM_SETIMAGE: {
      LRESULT previous;
      if (wParam == IMAGE_BITMAP) {
        previous = reinterpret_cast<LRESULT>(s->bitmap);
        s->bitmap = reinterpret_cast<HBITMAP>(lParam);
      } else {
        previous = reinterpret_cast<LRESULT>(s->icon);
        s->icon = reinterpret_cast<HICON>(lParam);
      }
      invalidateRect(hwnd, nullptr, 1);
      return previous;
    }
    case BM_GETIMAGE:
      return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(s->bitmap) : reinterpret_cast<LRESULT>(s->icon);
    case WM_LBUTTONDOWN:
    // The second press of a double click arrives as this message; handling it like the first makes
    // fast clicking count every time.
    case WM_LBUTTONDBLCLK:
      if (type == BS_GROUPBOX) return 0;
      activateForClick(hwnd);
      setFocus(hwnd);
      setCapture(hwnd);
      // Set only after the capture is taken, so a WM_CAPTURECHANGED arriving during setCapture
      // finds no press to cancel.
      s->tracking = true;
      setPushed(hwnd, *s, true);
      return 0;
    case WM_MOUSEMOVE:
      if (s->tracking) {
        RECT client;
        getClientRect(hwnd, &client);
        // Dragging off the button lets it rise, and dragging back presses it again while the
        // capture is held.
        setPushed(hwnd, *s, inside(client, pointOf(lParam)));
      }
      return defWindowProc(hwnd, message, wParam, lParam);
    case WM_LBUTTONUP: {
      if (!s->tracking) return 0;
      // Cleared before releaseCapture, so that a resulting WM_CAPTURECHANGED has nothing left to
      // cancel.
      s->tracking = false;
      RECT client;
      getClientRect(hwnd, &client);
      const bool hit = inside(client, pointOf(lParam));
      setPushed(hwnd, *s, false);
      // The capture is given up before click(), so the parent's handler does not run with the
      // mouse still tied to this button.
      releaseCapture();
      // Releasing the mouse outside the button abandons the click.
      if (hit) click(hwnd, *s);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // The capture went elsewhere in the middle of a press: the button rises and no click is
      // sent.
      if (s->tracking) {
        s->tracking = false;
        setPushed(hwnd, *s, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && type != BS_GROUPBOX) {
        s->spaceDown = true;
        setPushed(hwnd, *s, true);
      }
      return 0;
    case WM_KEYUP:
      // A release counts only if the key went down here, so a Space pressed in another window and
      // released in this one does nothing.
      if (wParam == VK_SPACE && s->spaceDown) {
        s->spaceDown = false;
        setPushed(hwnd, *s, false);
        click(hwnd, *s);
      }
      return 0;
    case WM_KILLFOCUS:
      s->spaceDown = false;
      // Losing the focus cancels a press by Space, but a mouse press goes on, since it depends on
      // the capture. The repaint below also removes the focus rectangle.
      if (!s->tracking) setPushed(hwnd, *s, false);
      invalidateRect(hwnd, nullptr, 1);
      return 0;
    default:
      if (handleCommonControlMessage(hwnd, *s, message, wParam, lParam, &result)) return result;
      return defWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

// Decided by the attached state and not by style bits, which is why the group loops can rely on it
// for neighbours of other classes.
bool isButtonControl(HWND hwnd) { return stateOf<ButtonState>(hwnd) != nullptr; }

WNDPROC buttonWindowProc() { return buttonProc; }

}  // namespace plat::detail
