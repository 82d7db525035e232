// The dialog window's procedure: the dialog procedure first, then the
// dialog manager's default handling.

#include "controls/ClassicDraw.h"
#include "controls/ControlBase.h"
#include "controls/ControlClasses.h"
#include "dialogs/DialogAutomationHooks.h"
#include "dialogs/DialogNavigation.h"
#include "dialogs/DialogRecord.h"
#include "plat/dialog.h"
#include "plat/queue.h"
#include "windows/non_client.h"

namespace plat {
namespace {

bool answersWithProcResult(UINT message) {
  return message == WM_INITDIALOG || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
}

// The control that has the focus, if it lies inside the dialog.
HWND focusInside(HWND dialog) {
  HWND focus = getFocus();
  for (HWND at = focus; at; at = getParent(at))
    if (getParent(at) == dialog) return focus;
  return nullptr;
}

void restoreFocus(HWND dialog, detail::DialogRecord& record) {
  HWND target = record.savedFocus;
  if (!target || !isWindow(target) || !detail::canTakeFocus(target)) target = getNextDlgTabItem(dialog, nullptr, 0);
  if (target) detail::focusControl(target);
}

LRESULT defaultHandling(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto record = detail::findDialog(dialog);
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client;
      getClientRect(dialog, &client);
      detail::fillSysColor(reinterpret_cast<HDC>(wParam), client, COLOR_BTNFACE);
      // The fill covers the controls' frames too (a dialog does not clip its
      // children), and only their client areas are painted again: their
      // borders and sunken edges are drawn anew here.
      for (HWND child : detail::childrenInOrder(dialog))
        if (isWindowVisible(child)) detail::paintFrame(child);
      return 1;
    }
    case WM_CLOSE: {
      HWND cancel = getDlgItem(dialog, IDCANCEL);
      if (cancel && !isWindowEnabled(cancel)) return 0;
      // Posted, as a click would come: the close button's handling has returned by then.
      (void)postMessage(dialog, WM_COMMAND, makeLong(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_ACTIVATE:
      if (!record) break;
      if (loWord(wParam) == WA_INACTIVE) {
        if (HWND focus = focusInside(dialog)) record->savedFocus = focus;
      } else {
        restoreFocus(dialog, *record);
      }
      return 0;
    case WM_SETFOCUS:
      if (record) restoreFocus(dialog, *record);
      return 0;
    case WM_LBUTTONDOWN:
      detail::activateForClick(dialog);
      return 0;
    case WM_SETFONT:
      if (record) record->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return record ? reinterpret_cast<LRESULT>(record->font) : 0;
    case DM_GETDEFID: {
      if (!record) return 0;
      int id = record->defaultIdSet ? record->defaultId : 0;
      if (!record->defaultIdSet) {
        for (HWND child : detail::childrenInOrder(dialog))
          if (sendMessage(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) {
            id = getDlgCtrlID(child);
            break;
          }
      }
      return id ? static_cast<LRESULT>(makeLong(static_cast<WORD>(id), DC_HASDEFID)) : 0;
    }
    case DM_SETDEFID:
      if (!record) return 0;
      record->defaultId = static_cast<int>(wParam);
      record->defaultIdSet = true;
      detail::showDefaultButton(dialog, getFocus());
      return 1;
    case WM_NEXTDLGCTL: {
      HWND target = lParam ? reinterpret_cast<HWND>(wParam)
                           : getNextDlgTabItem(dialog, focusInside(dialog), wParam != 0);
      if (target) detail::focusControl(target);
      return 0;
    }
    default:
      break;
  }
  return defWindowProc(dialog, message, wParam, lParam);
}

}  // namespace

LRESULT defDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The record stays alive while the procedure runs, even if it ends or
  // destroys the dialog.
  auto record = detail::findDialog(dialog);
  auto proc = reinterpret_cast<DLGPROC>(getWindowLongPtr(dialog, DWLP_DLGPROC));
  if (message == detail::kAutomationMark) {
    detail::automationMarkServed(wParam);
    return 0;
  }
  if (message == WM_SHOWWINDOW && wParam && record && !record->shownOnce) {
    // The automation records a dialog once, when it first shows; a procedure
    // that handles WM_SHOWWINDOW itself does not hide it from the record.
    record->shownOnce = true;
    detail::dialogShown(*record);
  }
  if (message == WM_NCDESTROY) {
    // Whatever the procedure answers, the dialog is gone: the record leaves
    // the table and a modal loop waiting for a message is woken to see it.
    if (proc) proc(dialog, message, wParam, lParam);
    if (record) {
      detail::dialogGone(*record);
      if (record->modal) wakeThread(record->thread);
    }
    detail::removeDialog(dialog);
    return defWindowProc(dialog, message, wParam, lParam);
  }
  if (proc) {
    const INT_PTR handled = proc(dialog, message, wParam, lParam);
    if (handled) {
      if (answersWithProcResult(message)) return handled;
      return isWindow(dialog) ? getWindowLongPtr(dialog, DWLP_MSGRESULT) : 0;
    }
    if (!isWindow(dialog)) return 0;
  }
  return defaultHandling(dialog, message, wParam, lParam);
}

bool isDialog(HWND hwnd) { return detail::findDialog(hwnd) != nullptr; }

namespace detail {
WNDPROC dialogWindowProc() { return defDlgProc; }
}  // namespace detail

}  // namespace plat
