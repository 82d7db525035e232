// Message boxes drawn simply as windows of their own: an icon, the text and
// the buttons, answered with the mouse or the keys (Enter presses the default
// button, Esc cancels, a button's first letter presses it, Tab moves the
// default). The dialog toolkit draws them properly later; until then they at
// least appear on a real screen instead of waiting unseen.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "plat/font.h"
#include "plat/gdi.h"
#include "plat/input.h"
#include "plat/keys.h"
#include "plat/metrics.h"
#include "plat/msgbox.h"
#include "plat/text.h"
#include "plat/window.h"

namespace plat {
namespace {

constexpr const char* kClass = "PlatMessageBox";
constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 8;
constexpr int kIconSize = 32;
constexpr int kMaxTextWidth = 420;

struct Button {
  int id;
  const char* label;
};

std::vector<Button> buttonsFor(UINT style) {
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
  }
}

struct BoxWindow {
  uint64_t serial = 0;
  UINT style = 0;
  std::vector<std::string> lines;
  std::vector<Button> buttons;
  std::vector<RECT> places;  // client coordinates
  int focused = 0;
  int lineHeight = 16;
  RECT textArea{};
  HWND owner = nullptr;
};

std::map<HWND, BoxWindow>& boxes() {
  static thread_local std::map<HWND, BoxWindow> each;
  return each;
}
std::map<uint64_t, HWND>& windowsBySerial() {
  static thread_local std::map<uint64_t, HWND> each;
  return each;
}

HFONT boxFont() {
  static HFONT font = createFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  return font;
}

int textWidth(HDC dc, const std::string& text) {
  SIZE size{};
  getTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// The text broken at its line ends and wrapped at blanks to the widest line allowed.
std::vector<std::string> wrap(HDC dc, const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string paragraph = text.substr(start, end - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
    std::string line;
    size_t at = 0;
    while (at < paragraph.size()) {
      size_t next = paragraph.find(' ', at);
      if (next == std::string::npos) next = paragraph.size();
      const std::string word = paragraph.substr(at, next - at);
      const std::string candidate = line.empty() ? word : line + " " + word;
      if (!line.empty() && textWidth(dc, candidate) > kMaxTextWidth) {
        out.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      at = next + 1;
    }
    out.push_back(line);
    start = end + 1;
  }
  return out;
}

void press(HWND hwnd, int id) {
  auto it = boxes().find(hwnd);
  if (it != boxes().end()) answerMessageBox(it->second.serial, id);
}

bool hasButton(const BoxWindow& box, int id) {
  return std::any_of(box.buttons.begin(), box.buttons.end(), [id](const Button& b) { return b.id == id; });
}

// Esc and the close button: Cancel where there is one; a lone OK counts as one.
int cancelId(const BoxWindow& box) {
  if (hasButton(box, IDCANCEL)) return IDCANCEL;
  if (box.buttons.size() == 1) return box.buttons[0].id;
  return 0;
}

void drawIconGlyph(HDC dc, UINT style, int x, int y) {
  const UINT icon = style & MB_ICONMASK;
  if (!icon) return;
  COLORREF colour = rgb(0, 0, 192);
  const char* letter = "i";
  if (icon == MB_ICONHAND) colour = rgb(200, 0, 0), letter = "X";
  if (icon == MB_ICONQUESTION) letter = "?";
  if (icon == MB_ICONEXCLAMATION) colour = rgb(200, 160, 0), letter = "!";
  HBRUSH brush = createSolidBrush(colour);
  HGDIOBJ oldBrush = selectObject(dc, static_cast<HGDIOBJ>(brush));
  HGDIOBJ oldPen = selectObject(dc, getStockObject(NULL_PEN));
  ellipse(dc, x, y, x + kIconSize, y + kIconSize);
  selectObject(dc, oldPen);
  selectObject(dc, oldBrush);
  deleteObject(brush);
  setTextColor(dc, rgb(255, 255, 255));
  setTextAlign(dc, TA_CENTER | TA_TOP);
  textOut(dc, x + kIconSize / 2, y + 9, letter, 1);
  setTextAlign(dc, TA_LEFT | TA_TOP);
}

void paint(HWND hwnd, const BoxWindow& box) {
  PAINTSTRUCT ps;
  HDC dc = beginPaint(hwnd, &ps);
  if (!dc) return;
  RECT client;
  getClientRect(hwnd, &client);
  fillRect(dc, &client, getSysColorBrush(COLOR_BTNFACE));
  HFONT oldFont = selectObject(dc, boxFont());
  setBkMode(dc, TRANSPARENT);
  drawIconGlyph(dc, box.style, kMargin, kMargin);
  setTextColor(dc, getSysColor(COLOR_BTNTEXT));
  for (size_t i = 0; i < box.lines.size(); ++i)
    textOut(dc, box.textArea.left, box.textArea.top + static_cast<int>(i) * box.lineHeight, box.lines[i].c_str(),
            static_cast<int>(box.lines[i].size()));
  for (size_t i = 0; i < box.buttons.size(); ++i) {
    const RECT& r = box.places[i];
    fillRect(dc, &r, getSysColorBrush(COLOR_BTNFACE));
    // Raised edges; the default button has a dark outline round them.
    const bool isDefault = static_cast<int>(i) == box.focused;
    RECT inner = r;
    if (isDefault) {
      frameRect(dc, &r, getSysColorBrush(COLOR_3DDKSHADOW));
      inner = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    RECT light{inner.left, inner.top, inner.right - 1, inner.top + 1};
    fillRect(dc, &light, getSysColorBrush(COLOR_BTNHIGHLIGHT));
    light = RECT{inner.left, inner.top, inner.left + 1, inner.bottom - 1};
    fillRect(dc, &light, getSysColorBrush(COLOR_BTNHIGHLIGHT));
    RECT dark{inner.left, inner.bottom - 1, inner.right, inner.bottom};
    fillRect(dc, &dark, getSysColorBrush(COLOR_3DDKSHADOW));
    dark = RECT{inner.right - 1, inner.top, inner.right, inner.bottom};
    fillRect(dc, &dark, getSysColorBrush(COLOR_3DDKSHADOW));
    setTextAlign(dc, TA_CENTER | TA_TOP);
    const std::string label = box.buttons[i].label;
    textOut(dc, (r.left + r.right) / 2, r.top + 5, label.c_str(), static_cast<int>(label.size()));
    setTextAlign(dc, TA_LEFT | TA_TOP);
  }
  selectObject(dc, oldFont);
  endPaint(hwnd, &ps);
}

LRESULT boxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto it = boxes().find(hwnd);
  if (it == boxes().end()) return defWindowProc(hwnd, message, wParam, lParam);
  BoxWindow& box = it->second;
  switch (message) {
    case WM_PAINT:
      paint(hwnd, box);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONUP: {
      const POINT p{static_cast<int16_t>(loWord(static_cast<uintptr_t>(lParam))),
                    static_cast<int16_t>(hiWord(static_cast<uintptr_t>(lParam)))};
      for (size_t i = 0; i < box.places.size(); ++i) {
        const RECT& r = box.places[i];
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
          press(hwnd, box.buttons[i].id);
          return 0;
        }
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_SPACE) {
        press(hwnd, box.buttons[static_cast<size_t>(box.focused)].id);
      } else if (wParam == VK_ESCAPE) {
        if (const int id = cancelId(box)) press(hwnd, id);
      } else if (wParam == VK_TAB || wParam == VK_RIGHT || wParam == VK_LEFT) {
        const int n = static_cast<int>(box.buttons.size());
        const bool back = wParam == VK_LEFT || (wParam == VK_TAB && (getKeyState(VK_SHIFT) & 0x8000));
        box.focused = (box.focused + (back ? n - 1 : 1)) % n;
        invalidateRect(hwnd, nullptr, 0);
      } else if (wParam >= 'A' && wParam <= 'Z') {
        for (const Button& b : box.buttons)
          if (static_cast<WPARAM>(b.label[0]) == wParam) press(hwnd, b.id);
      }
      return 0;
    case WM_CLOSE:
      if (const int id = cancelId(box)) press(hwnd, id);
      return 0;
    default:
      return defWindowProc(hwnd, message, wParam, lParam);
  }
}

void open(const MessageBoxRecord& record) {
  static thread_local bool registered = false;
  if (!registered) {
    WindowClass wc;
    wc.className = kClass;
    wc.windowProc = boxProc;
    registerClass(wc);  // taken already by another thread's first box: the class is the same
    registered = true;
  }
  BoxWindow box;
  box.serial = record.serial;
  box.style = record.style;
  box.owner = record.owner;
  box.buttons = buttonsFor(record.style);
  const UINT defaultButton = (record.style & MB_DEFMASK) >> 8;
  box.focused = static_cast<int>(std::min<size_t>(defaultButton, box.buttons.size() - 1));
  // Measure with the screen's context.
  HDC screen = getDC(nullptr);
  HFONT old = selectObject(screen, boxFont());
  box.lines = wrap(screen, record.text);
  TEXTMETRIC metrics;
  getTextMetrics(screen, &metrics);
  box.lineHeight = metrics.tmHeight + metrics.tmExternalLeading;
  int widest = 0;
  for (const std::string& line : box.lines) widest = std::max(widest, textWidth(screen, line));
  selectObject(screen, old);
  releaseDC(nullptr, screen);

  const bool icon = (record.style & MB_ICONMASK) != 0;
  const int textLeft = kMargin + (icon ? kIconSize + kMargin : 0);
  const int textHeight = static_cast<int>(box.lines.size()) * box.lineHeight;
  const int buttonsWidth = static_cast<int>(box.buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
  const int clientWidth = std::max(textLeft + widest + kMargin, buttonsWidth + 2 * kMargin);
  const int bodyHeight = std::max(textHeight, icon ? kIconSize : 0);
  const int clientHeight = kMargin + bodyHeight + kMargin + kButtonHeight + kMargin;
  box.textArea = RECT{textLeft, kMargin + (bodyHeight - textHeight) / 2, textLeft + widest, kMargin + bodyHeight};
  int x = (clientWidth - buttonsWidth) / 2;
  for (size_t i = 0; i < box.buttons.size(); ++i) {
    box.places.push_back(RECT{x, clientHeight - kMargin - kButtonHeight, x + kButtonWidth, clientHeight - kMargin});
    x += kButtonWidth + kButtonGap;
  }

  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  RECT frame{0, 0, clientWidth, clientHeight};
  adjustWindowRectEx(&frame, style, 0, WS_EX_DLGMODALFRAME);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  // Centred on the owner, else on the work area.
  RECT around;
  if (!record.owner || !getWindowRect(record.owner, &around)) systemParametersInfo(SPI_GETWORKAREA, 0, &around, 0);
  const int left = std::max<LONG>(0, (around.left + around.right - width) / 2);
  const int top = std::max<LONG>(0, (around.top + around.bottom - height) / 2);
  HWND hwnd = createWindow(WS_EX_TOPMOST | WS_EX_DLGMODALFRAME, kClass, record.caption, style, left, top, width, height,
                           nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return;
  boxes()[hwnd] = box;
  windowsBySerial()[record.serial] = hwnd;
  showWindow(hwnd, SW_SHOW);
  setFocus(hwnd);
}

void close(const MessageBoxRecord& record) {
  auto it = windowsBySerial().find(record.serial);
  if (it == windowsBySerial().end()) return;
  HWND hwnd = it->second;
  windowsBySerial().erase(it);
  const HWND owner = boxes()[hwnd].owner;
  boxes().erase(hwnd);
  destroyWindow(hwnd);
  if (owner && isWindow(owner)) setActiveWindow(owner);
}

}  // namespace

MessageBoxPresenter drawnMessageBoxPresenter() {
  return [](const MessageBoxRecord& record) {
    if (record.open)
      open(record);
    else
      close(record);
  };
}

}  // namespace plat
