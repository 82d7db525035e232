#pragma once
// Helpers of the dialog tests: a thread of its own for a dialog, its pump,
// and the templates of data/dialogs.rc by id.

#include <functional>
#include <future>
#include <thread>

#include "plat/dialog.h"
#include "plat/dialog_automation.h"
#include "plat/msgbox.h"
#include "plat/queue.h"
#include "plat/thread.h"

namespace dialog_test {

// Templates of data/dialogs.rc.
constexpr plat::UINT kProgressDialog = 100;
constexpr plat::UINT kFormDialog = 200;
constexpr plat::UINT kNestedDialog = 300;
inline const char* const kConfirmDialog = "Confirm";

// Runs body on a thread with a message queue of its own; joins on destruction.
class UiThread {
 public:
  explicit UiThread(std::function<void()> body) {
    std::promise<plat::ThreadId> started;
    auto id = started.get_future();
    thread_ = std::thread([body = std::move(body), &started] {
      plat::ensureMessageQueue();
      started.set_value(plat::currentThreadId());
      body();
    });
    id_ = id.get();
  }
  ~UiThread() { join(); }
  UiThread(const UiThread&) = delete;
  UiThread& operator=(const UiThread&) = delete;
  plat::ThreadId id() const { return id_; }
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  // Ends a pumpUntilQuit loop on the thread.
  void quit() { (void)plat::postThreadMessage(id_, plat::WM_QUIT, 0, 0); }

 private:
  std::thread thread_;
  plat::ThreadId id_ = 0;
};

// The pump of a thread that owns a modeless dialog: each message offered to
// the dialog's is-dialog-message step first.
inline void pumpUntilQuit(plat::HWND dialog) {
  plat::MSG msg;
  while (plat::getMessage(&msg, nullptr, 0, 0) > 0) {
    if (plat::isWindow(dialog) && plat::isDialogMessage(dialog, &msg)) continue;
    plat::translateMessage(&msg);
    plat::dispatchMessage(&msg);
  }
}

// Handles what this thread has queued, paints included.
inline void pumpPending() {
  plat::MSG msg;
  while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
    plat::translateMessage(&msg);
    plat::dispatchMessage(&msg);
  }
}

// A dialog procedure that lets the dialog manager do everything.
inline plat::INT_PTR quietProc(plat::HWND, plat::UINT message, plat::WPARAM, plat::LPARAM) {
  return message == plat::WM_INITDIALOG ? 1 : 0;
}

// Resets both halves of the automation around each test.
class AutomationReset {
 public:
  AutomationReset() { reset(); }
  ~AutomationReset() { reset(); }

 private:
  static void reset() {
    plat::resetDialogAutomation();
    plat::resetMessageBoxAutomation();
  }
};

}  // namespace dialog_test
