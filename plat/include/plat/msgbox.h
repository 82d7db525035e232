#pragma once
// Message boxes, the modal loop they share with dialogs, and their automation
// for tests.
//
// A message box runs a modal loop on the calling thread (any thread): the
// thread keeps dispatching its other messages, sent messages and timers while
// the box is open. The owner window, when given, is disabled meanwhile.
// A box ends when a script answer arrives, when endActiveMessageBox is called
// on its thread, or when a WM_QUIT reaches its loop (the box then returns 0
// and the WM_QUIT is posted again for the outer pump).
//
// Headless automation: every box shown is recorded (process-wide). Answers come
// from a script, a queue of button ids consumed in order: a box takes the
// next answer when it opens; a box opened while the script is empty stays open
// until an answer is queued (it takes it at once), or until it is ended by
// endActiveMessageBox or answerMessageBox. Without automation the box waits the
// same way (a presenter, when installed, shows it to a person), and a trace
// line tells what it shows.
//
// Exceptions raised by procedures dispatched inside the modal loop leave
// messageBox (the box is closed and forgotten first).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plat/messages.h"
#include "plat/types.h"

namespace plat {

// Shows a box and returns the button id that ended it (IDOK, IDCANCEL, IDYES,
// IDNO...), the result given to endActiveMessageBox, or 0 when a WM_QUIT ended it.
int messageBox(HWND owner, const std::string& text, const std::string& caption, UINT style);

// Ends the innermost open message box of the calling thread with the result;
// false when the thread has none open (or it was already ended).
bool endActiveMessageBox(int result);

// One box as recorded.
struct MessageBoxRecord {
  uint64_t serial = 0;  // 1, 2, ... in the order shown
  std::string caption;
  std::string text;
  UINT style = 0;
  HWND owner = nullptr;
  ThreadId thread = 0;
  bool open = false;
  int result = 0;  // when closed
};

// Ends the open box with that serial with the result (from any thread);
// false when no such box is open.
bool answerMessageBox(uint64_t serial, int result);

// A presenter shows boxes to a person (a display backend installs one): it is
// told of each box that opens without a scripted answer, and again when that
// box closes (record.open false). It is called on the box's thread, with no
// lock held, and must not block; the person's choice comes back through
// answerMessageBox. Returns the previous presenter.
using MessageBoxPresenter = std::function<void(const MessageBoxRecord& record)>;
MessageBoxPresenter setMessageBoxPresenter(MessageBoxPresenter presenter);
// A presenter that shows each box as a dialog of the toolkit on the box's
// thread: its caption, an icon, the text and push buttons, answered with the
// mouse or the keys (the box's modal loop gives them to its dialog step:
// Enter the default button, Tab and the arrows move between buttons, Esc and
// the close button Cancel or a lone OK, a button's first letter). Every
// display backend installs it, the headless one too; the dialog automation
// leaves these dialogs to the message-box automation.
MessageBoxPresenter drawnMessageBoxPresenter();

// Test side.
// Queues a scripted answer (an open box waiting for one takes it at once).
void queueMessageBoxAnswer(int result);
// Drops queued answers and the record.
void resetMessageBoxAutomation();
// Every box shown since the last reset, oldest first (the latest 1024).
std::vector<MessageBoxRecord> recordedMessageBoxes();
// Waits up to timeoutMs until at least `count` boxes have been shown since the
// last reset; returns the record of box number `count` (serial) when one was.
bool waitForMessageBox(size_t count, DWORD timeoutMs, MessageBoxRecord* record);
// Waits until no box is open (or the time-out); true when none is.
bool waitForNoOpenMessageBox(DWORD timeoutMs);

// The modal loop shared by message boxes and dialogs: pumps the calling
// thread's messages (get, translate, dispatch; each message first offered to
// preTranslate when given, which returns true when it consumed it) until
// finished() is true. finished is checked before each wait and after each
// message; wake the loop with wakeThread when it changes from another thread.
// Returns false when a WM_QUIT ended the loop (it is posted again).
bool runModalLoop(const std::function<bool()>& finished, const std::function<bool(MSG&)>& preTranslate = {});

}  // namespace plat
