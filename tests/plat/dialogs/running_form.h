#pragma once
// The form dialog (template 200), modal on a thread of its own, for one case
// of a test: its log cleared first, and set up from the test's thread as a
// program would before the person reaches it. A dialog still open at the
// end is ended with Cancel.

#include <atomic>

#include "dialog_test_support.h"
#include "form_dialog.h"
#include "plat/window.h"

namespace dialog_test {

class RunningForm {
 public:
  RunningForm() : thread_([this] { result_ = plat::dialogBoxParam(nullptr, kFormDialog, nullptr, formProc, 0); }) {
    ready_ = plat::waitForDialog(kFormDialog, 10000, &dialog_) && plat::waitForDialogIdle(dialog_.hwnd, 10000);
  }
  ~RunningForm() {
    if (plat::isWindow(dialog_.hwnd)) plat::endDialog(dialog_.hwnd, plat::IDCANCEL);
    // Wakes the dialog's loop to see its end; a dialog already gone needs no waking.
    (void)plat::postMessage(dialog_.hwnd, plat::WM_NULL, 0, 0);
    thread_.join();
  }
  bool ready() const { return ready_; }
  plat::HWND hwnd() const { return dialog_.hwnd; }
  plat::HWND item(int id) const { return plat::getDlgItem(dialog_.hwnd, id); }
  plat::INT_PTR result() const { return result_; }
  void join() { thread_.join(); }

 private:
  AutomationReset reset_;
  bool logCleared_ = (formLog().clear(), true);
  std::atomic<plat::INT_PTR> result_{0};
  plat::DialogInfo dialog_;
  bool ready_ = false;
  UiThread thread_;
};

}  // namespace dialog_test
