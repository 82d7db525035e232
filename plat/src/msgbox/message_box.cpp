// Message boxes: a record, a modal loop, and the automation that answers them.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "msgbox/message_box_window.h"
#include "plat/msgbox.h"
#include "plat/queue.h"
#include "plat/thread.h"
#include "plat/trace.h"
#include "plat/window.h"

namespace plat {
namespace {

// Not a hard limit: one old record is dropped per new box, and none while the oldest is still
// open, so the list can grow past this.
constexpr size_t kMaxRecords = 1024;

// Shared by the thread that runs the box and those that answer it. The state's lock guards ended
// and result, and shared ownership keeps the box alive after it leaves the open list.
struct OpenBox {
  uint64_t serial = 0;
  ThreadId thread = 0;
  bool ended = false;
  int result = 0;
};

// The lock guards every member. Records outlast their boxes, open holds only unanswered boxes, and
// answers holds results for boxes still to come. The condition variable is signalled when a box is
// recorded or closed.
struct MessageBoxState {
  std::mutex lock;
  std::condition_variable changed;
  uint64_t nextSerial = 1;
  uint64_t firstSerialSinceReset = 1;
  std::vector<MessageBoxRecord> records;
  std::deque<int> answers;
  std::deque<std::shared_ptr<OpenBox>> open;  // oldest first
  // Boxes are drawn on whichever display there is, the headless one too.
  MessageBoxPresenter presenter = drawnMessageBoxPresenter();
};

MessageBoxState& state() {
  // Never deleted, so threads still running at exit do not find the mutex destroyed.
  static MessageBoxState* boxes = new MessageBoxState();
  return *boxes;
}

// The calling thread's open boxes, innermost last.
thread_local std::vector<std::shared_ptr<OpenBox>> threadBoxes;

// Lock held: closes a box and its record.
void closeLocked(MessageBoxState& boxes, const std::shared_ptr<OpenBox>& box, int result) {
  // The first result wins; closing a box again changes nothing.
  if (box->ended) return;
  box->ended = true;
  box->result = result;
  std::erase(boxes.open, box);
  // After a reset the record may be gone, and then only the box itself is updated.
  for (auto& record : boxes.records) {
    if (record.serial == box->serial) {
      record.open = false;
      record.result = result;
    }
  }
  boxes.changed.notify_all();
}

}  // namespace

// Records the box, then runs a modal loop until some thread closes it or the loop reports a quit.
// The presenter, if there is one, is called once to show the box and once more to take it down,
// both times without the lock.
int messageBox(HWND owner, const std::string& text, const std::string& caption, UINT style) {
  auto& boxes = state();
  auto box = std::make_shared<OpenBox>();
  box->thread = currentThreadId();
  MessageBoxPresenter presenter;
  MessageBoxRecord shown;
  // Needed before the box is published, since another thread may answer it and wake this one as
  // soon as the lock is released.
  ensureMessageQueue();
  // The owner is disabled before the box is recorded, so whoever sees the
  // box open also sees its owner disabled.
  const bool ownerWasEnabled = owner && isWindow(owner) && isWindowEnabled(owner);
  // Only an owner that was enabled is disabled, and only that one is enabled again later. A second
  // box on the same owner therefore leaves it disabled for the first.
  if (ownerWasEnabled) enableWindow(owner, 0);
  {
    std::lock_guard guard(boxes.lock);
    box->serial = boxes.nextSerial++;
    MessageBoxRecord record;
    record.serial = box->serial;
    record.caption = caption;
    record.text = text;
    record.style = style;
    record.owner = owner;
    record.thread = box->thread;
    record.open = true;
    // The record is for automation; a long session keeps only the latest boxes.
    if (boxes.records.size() >= kMaxRecords && !boxes.records.front().open) boxes.records.erase(boxes.records.begin());
    boxes.records.push_back(record);
    boxes.open.push_back(box);
    if (!boxes.answers.empty()) {
      const int answer = boxes.answers.front();
      boxes.answers.pop_front();
      // A queued answer closes the box before the lock is released. The presenter stays empty, so
      // nothing is drawn, and the loop's end condition already holds.
      closeLocked(boxes, box, answer);
    } else {
      // Copied so it can be called without the lock, which is not recursive: a presenter that
      // answered the box from inside would deadlock. The copy also means the box is taken down by
      // the presenter that showed it, even if another is set meanwhile.
      presenter = boxes.presenter;
      shown = record;
    }
    boxes.changed.notify_all();
  }
  debugTracef("plat: message box \"%s\": %s", caption.c_str(), text.c_str());
  if (presenter) presenter(shown);

  threadBoxes.push_back(box);
  auto cleanUp = [&] {
    std::erase(threadBoxes, box);
    if (ownerWasEnabled && isWindow(owner)) enableWindow(owner, 1);
  };
  bool quit = false;
  try {
    // The box's keys go to its drawn window first, as a dialog's do.
    quit = !runModalLoop(
        [&] {
          // Other threads set ended, so each check takes the lock.
          std::lock_guard guard(boxes.lock);
          return box->ended;
        },
        [&](MSG& msg) { return presenter && detail::messageBoxKeyStep(box->serial, &msg); });
  } catch (...) {
    {
      // Closes the box with 0 before the exception goes on, or waitForNoOpenMessageBox would keep
      // waiting for it.
      std::lock_guard guard(boxes.lock);
      closeLocked(boxes, box, 0);
    }
    cleanUp();
    if (presenter) {
      shown.open = false;
      presenter(shown);
    }
    throw;
  }
  int result = 0;
  {
    std::lock_guard guard(boxes.lock);
    // If an answer arrived before the quit, this call does nothing and that answer is returned.
    if (quit) closeLocked(boxes, box, 0);
    result = box->result;
  }
  cleanUp();
  if (presenter) {
    shown.open = false;
    shown.result = result;
    presenter(shown);
  }
  return result;
}

bool endActiveMessageBox(int result) {
  auto& boxes = state();
  std::lock_guard guard(boxes.lock);
  // Searches only the calling thread's boxes, from the innermost out. Ended ones are skipped,
  // because a box stays in this list until its own loop has returned.
  for (auto it = threadBoxes.rbegin(); it != threadBoxes.rend(); ++it) {
    if (!(*it)->ended) {
      closeLocked(boxes, *it, result);
      // The box is marked ended before the wake, so the loop finds its condition true when it
      // checks again.
      wakeThread((*it)->thread);
      return true;
    }
  }
  return false;
}

bool answerMessageBox(uint64_t serial, int result) {
  auto& boxes = state();
  std::lock_guard guard(boxes.lock);
  for (auto& box : boxes.open) {
    if (box->serial == serial) {
      // closeLocked erases the box from the list being walked, so it needs its own pointer and not
      // a reference to the element.
      const auto keep = box;
      closeLocked(boxes, keep, result);
      wakeThread(keep->thread);
      return true;
    }
  }
  return false;
}

MessageBoxPresenter setMessageBoxPresenter(MessageBoxPresenter presenter) {
  auto& boxes = state();
  std::lock_guard guard(boxes.lock);
  MessageBoxPresenter previous = std::move(boxes.presenter);
  // Affects later boxes only; those already shown hold their own copy.
  boxes.presenter = std::move(presenter);
  return previous;
}

void queueMessageBoxAnswer(int result) {
  auto& boxes = state();
  std::lock_guard guard(boxes.lock);
  // With boxes open, the answer goes to the oldest one, on whichever thread it runs. Otherwise it
  // waits for the next box, so answers may be queued ahead.
  if (!boxes.open.empty()) {
    auto box = boxes.open.front();
    closeLocked(boxes, box, result);
    wakeThread(box->thread);
    return;
  }
  boxes.answers.push_back(result);
}

void resetMessageBoxAutomation() {
  auto& boxes = state();
  std::lock_guard guard(boxes.lock);
  // Open boxes stay open and can still be answered, though their records are gone. Serials go on
  // counting, so an old one never matches a new box.
  boxes.answers.clear();
  boxes.records.clear();
  boxes.firstSerialSinceReset = boxes.nextSerial;
}

std::vector<MessageBoxRecord> recordedMessageBoxes() {
  auto& boxes = state();
  std::lock_guard guard(boxes.lock);
  return boxes.records;
}

bool waitForMessageBox(size_t count, DWORD timeoutMs, MessageBoxRecord* record) {
  auto& boxes = state();
  std::unique_lock lock(boxes.lock);
  // Counts closed boxes too, so a box that was answered at once still satisfies the wait.
  const auto enough = [&] { return boxes.records.size() >= count; };
  if (timeoutMs == 0xFFFFFFFFu)
    boxes.changed.wait(lock, enough);
  else if (!boxes.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), enough))
    return false;
  // Zero is met at once and has no record to copy; a count of 2 copies records[1].
  if (count == 0) return true;
  if (record) *record = boxes.records[count - 1];
  return true;
}

bool waitForNoOpenMessageBox(DWORD timeoutMs) {
  auto& boxes = state();
  std::unique_lock lock(boxes.lock);
  const auto none = [&] { return boxes.open.empty(); };
  if (timeoutMs == 0xFFFFFFFFu) {
    boxes.changed.wait(lock, none);
    return true;
  }
  // Returns the condition's final state, so false means that a box was still open when the time
  // ran out.
  return boxes.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), none);
}

}  // namespace plat
