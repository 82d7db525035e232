/*
 * Backs dialog logic with an in-memory map of controls and plays queued steps on it. ControlsOf
 * builds the map for a template, and Run wraps it in a view, lets the dialog initialise it, then
 * takes steps from the queue until the view is ended, the script runs out or a stop is requested.
 * Steps change the view as a user would and reach the dialog through OnCommand, which may call
 * End. The queue and the recorded runs share one lock, so a test can add steps or read runs while
 * a dialog runs on another thread.
 */
#include "ScriptedDialogs.h"

#include <chrono>

#include "login/LoginControlIds.h"
#include "login/ZEVprofileDlg.h"

namespace shell_login_test {

using namespace shell::login_ids;

std::string FakeDialogView::ItemText(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? std::string() : it->second.text;
}

// The limit is not applied here; only Type cuts text to it.
void FakeDialogView::SetItemText(int id, std::string_view text) {
  if (auto it = controls_.find(id); it != controls_.end()) it->second.text = std::string(text);
}

void FakeDialogView::LimitItemText(int id, size_t limit) {
  if (auto it = controls_.find(id); it != controls_.end()) it->second.limit = limit;
}

bool FakeDialogView::IsItemChecked(int id) const {
  auto it = controls_.find(id);
  return it != controls_.end() && it->second.checked;
}

void FakeDialogView::SetItemChecked(int id, bool checked) {
  if (auto it = controls_.find(id); it != controls_.end()) it->second.checked = checked;
}

void FakeDialogView::AddListItem(int id, std::string_view text) {
  if (auto it = controls_.find(id); it != controls_.end()) it->second.items.emplace_back(text);
}

// -1 stands both for no selection and for an id the template lacks.
int FakeDialogView::ListSelection(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? -1 : it->second.selection;
}

void FakeDialogView::SetListSelection(int id, int index) {
  auto it = controls_.find(id);
  if (it == controls_.end()) return;
  Control& c = it->second;
  // An index out of range clears the selection but leaves the edit text: with items "mia" and
  // "ann", index 1 shows "ann", and index 2 then gives -1 with "ann" still shown.
  c.selection = index >= 0 && index < static_cast<int>(c.items.size()) ? index : -1;
  // A combo box with an edit field shows the chosen item in its edit.
  if (c.selection >= 0 && id == kMemberName) c.text = c.items[static_cast<size_t>(c.selection)];
}

std::string FakeDialogView::ListItemText(int id, int index) const {
  auto it = controls_.find(id);
  if (it == controls_.end() || index < 0 || index >= static_cast<int>(it->second.items.size())) return {};
  return it->second.items[static_cast<size_t>(index)];
}

void FakeDialogView::End(int result) {
  // The first result stands; later calls change nothing.
  if (ended_) return;
  ended_ = true;
  result_ = result;
}

// Sends no notification, so a test that wants the dialog to react must follow with Click and the
// matching code.
void FakeDialogView::Type(int id, const std::string& text) {
  auto it = controls_.find(id);
  if (it == controls_.end()) return;
  it->second.text = it->second.limit && text.size() > it->second.limit ? text.substr(0, it->second.limit) : text;
}

void FakeDialogView::Select(DialogLogic& dialog, int id, int index) {
  // The selection must change first, because the dialog reads it while handling the notification.
  SetListSelection(id, index);
  dialog.OnCommand(*this, id, shell::kNotifySelectionChange);
}

std::map<int, FakeDialogView::Control> ControlsOf(int templateId) {
  using C = FakeDialogView::Control;
  // These three exist whatever the template; an unknown template id yields only them.
  std::map<int, C> controls = {{1, C{}}, {2, C{}}, {kHelpControl, C{}}};
  auto label = [](const char* text) {
    C c;
    c.text = text;
    return c;
  };
  switch (templateId) {
    case kLoginTemplate:
      controls.insert({{kMemberName, C{}}, {kMemberLabel, label("&Member name:")}, {kPassword, C{}},
                       {kPasswordLabel, label("&Password:")}, {kRememberPassword, C{}}, {kNewAccountButton, C{}},
                       {kLinkControl, C{}}});
      break;
    case kAccountTemplate:
      controls.insert({{kMemberName, C{}}, {kMemberLabel, label("&Member name:")}, {kPassword, C{}},
                       {kPasswordLabel, label("&Password:")}, {kVerifyPassword, C{}},
                       {kVerifyLabel, label("&Verify password:")}, {kLinkControl, C{}}});
      break;
    case kPolicyTemplate:
      controls.insert({{kAgreementText, C{}}, {kLinkControl, C{}}});
      break;
    case kPasswordTemplate:
      controls.insert({{kMemberName, C{}}, {kMemberLabel, label("Member name:")}, {kCurrentPassword, C{}},
                       {kCurrentPasswordLabel, label("&Current password:")}, {kPassword, C{}},
                       {kPasswordLabel, label("&New password:")}, {kVerifyPassword, C{}},
                       {kVerifyLabel, label("&Verify password:")}});
      break;
    case shell::ZEVprofileDlg::kTemplate:
      for (int id : {1008, 1009, 1010, 1012, 1013, 1014, 1015, 1018, 1019, 1070, 1072, 1073, kLinkControl})
        controls.insert({id, C{}});
      for (int id = 1083; id <= 1091; ++id) controls.insert({id, label("*")});
      break;
    default:
      break;
  }
  return controls;
}

void ScriptedDialogHost::Then(DialogStep step) {
  {
    std::lock_guard guard(lock_);
    steps_.push_back(std::move(step));
  }
  // Wakes a modeless run waiting on an empty queue; the lock is already released, so the waiter
  // can take it at once.
  added_.notify_all();
}

// Returns a copy, so the caller can inspect it while further runs are added.
std::vector<DialogRun> ScriptedDialogHost::Runs() const {
  std::lock_guard guard(lock_);
  return runs_;
}

size_t ScriptedDialogHost::StepsLeft() const {
  std::lock_guard guard(lock_);
  return steps_.size();
}

int ScriptedDialogHost::RunModeless(DialogLogic& dialog, plat::HWND, bool foreground,
                                    const std::function<bool()>& keepRunning) {
  return Run(dialog, false, foreground, keepRunning);
}

int ScriptedDialogHost::RunModal(DialogLogic& dialog, plat::HWND) { return Run(dialog, true, false, {}); }

int ScriptedDialogHost::Run(DialogLogic& dialog, bool modal, bool foreground,
                            const std::function<bool()>& keepRunning) {
  FakeDialogView view(ControlsOf(dialog.TemplateId()));
  dialog.OnInitDialog(view);
  DialogRun run;
  run.templateId = dialog.TemplateId();
  run.modal = modal;
  run.foreground = foreground;
  // Copied before any step, so later changes to the view do not reach it.
  run.initial = view;
  int result = modal ? 2 : shell::DialogHost::kStopped;
  for (;;) {
    // Checked before the stop request and the empty queue, so a dialog ended by the last step
    // keeps its own result.
    if (view.Ended()) {
      result = view.Result();
      break;
    }
    // Modal runs pass an empty function, which skips this test.
    if (keepRunning && !keepRunning()) break;
    DialogStep step;
    {
      std::unique_lock guard(lock_);
      if (steps_.empty()) {
        if (modal) break;
        // As a modeless dialog pumps: it stays open, and looks at the stop
        // request every 20 ms.
        added_.wait_for(guard, std::chrono::milliseconds(20));
        // Back to the top, so the stop request is looked at again whether the wait timed out or
        // was notified.
        continue;
      }
      step = std::move(steps_.front());
      steps_.pop_front();
    }
    // Runs without the lock: a step may open another dialog on this host or add steps, and the
    // mutex is not recursive.
    step(view, dialog);
  }
  run.final = view;
  run.result = result;
  std::lock_guard guard(lock_);
  // Runs are recorded as they end, so a dialog opened from within a step comes before the one that
  // opened it.
  runs_.push_back(std::move(run));
  return result;
}

DialogStep TypeAndPress(std::map<int, std::string> texts, int button) {
  return [texts = std::move(texts), button](FakeDialogView& view, DialogLogic& dialog) {
    // Fields are filled in ascending id order, all before the button press.
    for (const auto& [id, text] : texts) view.Type(id, text);
    view.Click(dialog, button);
  };
}

DialogStep Press(int button) {
  return [button](FakeDialogView& view, DialogLogic& dialog) { view.Click(dialog, button); };
}

}  // namespace shell_login_test
