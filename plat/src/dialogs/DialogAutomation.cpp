// The automation hook of dialogs (plat/dialog_automation.h): the record of
// what was shown, the scripts, and reading and operating controls on the
// dialog's own thread.

#include "plat/dialog_automation.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>

#include "common/ascii_case.h"
#include "controls/ListMessages.h"
#include "dialogs/DialogAutomationHooks.h"
#include "dialogs/DialogNavigation.h"
#include "dialogs/DialogRecord.h"
#include "plat/controls.h"
#include "plat/queue.h"
#include "plat/thread.h"
#include "windows/window_system.h"

namespace plat {
namespace {

// Once the record is full, the oldest dialogs are dropped first.
constexpr size_t kMaxRecorded = 1024;

// One lock guards all the fields. Code that sends messages to windows or runs scripts must not
// hold it: a dialog procedure may end its dialog, which comes back here for the same non-recursive
// mutex.
struct Automation {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<DialogInfo> recorded;
  std::deque<std::pair<ResourceId, DialogScriptStep>> scripts;
  // Marks of waitForDialogIdle: waited for, and served.
  uint64_t nextMark = 1;
  std::set<uint64_t> waitedMarks;
  std::set<uint64_t> servedMarks;
};

// Created on first use and not deleted, so dialog threads still running at exit do not meet a
// destroyed mutex.
Automation& automation() {
  static auto* a = new Automation();
  return *a;
}

// Takes a snapshot of a dialog that may already be losing its window, which is why each question
// to the window is guarded by isWindow.
DialogInfo infoOf(const detail::DialogRecord& record) {
  DialogInfo info;
  info.serial = record.serial;
  info.hwnd = record.hwnd;
  info.owner = record.owner;
  info.thread = record.thread;
  info.templateNumber = record.templateNumber;
  info.templateName = record.templateName;
  info.caption = isWindow(record.hwnd) ? getWindowText(record.hwnd) : std::string();
  info.modal = record.modal;
  // Both tests are needed: endDialog marks the record as ended while the window still exists, and
  // a window can also be destroyed without endDialog.
  info.open = !record.ended.load() && isWindow(record.hwnd);
  info.visible = isWindow(record.hwnd) && isWindowVisible(record.hwnd);
  info.result = record.result.load();
  return info;
}

// Asks for the length first, then fetches the text into a buffer one byte longer for the
// terminator. The final size follows what was copied: length 5 and an answer of -1 give an empty
// string.
std::string itemText(HWND control, UINT lengthMessage, UINT textMessage, int index) {
  const LRESULT length = sendMessage(control, lengthMessage, static_cast<WPARAM>(index), 0);
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const LRESULT copied =
      sendMessage(control, textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(std::clamp<LRESULT>(copied, 0, length)));
  return text;
}

// The buffer starts zeroed, so a control that does not write to it yields an empty string.
std::string listViewText(HWND control, int item, int subItem) {
  char buffer[1024] = {};
  LVITEM lv;
  lv.mask = LVIF_TEXT;
  lv.item = item;
  lv.subItem = subItem;
  lv.text = buffer;
  lv.textMax = static_cast<int>(sizeof buffer);
  sendMessage(control, LVM_GETITEMTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lv));
  return buffer;
}

// Walks up from the focused window, so a combo box counts as focused while the edit field inside
// it has the focus.
bool hasFocusWithin(HWND control) {
  for (HWND at = getFocus(); at; at = getParent(at))
    if (at == control) return true;
  return false;
}

// Reads a control on its own thread.
DialogControlState readHere(HWND control, bool forRecord) {
  DialogControlState state;
  state.hwnd = control;
  state.id = getDlgCtrlID(control);
  state.className = getClassName(control);
  state.style = detail::styleOf(control);
  state.text = getWindowText(control);
  state.visible = isWindowVisible(control);
  state.enabled = isWindowEnabled(control);
  state.focused = hasFocusWithin(control);
  // The class decides which extra fields are filled in; for other classes they keep their
  // defaults.
  const std::string& kind = state.className;
  if (equalsIgnoringCase(kind, kEditClass) && forRecord && (state.style & ES_PASSWORD)) {
    // What the user saw: the mask, never the secret.
    const auto mask = static_cast<char>(sendMessage(control, EM_GETPASSWORDCHAR, 0, 0));
    // One mask character stands for each byte, so the record keeps the length of the text. Reads
    // asked for directly pass forRecord as false and skip this branch.
    state.text = std::string(state.text.size(), mask ? mask : '*');
  } else if (equalsIgnoringCase(kind, kButtonClass)) {
    state.check = static_cast<UINT>(sendMessage(control, BM_GETCHECK, 0, 0));
  } else if (equalsIgnoringCase(kind, kComboBoxClass)) {
    // A negative count, as an error gives, makes the loop run zero times and leaves the items
    // empty.
    const LRESULT count = sendMessage(control, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) state.items.push_back(itemText(control, CB_GETLBTEXTLEN, CB_GETLBTEXT, i));
    state.selection = static_cast<int>(sendMessage(control, CB_GETCURSEL, 0, 0));
  } else if (equalsIgnoringCase(kind, kListBoxClass)) {
    const LRESULT count = sendMessage(control, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) state.items.push_back(itemText(control, LB_GETTEXTLEN, LB_GETTEXT, i));
    state.selection = static_cast<int>(sendMessage(control, LB_GETCURSEL, 0, 0));
  } else if (equalsIgnoringCase(kind, kListViewClass)) {
    const LRESULT count = sendMessage(control, LVM_GETITEMCOUNT, 0, 0);
    // A list without columns still has item text, so at least column 0 is read.
    const LRESULT columns = std::max<LRESULT>(1, sendMessage(control, LVM_GETCOLUMNCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      std::vector<std::string> row;
      for (int c = 0; c < columns; ++c) row.push_back(listViewText(control, i, c));
      state.rows.push_back(std::move(row));
    }
    // Starting from -1 searches from the first item on, so this is the first selected row, or -1
    // when none is selected.
    state.selection = static_cast<int>(sendMessage(control, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  } else if (equalsIgnoringCase(kind, kProgressClass)) {
    // The first parameter selects the end of the range: 1 asks for the low limit, 0 for the high
    // one.
    state.rangeLow = static_cast<int>(sendMessage(control, PBM_GETRANGE, 1, 0));
    state.rangeHigh = static_cast<int>(sendMessage(control, PBM_GETRANGE, 0, 0));
    state.position = static_cast<int>(sendMessage(control, PBM_GETPOS, 0, 0));
  }
  return state;
}

std::vector<DialogControlState> readAllHere(HWND dialog, bool forRecord) {
  std::vector<DialogControlState> out;
  for (HWND child : detail::childrenInOrder(dialog)) out.push_back(readHere(child, forRecord));
  return out;
}

// Runs the read on the dialog's thread with a time-out; the result lives in
// the request, so a late answer writes nothing of the caller's.
template <class Result>
bool readOnOwner(HWND dialog, DWORD timeoutMs, std::function<Result()> read, Result* out) {
  if (!isWindow(dialog)) return false;
  // On the dialog's own thread the read runs directly and the time-out plays no part.
  if (getWindowThreadId(dialog) == currentThreadId()) {
    *out = read();
    return true;
  }
  // The caller and the queued task share ownership of the answer, so it outlives whichever of them
  // finishes first.
  auto answer = std::make_shared<Result>();
  LRESULT ignored = 0;
  const bool answered = detail::sendTaskTimeout(
      dialog,
      [answer, read] {
        *answer = read();
        return LRESULT{1};
      },
      SMTO_NORMAL, timeoutMs, &ignored);
  // The answer is touched only when the task has replied in time; after a time-out the other
  // thread may still be writing it, and the caller's output stays as it was.
  if (answered) *out = std::move(*answer);
  return answered;
}

// An action on the dialog's thread: at once from that thread (its own
// answer), else queued (true once queued).
bool act(HWND dialog, std::function<bool()> step) {
  if (!isWindow(dialog)) return false;
  const ThreadId owner = getWindowThreadId(dialog);
  if (owner == currentThreadId()) return step();
  return detail::postTaskToThread(owner, [dialog, step = std::move(step)] {
    // The dialog may have gone between queueing and running, so it is checked again. The step's
    // own answer is dropped here, since the caller has long returned.
    if (isWindow(dialog)) (void)step();
  });
}

// A control of another class counts as missing, so callers can send messages that only the
// expected class understands.
HWND controlOfKind(HWND dialog, int id, const char* className) {
  HWND control = getDlgItem(dialog, id);
  return control && equalsIgnoringCase(getClassName(control), className) ? control : nullptr;
}

void rememberShown(DialogInfo info) {
  auto& a = automation();
  {
    std::lock_guard guard(a.lock);
    a.recorded.push_back(std::move(info));
    while (a.recorded.size() > kMaxRecorded) a.recorded.pop_front();
  }
  // Waiters are woken after the lock is released, so they do not wake just to block on it.
  a.changed.notify_all();
}

// Finds the dialog by its serial; one already pushed out of the bounded record is not updated.
// Ending keeps the visible flag as it was, while going also clears it.
void updateRecorded(const detail::DialogRecord& record, bool gone) {
  auto& a = automation();
  {
    std::lock_guard guard(a.lock);
    for (auto& info : a.recorded)
      if (info.serial == record.serial) {
        info.result = record.result.load();
        info.open = !gone && !record.ended.load();
        if (gone) info.visible = false;
      }
  }
  a.changed.notify_all();
}

// The oldest script that fits is taken and removed, so it serves one dialog. An unnamed id of 0
// fits every dialog: with scripts queued for 101 and then 0, dialog 102 takes the second and
// leaves the first waiting.
DialogScriptStep takeScriptFor(const DialogInfo& info) {
  auto& a = automation();
  std::lock_guard guard(a.lock);
  for (auto it = a.scripts.begin(); it != a.scripts.end(); ++it) {
    const ResourceId& wanted = it->first;
    if ((!wanted.named() && wanted.id() == 0) || dialogHasTemplate(info, wanted)) {
      DialogScriptStep step = std::move(it->second);
      a.scripts.erase(it);
      return step;
    }
  }
  // An empty step means that no script fits; dialogShown tests for it before calling.
  return {};
}

}  // namespace

namespace detail {

void dialogShown(const DialogRecord& record) {
  DialogInfo info = infoOf(record);
  // The dialog is recorded as visible whatever its window reports at this moment.
  info.visible = true;
  // The serial is copied, and the script looked up, before info is moved into the record.
  const uint64_t serial = info.serial;
  DialogScriptStep step = takeScriptFor(info);
  rememberShown(std::move(info));
  // The controls are read, and the script runs, once the show has returned
  // (activation and focus settled), inside the loop that serves the dialog.
  HWND dialog = record.hwnd;
  // The dialog is already in the record and waiters are awake before this task runs, so an entry
  // can be seen for a while without its controls.
  postTaskToThread(record.thread, [dialog, serial, step = std::move(step)] {
    // If the dialog has gone by now, its controls stay unrecorded and the script taken for it is
    // lost.
    if (!isWindow(dialog)) return;
    // Reading sends messages to the controls, so it is done before the lock is taken.
    std::vector<DialogControlState> controls = readAllHere(dialog, true);
    {
      auto& a = automation();
      std::lock_guard guard(a.lock);
      for (auto& shown : a.recorded)
        if (shown.serial == serial) shown.shownControls = std::move(controls);
    }
    // The script runs outside the lock because it will often end the dialog, and dialogEnded takes
    // that lock.
    if (step) step(dialog);
  });
}

void automationMarkServed(WPARAM mark) {
  auto& a = automation();
  {
    std::lock_guard guard(a.lock);
    // A mark whose waiter gave up is dropped, so nothing piles up.
    if (a.waitedMarks.count(mark)) a.servedMarks.insert(mark);
  }
  a.changed.notify_all();
}

void dialogEnded(const DialogRecord& record) { updateRecorded(record, false); }
void dialogGone(const DialogRecord& record) { updateRecorded(record, true); }

}  // namespace detail

// A dialog made from a named template carries number 0, so the name must be empty before numbers
// are compared; otherwise an id of 0 would match it.
bool dialogHasTemplate(const DialogInfo& info, const ResourceId& templateId) {
  if (templateId.named()) return equalsIgnoringCase(info.templateName, templateId.name());
  return info.templateName.empty() && info.templateNumber == templateId.id();
}

std::vector<DialogInfo> listOpenDialogs() {
  std::vector<DialogInfo> out;
  for (const auto& record : detail::openDialogs()) {
    // Message boxes are kept in the same list of open dialogs but are not reported here.
    if (record->isMessageBox) continue;
    DialogInfo info = infoOf(*record);
    if (info.open) out.push_back(std::move(info));
  }
  return out;
}

bool waitForDialog(const ResourceId& templateId, DWORD timeoutMs, DialogInfo* found) {
  auto& a = automation();
  // The deadline is fixed once, so being woken for other dialogs does not prolong the wait. With a
  // time-out of 0 the open dialogs are still checked once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock guard(a.lock);
  for (;;) {
    // The lock is released while windows are queried. A show that falls in this gap can notify
    // before the wait begins; the 20 ms bound below then finds it on the next round.
    guard.unlock();
    const std::vector<DialogInfo> open = listOpenDialogs();
    guard.lock();
    // The search runs from the back, so among several matches the last one listed is returned.
    for (auto it = open.rbegin(); it != open.rend(); ++it)
      if (it->visible && dialogHasTemplate(*it, templateId)) {
        if (found) *found = *it;
        return true;
      }
    // Woken by every show and end; the bound also covers a dialog shown by
    // its caller after creation without the automation seeing it.
    if (a.changed.wait_until(guard, std::min(deadline, std::chrono::steady_clock::now() +
                                                           std::chrono::milliseconds(20))) == std::cv_status::timeout &&
        std::chrono::steady_clock::now() >= deadline)
      return false;
  }
}

// Waits for the window itself to go, not for endDialog: a modeless dialog that was ended but only
// hidden still counts as open. A window that is already gone gives true at once.
bool waitForDialogClosed(HWND dialog, DWORD timeoutMs) {
  auto& a = automation();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock guard(a.lock);
  while (isWindow(dialog)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // The short bound matters because a wake-up may come while the window still exists, with no
    // further one after it is gone.
    a.changed.wait_until(guard, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(20)));
  }
  return true;
}

bool waitForDialogIdle(HWND dialog, DWORD timeoutMs) {
  // Waiting on the dialog's own thread would block the very loop that has to serve the mark.
  if (!isDialog(dialog) || getWindowThreadId(dialog) == currentThreadId()) return false;
  auto& a = automation();
  std::unique_lock guard(a.lock);
  const uint64_t mark = a.nextMark++;
  // The mark is registered before it is posted, because automationMarkServed ignores marks nobody
  // waits for. Each call has its own number, so waiters on several threads do not take each
  // other's answers.
  a.waitedMarks.insert(mark);
  guard.unlock();
  const bool posted = postMessage(dialog, detail::kAutomationMark, static_cast<WPARAM>(mark), 0);
  guard.lock();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool served = false;
  // Other events use the same condition variable, so each wake-up checks for this mark again. The
  // loop also stops when the dialog is destroyed, since the mark would then stay unserved.
  while (posted && !(served = a.servedMarks.count(mark) != 0) && isWindow(dialog))
    if (a.changed.wait_until(guard, deadline) == std::cv_status::timeout) break;
  // The mark may have been served just as the time ran out, so the set is looked at once more
  // under the lock.
  served = served || a.servedMarks.count(mark) != 0;
  // Both sets are cleared of the mark whatever the outcome; a late answer then finds no waiter and
  // leaves nothing behind.
  a.waitedMarks.erase(mark);
  a.servedMarks.erase(mark);
  return served;
}

bool readDialogControls(HWND dialog, std::vector<DialogControlState>* controls, DWORD timeoutMs) {
  if (!controls || !isDialog(dialog)) return false;
  return readOnOwner<std::vector<DialogControlState>>(
      dialog, timeoutMs, [dialog] { return readAllHere(dialog, false); }, controls);
}

std::optional<DialogControlState> readDialogControl(HWND dialog, int id, DWORD timeoutMs) {
  HWND control = getDlgItem(dialog, id);
  if (!control) return std::nullopt;
  std::optional<DialogControlState> out;
  // Two failures end in the same empty result: no answer in time, and a control that was gone when
  // the read ran.
  if (!readOnOwner<std::optional<DialogControlState>>(
          dialog, timeoutMs,
          [control]() -> std::optional<DialogControlState> {
            if (!isWindow(control)) return std::nullopt;
            return readHere(control, false);
          },
          &out))
    return std::nullopt;
  return out;
}

bool typeIntoControl(HWND dialog, int id, const std::string& text) {
  HWND control = getDlgItem(dialog, id);
  if (!control) return false;
  const std::string kind = getClassName(control);
  // An editable combo box takes the typing in its field.
  if (equalsIgnoringCase(kind, kComboBoxClass)) {
    // The edit field is a child of the combo box with a fixed id. A combo box without one takes no
    // typing, and the call fails.
    HWND field = getDlgItem(control, kComboEditId);
    if (!field) return false;
    control = field;
  } else if (!equalsIgnoringCase(kind, kEditClass)) {
    return false;
  }
  return act(dialog, [control, text] {
    if (!isWindow(control) || !isWindowEnabled(control)) return false;
    detail::focusControl(control);
    for (char c : text) {
      // A character can set off a notification that closes the dialog, so the control is checked
      // before each one.
      if (!isWindow(control)) return false;
      // The cast to BYTE keeps characters above 0x7F from being sign-extended: 0xE9 is sent as
      // 233, not as a huge value.
      sendMessage(control, WM_CHAR, static_cast<BYTE>(c), 1);
    }
    return true;
  });
}

bool pressDialogButton(HWND dialog, int id) {
  HWND button = controlOfKind(dialog, id, kButtonClass);
  if (!button) return false;
  return act(dialog, [button] {
    // The checks run at the moment of the press, so a button that is hidden or disabled by then is
    // not clicked. From another thread the caller does not learn of this.
    if (!isWindow(button) || !isWindowEnabled(button) || !isWindowVisible(button)) return false;
    sendMessage(button, BM_CLICK, 0, 0);
    return true;
  });
}

bool pickComboItem(HWND dialog, int id, int index) {
  HWND combo = controlOfKind(dialog, id, kComboBoxClass);
  if (!combo || index < 0) return false;
  return act(dialog, [combo, index] {
    // The index is checked against the count on the dialog's thread when the step runs, since the
    // list may change after queueing.
    if (!isWindow(combo) || index >= sendMessage(combo, CB_GETCOUNT, 0, 0)) return false;
    // As the user does: open the list, click the row (which closes it).
    sendMessage(combo, CB_SHOWDROPDOWN, 1, 0);
    // Opening the list notifies the dialog, which may destroy the combo box before the row is
    // picked.
    if (isWindow(combo)) sendMessage(combo, detail::kComboPicked, static_cast<WPARAM>(index), 1);
    return true;
  });
}

bool pickListItem(HWND dialog, int id, int index) {
  HWND control = getDlgItem(dialog, id);
  if (!control || index < 0) return false;
  const std::string kind = getClassName(control);
  if (equalsIgnoringCase(kind, kListViewClass)) {
    return act(dialog, [control, index] {
      if (!isWindow(control) || index >= sendMessage(control, LVM_GETITEMCOUNT, 0, 0)) return false;
      setFocus(control);
      LVITEM state;
      // The mask limits the change to these two bits, so the item's other state bits stay as they
      // are.
      state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      state.state = LVIS_SELECTED | LVIS_FOCUSED;
      sendMessage(control, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&state));
      return true;
    });
  }
  if (!equalsIgnoringCase(kind, kListBoxClass)) return false;
  return act(dialog, [control, index] {
    if (!isWindow(control) || index >= sendMessage(control, LB_GETCOUNT, 0, 0)) return false;
    setFocus(control);
    sendMessage(control, detail::kListPickRow, static_cast<WPARAM>(index), 0);
    return true;
  });
}

bool runOnDialogThread(HWND dialog, std::function<void()> step) {
  // The wrapper supplies the answer that act expects: true means the step ran, or was queued from
  // another thread. An empty step gives false and nothing is queued.
  return step && act(dialog, [step = std::move(step)] {
    step();
    return true;
  });
}

// A script waits for the next fitting dialog to be shown; dialogs that are already open do not
// pick it up.
void queueDialogScript(const ResourceId& templateId, DialogScriptStep step) {
  if (!step) return;
  auto& a = automation();
  std::lock_guard guard(a.lock);
  a.scripts.emplace_back(templateId, std::move(step));
}

void queueDialogAnswer(const ResourceId& templateId, int buttonId) {
  // The script runs on the dialog's thread, so the press happens at once. If the button is
  // missing, hidden or disabled, nothing is pressed and the dialog stays open.
  queueDialogScript(templateId, [buttonId](HWND dialog) { pressDialogButton(dialog, buttonId); });
}

std::vector<DialogInfo> recordedDialogs() {
  auto& a = automation();
  std::lock_guard guard(a.lock);
  // Returns copies made under the lock, so later shows and ends do not change what the caller
  // holds.
  return {a.recorded.begin(), a.recorded.end()};
}

void resetDialogAutomation() {
  auto& a = automation();
  std::lock_guard guard(a.lock);
  // The marks and their counter are left alone, so a waitForDialogIdle under way on another thread
  // still gets its answer.
  a.recorded.clear();
  a.scripts.clear();
}

}  // namespace plat
