// Message boxes drawn by the dialog toolkit: each box is a dialog made from
// a template laid out for its text and buttons (the icon a picture, each
// line a static text, the buttons push buttons), so it has the dialogs'
// look on every display and the same pixels headless as on a screen. The
// message-box automation answers it; the dialog automation leaves it alone.
// Keys: Tab and the arrows move between the buttons, Enter presses the
// default one, Esc and the close button Cancel (or a lone OK), a button's
// first letter presses it.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "dialogs/DialogFont.h"
#include "dialogs/DialogRecord.h"
#include "msgbox/message_box_window.h"
#include "plat/controls.h"
#include "plat/dialog.h"
#include "plat/font.h"
#include "plat/gdi.h"
#include "plat/msgbox.h"
#include "plat/queue.h"
#include "plat/text.h"
#include "plat/window.h"

namespace plat {
namespace {

// Turns a message-box record into a dialog on screen and takes it down again. Opening picks the
// buttons from the style, wraps and measures the text, writes a dialog template in memory and
// creates the window from it. A click, Esc or a button's letter does not close the box here: it
// passes the button's id to answerMessageBox under the box's serial, and the window goes when the
// presenter gets a record that is no longer open. The map of shown boxes is per thread, so one box
// must be opened, fed its keys and closed on the same thread.
constexpr const char* kFace = "MS Sans Serif";
constexpr int kPointSize = 8;
// Dialog units.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 6;
constexpr int kLineHeight = 8;
constexpr int kIconId = 20;
constexpr int kFirstLineId = 100;
// Pixels.
constexpr int kIconSize = 32;
constexpr int kMaxTextWidth = 420;

struct Button {
  int id;
  const char* label;
};

// The order is both the left-to-right order on screen and the index the default-button bits count
// in. No case returns an empty list, which open relies on when it subtracts one from the size; an
// unknown type gets a lone OK.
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

struct ShownBox {
  uint64_t serial = 0;
  UINT style = 0;
  std::vector<Button> buttons;
  int defaultId = IDOK;
  HWND owner = nullptr;
  // Owned by the box: made in WM_INITDIALOG and deleted in close once the window is gone; null
  // when the style asks for no icon.
  HBITMAP icon = nullptr;
};

// The boxes this thread shows, by window and by serial.
std::map<HWND, ShownBox>& shown() {
  static thread_local std::map<HWND, ShownBox> each;
  return each;
}
HWND windowOf(uint64_t serial) {
  for (const auto& [hwnd, box] : shown())
    if (box.serial == serial) return hwnd;
  return nullptr;
}

bool hasButton(const ShownBox& box, int id) {
  return std::any_of(box.buttons.begin(), box.buttons.end(), [id](const Button& b) { return b.id == id; });
}

// Esc and the close button: Cancel where there is one; a lone OK counts as one.
int cancelId(const ShownBox& box) {
  if (hasButton(box, IDCANCEL)) return IDCANCEL;
  if (box.buttons.size() == 1) return box.buttons[0].id;
  // Zero means there is no way to cancel: a Yes/No or an Abort/Retry/Ignore box stays open on Esc.
  return 0;
}

// ---- the template ---------------------------------------------------------------

class TemplateWriter {
 public:
  void u8(uint8_t v) { bytes_.push_back(v); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  }
  // A 16-bit byte count, then the bytes without a terminator. Count and copy are cut at the same
  // 65535, so the fields after an overlong text still line up.
  void text(const std::string& s) {
    u16(static_cast<uint16_t>(std::min<size_t>(s.size(), 0xFFFF)));
    bytes_.insert(bytes_.end(), s.begin(), s.begin() + static_cast<ptrdiff_t>(std::min<size_t>(s.size(), 0xFFFF)));
  }
  void place(int x, int y, int cx, int cy) {
    for (int v : {x, y, cx, cy}) u16(static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32768, 32767))));
  }
  void item(DWORD style, int x, int y, int cx, int cy, int id, const char* className, const std::string& title) {
    u32(style | WS_CHILD | WS_VISIBLE);
    u32(0);
    place(x, y, cx, cy);
    u32(static_cast<uint32_t>(id));
    text(className);
    u8(0);
    text(title);
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

int textWidth(HDC dc, const std::string& text) {
  SIZE size{};
  getTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// The text broken at its line ends and wrapped at blanks to the widest line allowed.
std::vector<std::string> wrap(HDC dc, const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  // With <= rather than <, empty text still gives one empty line, and a line end at the very end
  // gives a last empty one: "OK\n" becomes "OK" and "".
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
      // A word wider than the limit is not split: it gets a line of its own, and layOut widens the
      // box to it, since it measures the finished lines.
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

// Pixels to dialog units, rounded up so the pixels fit.
int unitsForWidth(int pixels, SIZE base) { return (pixels * 4 + base.cx - 1) / base.cx; }
int unitsForHeight(int pixels, SIZE base) { return (pixels * 8 + base.cy - 1) / base.cy; }

std::vector<uint8_t> layOut(const MessageBoxRecord& record, const ShownBox& box, const detail::DialogFont& font) {
  HDC dc = createCompatibleDC(nullptr);
  HGDIOBJ old = selectObject(dc, static_cast<HGDIOBJ>(font.font));
  const std::vector<std::string> lines = wrap(dc, record.text);
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, textWidth(dc, line));
  selectObject(dc, old);
  deleteDC(dc);

  const SIZE base = font.baseUnits;
  const bool icon = (record.style & MB_ICONMASK) != 0;
  const int iconCx = unitsForWidth(kIconSize, base), iconCy = unitsForHeight(kIconSize, base);
  const int textLeft = kMargin + (icon ? iconCx + kMargin : 0);
  const int textCx = unitsForWidth(widest, base) + 1;
  const int textCy = static_cast<int>(lines.size()) * kLineHeight;
  const int n = static_cast<int>(box.buttons.size());
  // Gaps lie only between buttons: three take 3 * 56 - 6 = 162 units, so such a box is at least
  // 176 wide with its margins.
  const int buttonsCx = n * (kButtonWidth + kButtonGap) - kButtonGap;
  const int cx = std::max(textLeft + textCx + kMargin, buttonsCx + 2 * kMargin);
  const int bodyCy = std::max(textCy, icon ? iconCy : 0);
  const int cy = kMargin + bodyCy + kMargin + kButtonHeight + kMargin;

  TemplateWriter t;
  for (char c : std::string("ZDLG")) t.u8(static_cast<uint8_t>(c));
  t.u16(1);
  t.u16(1);  // extended
  t.u32(DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  t.u32(WS_EX_TOPMOST);
  t.place(0, 0, cx, cy);
  t.u16(kPointSize);
  t.u16(FW_NORMAL);
  t.u8(0);
  t.u8(1);
  t.text(record.caption);
  t.text(kFace);
  t.text("");
  const size_t count = lines.size() + box.buttons.size() + (icon ? 1 : 0);
  t.u16(static_cast<uint16_t>(std::min<size_t>(count, 0xFFFF)));
  if (icon) t.item(SS_BITMAP, kMargin, kMargin, iconCx, iconCy, kIconId, "Static", "");
  // Centres the text against a taller icon: one line beside a 20-unit icon starts at 7 + (20 - 8)
  // / 2 = 13. Text taller than the icon starts at the margin.
  const int textTop = kMargin + (bodyCy - textCy) / 2;
  for (size_t i = 0; i < lines.size(); ++i)
    t.item(SS_LEFT | SS_NOPREFIX, textLeft, textTop + static_cast<int>(i) * kLineHeight, textCx, kLineHeight,
           kFirstLineId + static_cast<int>(i), "Static", lines[i]);
  int x = (cx - buttonsCx) / 2;
  for (int i = 0; i < n; ++i) {
    const Button& b = box.buttons[static_cast<size_t>(i)];
    const DWORD kind = b.id == box.defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    // Only the first button starts a group, so the arrows treat the whole row as one group.
    t.item(kind | WS_TABSTOP | (i == 0 ? WS_GROUP : 0), x, cy - kMargin - kButtonHeight, kButtonWidth,
           kButtonHeight, b.id, "Button", b.label);
    x += kButtonWidth + kButtonGap;
  }
  return t.bytes();
}

// ---- the icon ----------------------------------------------------------------------

// The icon of the box's kind drawn on the face colour, the size of its picture.
HBITMAP drawIcon(UINT style, int width, int height) {
  const UINT kind = style & MB_ICONMASK;
  COLORREF colour = rgb(0, 0, 192);
  const char* letter = "i";
  if (kind == MB_ICONHAND) colour = rgb(200, 0, 0), letter = "X";
  if (kind == MB_ICONQUESTION) letter = "?";
  if (kind == MB_ICONEXCLAMATION) colour = rgb(200, 160, 0), letter = "!";
  HDC screen = getDC(nullptr);
  HBITMAP bitmap = createCompatibleBitmap(screen, width, height);
  releaseDC(nullptr, screen);
  if (!bitmap) return nullptr;
  HDC dc = createCompatibleDC(nullptr);
  HGDIOBJ oldBitmap = selectObject(dc, static_cast<HGDIOBJ>(bitmap));
  RECT all{0, 0, width, height};
  fillRect(dc, &all, getSysColorBrush(COLOR_BTNFACE));
  HBRUSH brush = createSolidBrush(colour);
  HGDIOBJ oldBrush = selectObject(dc, static_cast<HGDIOBJ>(brush));
  HGDIOBJ oldPen = selectObject(dc, getStockObject(NULL_PEN));
  const int x = (width - kIconSize) / 2, y = (height - kIconSize) / 2;
  ellipse(dc, x, y, x + kIconSize, y + kIconSize);
  selectObject(dc, oldPen);
  selectObject(dc, oldBrush);
  deleteObject(brush);
  // Made for the first icon and kept for later ones, which is why it is deselected below but not
  // deleted.
  static HFONT letterFont = createFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HGDIOBJ oldFont = selectObject(dc, static_cast<HGDIOBJ>(letterFont));
  setBkMode(dc, TRANSPARENT);
  setTextColor(dc, rgb(255, 255, 255));
  setTextAlign(dc, TA_CENTER | TA_TOP);
  textOut(dc, x + kIconSize / 2, y + 5, letter, 1);
  selectObject(dc, oldFont);
  selectObject(dc, oldBitmap);
  deleteDC(dc);
  return bitmap;
}

// ---- the dialog ----------------------------------------------------------------------

INT_PTR boxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  auto it = shown().find(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      if (it == shown().end()) return 1;
      // A reference, not a copy: the icon handle must reach the map entry, where close finds it to
      // delete.
      ShownBox& box = it->second;
      if (HWND picture = getDlgItem(dialog, kIconId)) {
        RECT r;
        getClientRect(picture, &r);
        box.icon = drawIcon(box.style, r.right, r.bottom);
        sendMessage(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(box.icon));
      }
      sendMessage(dialog, DM_SETDEFID, static_cast<WPARAM>(box.defaultId), 0);
      setFocus(getDlgItem(dialog, box.defaultId));
      // Zero tells the dialog code that the focus is already set, so that it does not move it to
      // the first tab stop.
      return 0;
    }
    case WM_COMMAND: {
      if (it == shown().end() || hiWord(wParam) != BN_CLICKED) return 0;
      int id = loWord(wParam);
      // An id without a button counts only as a cancel: in an OK box IDCANCEL becomes IDOK, in a
      // Yes/No box it becomes 0 and the message is used up with no answer.
      if (!hasButton(it->second, id)) id = id == IDCANCEL ? cancelId(it->second) : 0;
      if (id) answerMessageBox(it->second.serial, id);
      return 1;
    }
    default:
      return 0;
  }
}

void open(const MessageBoxRecord& record) {
  ShownBox box;
  box.serial = record.serial;
  box.style = record.style;
  box.owner = record.owner;
  box.buttons = buttonsFor(record.style);
  // The default-button bits go up in steps of 0x100, hence the shift. A default past the last
  // button falls back to the last: the third default of an OK/Cancel box gives min(2, 1) = 1,
  // Cancel.
  const size_t defaultIndex = std::min<size_t>((record.style & MB_DEFMASK) >> 8, box.buttons.size() - 1);
  box.defaultId = box.buttons[defaultIndex].id;
  const detail::DialogFont font = detail::dialogFont(kFace, kPointSize, FW_NORMAL, false);
  const std::vector<uint8_t> bytes = layOut(record, box, font);
  // The box is known by its window before WM_INITDIALOG asks for it; the
  // handle comes back only afterwards, so it is filed under null meanwhile.
  shown()[nullptr] = box;
  // Removes the null entry on each way out, a failed creation included, so that no entry without a
  // window stays behind.
  struct Unfile {
    ~Unfile() { shown().erase(nullptr); }
  } unfile;
  HWND dialog = createDialogIndirectParam(nullptr, bytes.data(), bytes.size(), record.owner,
                                          [](HWND d, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
                                            // Files the box under its real handle just before
                                            // boxProc looks it up; without this, WM_INITDIALOG
                                            // would find no box and set neither icon nor default
                                            // button.
                                            if (m == WM_INITDIALOG && !shown().count(d) && shown().count(nullptr))
                                              shown()[d] = shown()[nullptr];
                                            return boxProc(d, m, w, l);
                                          },
                                          0);
  if (!dialog) return;
  detail::markAsMessageBox(dialog);
  showWindow(dialog, SW_SHOW);
  setFocus(getDlgItem(dialog, box.defaultId));
}

void close(const MessageBoxRecord& record) {
  HWND dialog = windowOf(record.serial);
  if (!dialog) return;
  const ShownBox box = shown()[dialog];
  // The entry goes before the window does, so messages sent during the destruction find no box and
  // cannot answer it again. The copy above keeps the icon and owner for the steps that follow.
  shown().erase(dialog);
  destroyWindow(dialog);
  if (box.icon) deleteObject(box.icon);
  if (box.owner && isWindow(box.owner)) setActiveWindow(box.owner);
}

}  // namespace

namespace detail {

bool messageBoxKeyStep(uint64_t serial, MSG* msg) {
  HWND dialog = windowOf(serial);
  if (!dialog || !isWindow(dialog)) return false;
  bool inside = false;
  for (HWND w = msg->hwnd; w && !inside; w = getParent(w)) inside = w == dialog;
  if (msg->message == WM_CHAR && inside) {
    const auto letter = static_cast<char>(msg->wParam);
    // Labels start with a capital, so adding 32 gives the small letter: both Y and y press Yes.
    // First letters differ within each button set, so a letter never fits two buttons; a new set
    // has to keep that.
    for (const Button& b : shown()[dialog].buttons)
      if (letter && (letter == b.label[0] || letter == b.label[0] + ('a' - 'A'))) {
        answerMessageBox(serial, b.id);
        // Leaves the loop at once, since the answer may take the box, and this button list with
        // it, out of the map.
        return true;
      }
  }
  return isDialogMessage(dialog, msg) != 0;
}

}  // namespace detail

MessageBoxPresenter drawnMessageBoxPresenter() {
  // A close for a box this thread does not show finds no window and does nothing.
  return [](const MessageBoxRecord& record) {
    if (record.open)
      open(record);
    else
      close(record);
  };
}

}  // namespace plat
