#pragma once
// Dialogs: windows made from a dialog template, run modal or modeless, with
// their controls (controls.h), the dialog procedure protocol and the item
// calls.
//
// Templates come from a module's resources (type DIALOG, by number or name,
// compiled by tools/rc from DIALOG / DIALOGEX statements) or from a
// data-only resource file opened with loadResourceFile (resource.h), whose
// handle every call here takes like a module's. The binary form is in
// tools/rc/README.md; plat checks every length and count of it and refuses a
// damaged template (creation fails, nothing is read out of bounds).
//
// Dialog units: a template's sizes are in dialog units of its font. The base
// units are the font's average character width (the extent of "A".."Z" and
// "a".."z" divided by 52, rounded) and its cell height (tmHeight); a unit is a
// quarter of the base width and an eighth of the base height:
//   pixels x = mulDiv(units x, base width, 4)   pixels y = mulDiv(units y, base height, 8)
// The font is the template's face and point size at 96 pixels per inch
// (height -mulDiv(points, 96, 72)) as the face table maps it (font.h); a
// template without a font uses the system font, base units 8 x 16
// (getDialogBaseUnits). Base units of the fonts the system's templates use:
//   "MS Sans Serif" 8 pt (Liberation Sans, 11 px): 6 x 12
//   "MS Shell Dlg" 8 pt  (Liberation Sans, 11 px): 6 x 12
//   "Arial" 8 pt         (Liberation Sans, 11 px): 6 x 12
// so a template of 188 x 90 units has a client area of 282 x 135 pixels.
// A template's x and y place the dialog: in its owner's client coordinates
// for a child dialog (WS_CHILD), else relative to the owner's window corner
// (the screen's when it has none); DS_CENTER centres it on the owner (else
// on the work area). The template's size is the client area's; the window
// grows around it by its frame (adjustWindowRectEx).
//
// Dialog procedure protocol: the dialog window (class "#32770") gives every
// message first to the dialog procedure. A procedure returns TRUE when it
// handled the message (the answer to the sender is then the DWLP_MSGRESULT
// slot, except for WM_INITDIALOG and the WM_CTLCOLOR* messages, whose answer is
// the procedure's own result) or FALSE to let the dialog manager do the
// default. WM_INITDIALOG comes once, after every control exists and before
// the dialog is shown: wParam the control that will get the focus (the first
// tab stop), lParam the creation parameter; TRUE gives that control the
// focus, FALSE leaves the focus where the procedure put it. WM_COMMAND comes
// from the controls (low word of wParam the id, high word the notification,
// lParam the control) and from the keys (Enter: the default button, or IDOK;
// Esc and the close button: IDCANCEL, with lParam the button when there is
// one). The default handling: WM_CLOSE presses IDCANCEL, WM_ERASEBKGND fills
// with the button face colour, the focus is kept on the control that had it
// while the dialog is inactive.
//
// Modal dialogs (dialogBoxParam) run their own loop on the calling thread:
// the owner (and the top-level window around it) is disabled meanwhile, the
// thread's other windows, sent messages and timers go on being served, and a
// modal loop re-entered from inside the dialog procedure (a message box, a
// nested dialog) keeps the outer dialog alive and its owner disabled. The
// loop ends when endDialog was called (or the dialog was destroyed, which
// gives -1 unless endDialog came first, or a WM_QUIT arrived, which gives 0 and is
// posted again), hides and destroys the dialog, enables the owner and
// returns the result.
//
// Modeless dialogs (createDialogParam) are made over an owner and returned;
// the thread's own pump passes each message to isDialogMessage first, which
// handles the dialog's keys: Tab / Shift-Tab go to the next / previous tab
// stop, the arrow keys move within a group (radio buttons get checked as the
// focus reaches them), Enter presses the default push button (or IDOK), Esc
// presses IDCANCEL (neither while that button is disabled or hidden), Space
// presses the focused button, and a mnemonic (Alt with the letter after "&" in
// a control's text, or the letter alone while the focus takes no characters)
// presses that push button, focuses and clicks that check box or radio
// button, or focuses the control after that label. Tab enters a radio group at
// its checked button, which takes the group's tab stop. endDialog on a modeless
// dialog only hides it and keeps the result; destroy it with destroyWindow.
// A modeless dialog gets its keys only through the isDialogMessage step of
// the thread that owns it.
//
// Threads: a dialog and its controls belong to the thread that made them; the
// item calls may come from any thread (they send to the owner, which must be
// pumping). The *Timeout forms give up after the time-out: the text is copied
// into the request, so a request the owner serves late reads no freed memory,
// and a request not yet started is withdrawn.
//
// Drawing: the classic look on every display (3-D edges and buttons, the
// template's font, a dotted focus rectangle, disabled text in grey with a
// light shadow), drawn by plat into the window's pixels, so the headless
// display holds exactly what the SDL2 window shows.

#include <cstdint>
#include <string>
#include <string_view>

#include "plat/controls.h"
#include "plat/resource.h"
#include "plat/types.h"
#include "plat/window.h"

namespace plat {

using INT_PTR = intptr_t;
using DLGPROC = INT_PTR (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The class of dialog windows.
inline constexpr const char* kDialogClass = "#32770";

// Dialog styles (template STYLE).
constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_LOCALEDIT = 0x0020;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_NOIDLEMSG = 0x0100;
constexpr DWORD DS_SETFOREGROUND = 0x0200;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_NOFAILCREATE = 0x0010;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;
constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;

// Dialog window slots for get/setWindowLongPtr.
constexpr int DWLP_MSGRESULT = 0;  // the answer to a message the procedure handled
constexpr int DWLP_DLGPROC = 4;    // the dialog procedure
constexpr int DWLP_USER = 8;       // free for the dialog's code
constexpr int DLGWINDOWEXTRA = 16;

// Dialog messages.
constexpr UINT DM_GETDEFID = WM_USER + 0;  // returns DC_HASDEFID in the high word, the id in the low word
constexpr UINT DM_SETDEFID = WM_USER + 1;  // wParam the id of the new default push button
constexpr UINT DM_REPOSITION = WM_USER + 2;
constexpr WORD DC_HASDEFID = 0x534B;
constexpr UINT WM_NEXTDLGCTL = 0x0028;  // lParam false: wParam 0 next / 1 previous tab stop; true: wParam the control
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;

// Creation. A template by number or name from the module (null: the program)
// or a resource file's handle; owner may be null. Creation sends WM_SETFONT
// to each control and WM_INITDIALOG to the procedure (which may be null: the
// dialog then does only the default handling). A template with WS_VISIBLE is
// shown after WM_INITDIALOG. Null when the template is missing or damaged, a
// control's class is unknown, or the procedure destroyed the dialog inside
// WM_INITDIALOG.
[[nodiscard]] HWND createDialogParam(HINSTANCE module, const ResourceId& templateId, HWND owner, DLGPROC proc,
                                     LPARAM param);
[[nodiscard]] HWND createDialog(HINSTANCE module, const ResourceId& templateId, HWND owner, DLGPROC proc);
// The same from template bytes (tools/rc's binary form) held by the caller
// for the length of the call.
[[nodiscard]] HWND createDialogIndirectParam(HINSTANCE module, const void* templateBytes, size_t size, HWND owner,
                                             DLGPROC proc, LPARAM param);

// Runs the dialog modally (see above) and returns what endDialog gave; -1
// when it could not be made or was destroyed without endDialog, 0 when a
// WM_QUIT ended the loop.
INT_PTR dialogBoxParam(HINSTANCE module, const ResourceId& templateId, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR dialogBox(HINSTANCE module, const ResourceId& templateId, HWND owner, DLGPROC proc);
INT_PTR dialogBoxIndirectParam(HINSTANCE module, const void* templateBytes, size_t size, HWND owner, DLGPROC proc,
                               LPARAM param);

// Ends a dialog with the result: a modal one leaves its loop (it is destroyed
// there, after the procedure returned); a modeless one is hidden. May be
// called from inside the procedure and from any thread. False for a window
// that is not a dialog.
BOOL endDialog(HWND dialog, INT_PTR result);

// The is-dialog-message step: true when msg was for the dialog or one of its
// controls and was handled (translated and dispatched as needed), so the
// caller's pump must not dispatch it again. Keyboard messages are handled as
// above; other messages for the dialog's windows are dispatched.
BOOL isDialogMessage(HWND dialog, MSG* msg);

// The dialog manager's handling, for a dialog window's own code and for
// window procedures of private dialog classes.
LRESULT defDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// True when the window is a dialog made by this toolkit.
bool isDialog(HWND hwnd);

// Dialog units of the dialog's template font to pixels (rect in, rect out).
BOOL mapDialogRect(HWND dialog, RECT* rect);

// Item calls (dialog, control id). All send to the control, so subclasses see them.
BOOL setDlgItemText(HWND dialog, int id, const std::string& text);
// Copies at most size-1 bytes and a terminator; returns the bytes copied.
UINT getDlgItemText(HWND dialog, int id, char* buffer, int size);
std::string getDlgItemText(HWND dialog, int id);
BOOL setDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// The text read as a decimal number; *ok false (and 0) when it is not one.
UINT getDlgItemInt(HWND dialog, int id, BOOL* ok, BOOL isSigned);
BOOL checkDlgButton(HWND dialog, int id, UINT check);
UINT isDlgButtonChecked(HWND dialog, int id);
// Checks last... the button checkId of the radio buttons first..last and unchecks the others.
BOOL checkRadioButton(HWND dialog, int firstId, int lastId, int checkId);
LRESULT sendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
int getDlgCtrlID(HWND control);
// The next (or previous) control with WS_TABSTOP that is visible and enabled,
// wrapping; from a null control the first (or last).
HWND getNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// The next (or previous) visible, enabled control of control's group (a group
// starts at a WS_GROUP control), wrapping within the group.
HWND getNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// Item text from any thread with a time-out (500 and 2000 ms are the usual):
// false when the control is missing, its owner did not answer within
// timeoutMs, or (with SMTO_ABORTIFHUNG) looks hung.
[[nodiscard]] BOOL setDlgItemTextTimeout(HWND dialog, int id, std::string_view text, UINT flags, DWORD timeoutMs);
[[nodiscard]] BOOL getDlgItemTextTimeout(HWND dialog, int id, std::string* text, UINT flags, DWORD timeoutMs);
// The same for any window.
[[nodiscard]] BOOL setWindowTextTimeout(HWND hwnd, std::string_view text, UINT flags, DWORD timeoutMs);
[[nodiscard]] BOOL getWindowTextTimeout(HWND hwnd, std::string* text, UINT flags, DWORD timeoutMs);

}  // namespace plat
