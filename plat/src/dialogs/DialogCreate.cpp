// Making dialogs from templates, the modal loop, and ending them.

#include <algorithm>

#include "common/ascii_case.h"
#include "controls/ControlBase.h"
#include "dialogs/DialogAutomationHooks.h"
#include "dialogs/DialogFont.h"
#include "dialogs/DialogNavigation.h"
#include "dialogs/DialogRecord.h"
#include "dialogs/DialogTemplate.h"
#include "plat/cursor.h"
#include "plat/dialog.h"
#include "plat/metrics.h"
#include "plat/msgbox.h"
#include "plat/queue.h"
#include "plat/thread.h"
#include "plat/trace.h"

namespace plat {
namespace {

using detail::DialogItemTemplate;
using detail::DialogRecord;
using detail::DialogTemplate;

// Identifies the template for the record and the trace. A named template has number 0; one given
// as bytes in memory has neither a number nor a name.
struct TemplateKey {
  UINT number = 0;
  std::string name;
};

// Classes whose plain border the 3-D look draws as a sunken edge.
bool takesSunkenEdge(const std::string& className) {
  return equalsIgnoringCase(className, kEditClass) || equalsIgnoringCase(className, kListBoxClass) ||
         equalsIgnoringCase(className, kListViewClass);
}

RECT placeDialog(const DialogTemplate& t, SIZE base, HWND owner, DWORD style, DWORD exStyle) {
  // The template gives the size of the client area, so the frame is grown around it before the
  // window is placed.
  RECT frame{0, 0, detail::unitsToPixelsX(t.cx, base), detail::unitsToPixelsY(t.cy, base)};
  adjustWindowRectEx(&frame, style, 0, exStyle);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  const int x = detail::unitsToPixelsX(t.x, base), y = detail::unitsToPixelsY(t.y, base);
  // A child's position is relative to its parent, so neither the owner's place on the screen nor
  // centring applies.
  if (style & WS_CHILD) return RECT{x, y, x + width, y + height};
  RECT around{};
  const bool hasOwner = owner && getWindowRect(owner, &around);
  if ((t.style & DS_CENTER) || !hasOwner) {
    if (!hasOwner) systemParametersInfo(SPI_GETWORKAREA, 0, &around, 0);
    // Without an owner, position (0, 0) is taken as not set and the dialog is centred. In a work
    // area of 1920 x 1040, a 400 x 300 frame lands at (760, 370).
    if ((t.style & DS_CENTER) || (t.x == 0 && t.y == 0)) {
      // The lower bound of 0 keeps the top left corner on the screen when the dialog is larger
      // than the area around it.
      const LONG left = std::max<LONG>(0, (around.left + around.right - width) / 2);
      const LONG top = std::max<LONG>(0, (around.top + around.bottom - height) / 2);
      return RECT{left, top, left + width, top + height};
    }
  }
  // The template position is an offset from the corner of the owner or the work area: (30, 20)
  // over an owner at (200, 100) gives (230, 120).
  return RECT{around.left + x, around.top + y, around.left + x + width, around.top + y + height};
}

bool makeControl(HWND dialog, HINSTANCE module, const DialogItemTemplate& item, SIZE base, HFONT font) {
  DWORD style = item.style | WS_CHILD;
  DWORD exStyle = item.exStyle;
  if ((style & WS_BORDER) && takesSunkenEdge(item.className)) {
    style &= ~WS_BORDER;
    exStyle |= WS_EX_CLIENTEDGE;
  }
  const int x = detail::unitsToPixelsX(item.x, base), y = detail::unitsToPixelsY(item.y, base);
  const int cx = detail::unitsToPixelsX(item.cx, base), cy = detail::unitsToPixelsY(item.cy, base);
  // A title of another kind names a resource, so it must not appear as the control's text.
  const std::string title = item.titleKind == DialogItemTemplate::TitleKind::text ? item.title : std::string();
  HWND control = createWindow(exStyle, item.className, title, style, x, y, cx, cy, dialog,
                              reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)), module, nullptr);
  // Failure is only reported here; the caller decides by DS_NOFAILCREATE whether the dialog goes
  // on without this control.
  if (!control) {
    debugTracef("plat: dialog control of class \"%s\" (id %d) cannot be made", item.className.c_str(), item.id);
    return false;
  }
  sendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  if (item.titleKind != DialogItemTemplate::TitleKind::text && isWindow(control)) {
    // loadIcon returns a shared handle, so nobody has to destroy it with the control. When no icon
    // is found, the control stays without a picture and still counts as made.
    const ResourceId id = item.titleKind == DialogItemTemplate::TitleKind::number ? ResourceId(UINT{item.titleNumber})
                                                                                  : ResourceId(std::string_view(item.title));
    // A picture's icon, or an icon button's (BS_ICON) face.
    if (HICON icon = loadIcon(module, id)) {
      if (equalsIgnoringCase(item.className, kButtonClass))
        sendMessage(control, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
      else
        sendMessage(control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    }
  }
  return true;
}

// Builds the window, its record and its controls, then lets the procedure initialise them.
// Messages sent on the way can run code that destroys the dialog, so isWindow is asked after such
// steps and null is returned if it has gone.
HWND createFromTemplate(HINSTANCE module, const void* bytes, size_t size, HWND owner, DLGPROC proc, LPARAM param,
                        const TemplateKey& key, bool modal, std::shared_ptr<DialogRecord>* made) {
  detail::registerBuiltinClasses();
  const std::optional<DialogTemplate> parsed = detail::parseDialogTemplate(bytes, size);
  if (!parsed) {
    debugTracef("plat: dialog template %u%s is damaged", key.number, key.name.c_str());
    return nullptr;
  }
  const DialogTemplate& t = *parsed;
  const detail::DialogFont font = (t.style & (DS_SETFONT | DS_FIXEDSYS))
                                      ? detail::dialogFont(t.face, t.pointSize, t.weight, t.italic)
                                      : detail::dialogFont({}, 0, 0, false);
  // The dialog stays hidden while its controls are made and WM_INITDIALOG runs, so the user does
  // not see it half built.
  DWORD style = t.style & ~WS_VISIBLE;
  DWORD exStyle = t.exStyle;
  if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  if (style & (DS_SYSMODAL)) exStyle |= WS_EX_TOPMOST;
  const bool child = (style & WS_CHILD) != 0;
  if (child && !owner) return nullptr;
  const RECT place = placeDialog(t, font.baseUnits, owner, style, exStyle);
  const std::string className = t.className.empty() ? kDialogClass : t.className;
  // Only a child dialog gets the owner as its parent window; for the others the link is kept in
  // the record.
  HWND dialog = createWindow(exStyle, className, t.caption, style, place.left, place.top, place.right - place.left,
                             place.bottom - place.top, child ? owner : nullptr, nullptr, module, nullptr);
  if (!dialog) return nullptr;
  auto record = std::make_shared<DialogRecord>();
  record->hwnd = dialog;
  record->owner = owner;
  record->module = module;
  record->thread = currentThreadId();
  record->serial = detail::nextShownSerial();
  record->templateNumber = key.number;
  record->templateName = key.name;
  record->modal = modal;
  record->font = font.font;
  record->baseUnits = font.baseUnits;
  // The record must be in place before the procedure can run: endDialog and mapDialogRect look it
  // up and return 0 without it.
  detail::addDialog(record);
  if (made) *made = record;
  // The procedure is set after createWindow, so it does not see the messages sent while the window
  // itself is being made.
  setWindowLongPtr(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  for (const DialogItemTemplate& item : t.items) {
    if (!makeControl(dialog, module, item, font.baseUnits, font.font) && !(t.style & DS_NOFAILCREATE)) {
      destroyWindow(dialog);
      return nullptr;
    }
    if (!isWindow(dialog)) return nullptr;
  }
  if (t.style & DS_SETFONT) sendMessage(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font.font), 0);
  HWND first = getNextDlgTabItem(dialog, nullptr, 0);
  // A non-zero answer asks for the focus to go to the first tab stop; with 0 the procedure has
  // taken care of the focus itself.
  const LRESULT focusWanted = sendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!isWindow(dialog)) return nullptr;
  // WM_INITDIALOG may have destroyed the control that was first, so it is checked again.
  if (focusWanted && first && isWindow(first)) detail::focusControl(first);
  // Only a control of its own: a dialog made hidden whose procedure left the
  // focus elsewhere would give it back to that window when activated, not to
  // its first tab stop.
  if (HWND focus = getFocus(); detail::directChild(dialog, focus)) record->savedFocus = focus;
  detail::showDefaultButton(dialog, getFocus());
  // A modal dialog is left hidden here; runModal shows it after it has disabled the owner.
  if ((t.style & WS_VISIBLE) && !modal) showWindow(dialog, SW_SHOWNORMAL);
  return isWindow(dialog) ? dialog : nullptr;
}

// Names are kept in upper case, as the resource calls keep them.
TemplateKey keyOf(const ResourceId& id) {
  std::string name = id.name();
  for (char& c : name) c = upperAscii(c);
  return TemplateKey{id.named() ? 0 : id.id(), name};
}

// The window a modal dialog over hwnd disables: hwnd's top-level window (a
// dialog over a dialog disables the dialog, not the first one's owner).
HWND topLevelOf(HWND hwnd) {
  while (hwnd && (detail::styleOf(hwnd) & WS_CHILD) && getParent(hwnd)) hwnd = getParent(hwnd);
  return hwnd;
}

// Creates the dialog, disables the window beneath it and serves messages until endDialog is
// called, the window goes or the loop is told to quit. The record is held by a shared pointer, so
// the result can be read after the window has gone.
INT_PTR runModal(HINSTANCE module, const void* bytes, size_t size, HWND owner, DLGPROC proc, LPARAM param,
                 const TemplateKey& key) {
  // The owner's top-level window is what the user must not reach meanwhile.
  HWND disabled = topLevelOf(owner);
  // If an outer modal dialog has already disabled this window, it must stay disabled afterwards,
  // so the earlier state is remembered.
  const bool wasEnabled = disabled && isWindowEnabled(disabled);
  std::shared_ptr<DialogRecord> record;
  HWND dialog = createFromTemplate(module, bytes, size, owner, proc, param, key, true, &record);
  if (!dialog) return -1;
  // Disabling comes after creation, so a template that fails leaves the owner as it was.
  if (wasEnabled) enableWindow(disabled, 0);
  auto restoreOwner = [&] {
    if (wasEnabled && isWindow(disabled)) enableWindow(disabled, 1);
  };
  bool quit = false;
  try {
    // The procedure may have called endDialog during WM_INITDIALOG; the dialog is then not shown,
    // and the loop's end condition already holds.
    if (!record->ended) showWindow(dialog, SW_SHOWNORMAL);
    quit = !runModalLoop([&] { return record->ended.load() || !isWindow(dialog); },
                         [&](MSG& msg) { return isWindow(dialog) && isDialogMessage(dialog, &msg); });
  } catch (...) {
    // An exception out of a message handler must not leave the owner disabled, so the same
    // clean-up is done before it goes on to the caller.
    restoreOwner();
    if (isWindow(dialog)) destroyWindow(dialog);
    throw;
  }
  // The owner comes back before the dialog goes, so activation returns to it.
  restoreOwner();
  // Read before the window is destroyed, so code that runs during the destruction cannot change
  // how this call ends.
  const bool endedProperly = record->ended.load();
  if (isWindow(dialog)) {
    showWindow(dialog, SW_HIDE);
    destroyWindow(dialog);
  }
  // If activation went nowhere when the dialog closed, the owner's window is made active
  // explicitly.
  if (disabled && isWindow(disabled) && !getActiveWindow()) setActiveWindow(disabled);
  // A quit without endDialog gives 0, while a dialog destroyed without endDialog gives -1, the
  // same as a failed creation.
  if (quit && !endedProperly) return 0;
  return endedProperly ? record->result.load() : -1;
}

}  // namespace

HWND createDialogParam(HINSTANCE module, const ResourceId& templateId, HWND owner, DLGPROC proc, LPARAM param) {
  const ResourceView view = findResource(module, RT_DIALOG, templateId);
  if (!view) return nullptr;
  return createFromTemplate(module, view.data, view.size, owner, proc, param, keyOf(templateId), false, nullptr);
}

HWND createDialog(HINSTANCE module, const ResourceId& templateId, HWND owner, DLGPROC proc) {
  return createDialogParam(module, templateId, owner, proc, 0);
}

HWND createDialogIndirectParam(HINSTANCE module, const void* templateBytes, size_t size, HWND owner, DLGPROC proc,
                               LPARAM param) {
  return createFromTemplate(module, templateBytes, size, owner, proc, param, TemplateKey{}, false, nullptr);
}

INT_PTR dialogBoxParam(HINSTANCE module, const ResourceId& templateId, HWND owner, DLGPROC proc, LPARAM param) {
  const ResourceView view = findResource(module, RT_DIALOG, templateId);
  if (!view) return -1;
  return runModal(module, view.data, view.size, owner, proc, param, keyOf(templateId));
}

INT_PTR dialogBox(HINSTANCE module, const ResourceId& templateId, HWND owner, DLGPROC proc) {
  return dialogBoxParam(module, templateId, owner, proc, 0);
}

INT_PTR dialogBoxIndirectParam(HINSTANCE module, const void* templateBytes, size_t size, HWND owner, DLGPROC proc,
                               LPARAM param) {
  return runModal(module, templateBytes, size, owner, proc, param, TemplateKey{});
}

BOOL endDialog(HWND dialog, INT_PTR result) {
  auto record = detail::findDialog(dialog);
  if (!record) return 0;
  // The result is stored before the ended flag, so a loop that sees the flag also finds the
  // result.
  record->result = result;
  record->ended = true;
  detail::dialogEnded(*record);
  if (record->modal) {
    // The modal loop may be asleep waiting for messages; waking it makes it test its end
    // condition. The window is destroyed by runModal, not here.
    wakeThread(record->thread);
  } else {
    // A modeless dialog is only hidden; its window lives on until the program destroys it.
    showWindow(dialog, SW_HIDE);
  }
  return 1;
}

// Converts the rectangle in place from dialog units, using the base units of this dialog's own
// font, so the same rectangle can give different pixels in another dialog.
BOOL mapDialogRect(HWND dialog, RECT* rect) {
  auto record = detail::findDialog(dialog);
  if (!record || !rect) return 0;
  rect->left = detail::unitsToPixelsX(rect->left, record->baseUnits);
  rect->right = detail::unitsToPixelsX(rect->right, record->baseUnits);
  rect->top = detail::unitsToPixelsY(rect->top, record->baseUnits);
  rect->bottom = detail::unitsToPixelsY(rect->bottom, record->baseUnits);
  return 1;
}

}  // namespace plat
