// The is-dialog-message step: the dialog's keys (Tab, the arrows in a group,
// Enter, Esc, the mnemonics) handled by the dialog manager, everything else
// for the dialog's windows dispatched.

#include <cctype>

#include "controls/ControlBase.h"
#include "dialogs/DialogMnemonics.h"
#include "dialogs/DialogNavigation.h"
#include "dialogs/DialogRecord.h"
#include "plat/dialog.h"
#include "plat/input.h"
#include "plat/keys.h"
#include "plat/queue.h"

namespace plat {
namespace {

bool within(HWND dialog, HWND hwnd) {
  for (HWND at = hwnd; at; at = getParent(at))
    if (at == dialog) return true;
  return false;
}

// WM_COMMAND for a button id as a click on it would give; nothing when the
// button is there but disabled.
void pressButton(HWND dialog, int id) {
  HWND button = getDlgItem(dialog, id);
  if (button && (!isWindowEnabled(button) || !isWindowVisible(button))) return;
  sendMessage(dialog, WM_COMMAND, makeLong(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

bool handleKeyDown(HWND dialog, MSG* msg, LRESULT code) {
  const bool shift = (msg->inputState & MK_SHIFT) || (getKeyState(VK_SHIFT) & 0x8000);
  HWND focus = getFocus();
  switch (msg->wParam) {
    case VK_TAB:
      if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return false;
      if (HWND next = getNextDlgTabItem(dialog, within(dialog, focus) ? focus : nullptr, shift ? 1 : 0))
        detail::focusControl(next);
      return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) return false;
      if (!within(dialog, focus)) return true;
      const bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
      HWND next = getNextDlgGroupItem(dialog, focus, back ? 1 : 0);
      if (next && next != detail::directChild(dialog, focus)) {
        detail::focusControl(next);
        // Reaching an auto radio button by the arrows checks it.
        const LRESULT nextCode = sendMessage(next, WM_GETDLGCODE, 0, 0);
        if ((nextCode & DLGC_RADIOBUTTON) &&
            (detail::styleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
          sendMessage(next, BM_CLICK, 0, 0);
      }
      return true;
    }
    case VK_RETURN:
      if (code & DLGC_WANTALLKEYS) return false;
      pressButton(dialog, detail::defaultCommandId(dialog));
      return true;
    case VK_ESCAPE:
      if (code & DLGC_WANTALLKEYS) return false;
      pressButton(dialog, IDCANCEL);
      return true;
    default:
      return false;
  }
}

bool isLetterOrDigit(WPARAM value) { return value <= 0xFF && std::isalnum(static_cast<unsigned char>(value)); }

// A letter key held with Alt (its virtual key is the letter, whatever the
// layout types), or a letter typed alone where the focus takes no characters.
bool handleMnemonic(HWND dialog, MSG* msg, LRESULT code) {
  if (!isLetterOrDigit(msg->wParam)) return false;
  if (msg->message == WM_CHAR && (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS))) return false;
  HWND control = detail::controlOfMnemonic(dialog, static_cast<char>(msg->wParam));
  return control && detail::goToMnemonic(dialog, control);
}

}  // namespace

BOOL isDialogMessage(HWND dialog, MSG* msg) {
  if (!msg || !dialog || !isWindow(dialog) || !within(dialog, msg->hwnd)) return 0;
  // The record is held while the keys run: a press may end or destroy the dialog.
  auto record = detail::findDialog(dialog);
  // Alt with a letter was handled at its key: the letter it also types is not typed again.
  if (msg->message == WM_SYSCHAR && isLetterOrDigit(msg->wParam)) return 1;
  if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR || msg->message == WM_SYSKEYDOWN) {
    const LRESULT code = sendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    if (msg->message == WM_KEYDOWN && handleKeyDown(dialog, msg, code)) return 1;
    if ((msg->message == WM_CHAR || msg->message == WM_SYSKEYDOWN) && handleMnemonic(dialog, msg, code)) return 1;
    // The characters of the keys handled above come only from translation,
    // which the step skipped; any other character goes to the focus.
    if (msg->message == WM_CHAR && (msg->wParam == '\t' || msg->wParam == 27) && !(code & DLGC_WANTALLKEYS) &&
        !(code & DLGC_WANTTAB))
      return 1;
  }
  translateMessage(msg);
  dispatchMessage(msg);
  return 1;
}

}  // namespace plat
