#pragma once
// ZEVdlg: the base of every shell dialog. A dialog of the shell's resources
// (ShellDialogBox.h) run modally, or modeless with a pump of its own so that
// it works on any thread: Create, then PumpMessages (with a short sleep)
// while it returns true. OK and Cancel end it; an optional picture opens
// the home page (with the hand cursor over it) and an optional button the
// help page.
//
// Threads: a dialog runs on the thread that made it (DoModal or Create);
// PumpMessages and End belong to that thread too.

#include "plat/cursor.h"
#include "plat/dialog.h"
#include "plat/types.h"
#include "plat/window.h"

namespace shell {

class ZEVdlg {
 public:
  // The shell's hand cursor (cursor 131 of its resources).
  static constexpr int kHandCursor = 131;

  // linkControl / helpControl 0: none.
  ZEVdlg(int dialogId, int linkControl, int helpControl, plat::HWND owner);
  // Ends a modeless run that is still open.
  virtual ~ZEVdlg();
  ZEVdlg(const ZEVdlg&) = delete;
  ZEVdlg& operator=(const ZEVdlg&) = delete;

  // Runs the dialog modally and returns its result (-1: it could not be made).
  virtual plat::INT_PTR DoModal();
  // Every message of the dialog, handed to the handlers below; 0: not handled.
  virtual plat::INT_PTR Dispatch(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
  // Makes it modeless; true when a window exists.
  virtual bool Create();
  // Ends a modeless run: destroys the window and keeps result.
  virtual void End(plat::INT_PTR result);
  // Handles every waiting message of the thread (the dialog's keys through
  // its is-dialog-message step); false when there is no window or it is gone.
  virtual bool PumpMessages();
  virtual plat::INT_PTR OnCommand(plat::WPARAM wParam, plat::LPARAM lParam);
  virtual plat::INT_PTR OnDestroy();
  virtual plat::INT_PTR OnInitDialog(plat::WPARAM wParam, plat::LPARAM lParam);
  virtual plat::INT_PTR OnLinkMouseMove();
  virtual plat::INT_PTR OnNotify(plat::WPARAM wParam, plat::LPARAM lParam);

  int DialogId() const { return dialogId_; }
  // The modeless run's window; null otherwise.
  plat::HWND Window() const { return window_; }
  // The dialog's window while it is open, modal or modeless.
  plat::HWND Handle() const { return handle_; }
  plat::HWND Owner() const { return owner_; }
  // What End was given.
  plat::INT_PTR Result() const { return result_; }

 protected:
  // A control's window procedure replaced by proc; the previous one is
  // returned, for the new one to pass messages on with callWindowProc.
  static plat::WNDPROC Subclass(plat::HWND control, plat::WNDPROC proc);

 private:
  static plat::INT_PTR DialogProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
  static plat::LRESULT LinkProc(plat::HWND control, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

  const int dialogId_;
  const int linkControl_;
  const int helpControl_;
  plat::HWND owner_;
  plat::HWND window_ = nullptr;
  plat::HWND handle_ = nullptr;
  plat::HWND linkWindow_ = nullptr;
  plat::WNDPROC linkPrevProc_ = nullptr;
  plat::HCURSOR handCursor_ = nullptr;
  plat::INT_PTR result_ = 0;
};

}  // namespace shell
