/*
 * Runs a dialog's logic against controls kept in a map, with the automation in the member's place.
 * RunModeless and RunModal both end in Run, which builds the view for the template, lets the logic
 * fill it in OnInitDialog and then feeds it answers until the logic calls End on the view or a
 * stop comes. The logic and the answers meet only in the view's controls. The Back to Game and
 * shutdown notices turn into milestone lines, and the shutdown notice also blocks its thread until
 * EndShutdownNotice.
 */
#include "app/AutomatedDialogs.h"

#include <chrono>

#include "app/StartupMilestones.h"
#include "core/ShellCore.h"
#include "core/ShellLog.h"
#include "login/DialogLogic.h"
#include "login/LoginControlIds.h"
#include "login/ZEVprofileDlg.h"
#include "plat/thread.h"

namespace shell {
namespace {

using namespace login_ids;
using Control = AutomatedDialogView::Control;

// How often a dialog without an answer looks for one (and at the stop request).
constexpr plat::DWORD kAnswerPollMs = 20;

// An id left out here does not exist for the view: reads give empty text, unchecked or -1, and
// writes are dropped without a sign. A control the logic newly relies on must therefore be added
// to its template's list.
std::map<int, Control> ControlsOf(int templateId) {
  std::map<int, Control> controls = {{1, Control{}}, {2, Control{}}, {kHelpControl, Control{}}};
  auto add = [&](std::initializer_list<int> ids) {
    for (int id : ids) controls.emplace(id, Control{});
  };
  switch (templateId) {
    case kLoginTemplate:
      add({kMemberName, kMemberLabel, kPassword, kPasswordLabel, kRememberPassword, kNewAccountButton, kLinkControl});
      break;
    case kAccountTemplate:
      add({kMemberName, kMemberLabel, kPassword, kPasswordLabel, kVerifyPassword, kVerifyLabel, kLinkControl});
      break;
    case kPolicyTemplate:
      add({kAgreementText, kLinkControl});
      break;
    case kPasswordTemplate:
      add({kMemberName, kMemberLabel, kCurrentPassword, kCurrentPasswordLabel, kPassword, kPasswordLabel,
           kVerifyPassword, kVerifyLabel});
      break;
    case ZEVprofileDlg::kTemplate:
      add({1008, 1009, 1010, 1012, 1013, 1014, 1015, 1018, 1019, 1070, 1072, 1073, kLinkControl});
      // operator[] creates these nine controls, 1083 to 1091, and they start out holding "*"
      // instead of empty text.
      for (int id = 1083; id <= 1091; ++id) controls[id].text = "*";
      break;
    default:
      break;
  }
  return controls;
}

}  // namespace

AutomatedDialogView::AutomatedDialogView(int templateId) : controls_(ControlsOf(templateId)) {}

std::string AutomatedDialogView::ItemText(int id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? std::string() : it->second.text;
}

void AutomatedDialogView::SetItemText(int id, std::string_view text) {
  if (auto it = controls_.find(id); it != controls_.end()) it->second.text = std::string(text);
}

// Only stores the limit: text already in the control is not cut, and SetItemText ignores it. Type
// is where it takes effect.
void AutomatedDialogView::LimitItemText(int id, size_t limit) {
  if (auto it = controls_.find(id); it != controls_.end()) it->second.limit = limit;
}

bool AutomatedDialogView::IsItemChecked(int id) const {
  const auto it = controls_.find(id);
  return it != controls_.end() && it->second.checked;
}

void AutomatedDialogView::SetItemChecked(int id, bool checked) {
  if (auto it = controls_.find(id); it != controls_.end()) it->second.checked = checked;
}

void AutomatedDialogView::AddListItem(int id, std::string_view text) {
  if (auto it = controls_.find(id); it != controls_.end()) it->second.items.emplace_back(text);
}

int AutomatedDialogView::ListSelection(int id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? -1 : it->second.selection;
}

// An index outside the list clears the selection: with three items, 3 becomes -1 and the member
// name's text stays as it was.
void AutomatedDialogView::SetListSelection(int id, int index) {
  const auto it = controls_.find(id);
  if (it == controls_.end()) return;
  Control& c = it->second;
  c.selection = index >= 0 && index < static_cast<int>(c.items.size()) ? index : -1;
  // A combo box with an edit field shows the chosen item in its edit.
  if (c.selection >= 0 && id == kMemberName) c.text = c.items[static_cast<size_t>(c.selection)];
}

std::string AutomatedDialogView::ListItemText(int id, int index) const {
  const auto it = controls_.find(id);
  if (it == controls_.end() || index < 0 || index >= static_cast<int>(it->second.items.size())) return {};
  return it->second.items[static_cast<size_t>(index)];
}

// The first result stands; a later End changes nothing.
void AutomatedDialogView::End(int result) {
  if (ended_) return;
  ended_ = true;
  result_ = result;
}

void AutomatedDialogView::Type(int id, const std::string& text) {
  const auto it = controls_.find(id);
  if (it == controls_.end()) return;
  // The limit counts bytes: with a limit of 4, "abcdef" is kept as "abcd". A limit of 0 keeps the
  // whole text.
  it->second.text = it->second.limit && text.size() > it->second.limit ? text.substr(0, it->second.limit) : text;
}

int AutomatedDialogs::RunModeless(DialogLogic& dialog, plat::HWND, bool,
                                  const std::function<bool()>& keepRunning) {
  return Run(dialog, false, keepRunning);
}

// The empty function means no stop request of its own: apart from End, only the shell's quit gets
// a modal dialog out of the loop.
int AutomatedDialogs::RunModal(DialogLogic& dialog, plat::HWND) { return Run(dialog, true, {}); }

int AutomatedDialogs::Run(DialogLogic& dialog, bool modal, const std::function<bool()>& keepRunning) {
  const int templateId = dialog.TemplateId();
  AutomatedDialogView view(templateId);
  dialog.OnInitDialog(view);
  LogMilestone("Dialog " + std::to_string(templateId) + " is open.");
  bool announced = false;
  while (!view.Ended()) {
    // Looked at before an answer is taken, so a stop wins over an answer already waiting. The
    // function is tested first because calling an empty std::function throws.
    if ((keepRunning && !keepRunning()) || IsQuitting()) break;
    if (std::optional<DialogAnswer> answer = automation_.TakeDialogAnswer(templateId)) {
      // Never the typed texts: they may hold a password.
      LogMilestone("Dialog " + std::to_string(templateId) + ": the automation presses " +
                   std::to_string(answer->press) + ".");
      // Texts and ticks go in before the press, since OnCommand may read the controls. An answer
      // can tick a box but not clear one.
      for (const auto& [id, text] : answer->texts) view.Type(id, text);
      for (int id : answer->checks) view.SetItemChecked(id, true);
      // A press need not end the dialog. If the logic keeps it open, the loop looks for the next
      // answer at once, without the sleep.
      dialog.OnCommand(view, answer->press, kNotifyClicked);
      continue;
    }
    // Logged once per dialog; otherwise the line would repeat at every 20 ms poll.
    if (!announced) {
      WriteShellLog("Dialog " + std::to_string(templateId) + " waits for an answer from the automation.");
      announced = true;
    }
    plat::sleepMilliseconds(kAnswerPollMs);
  }
  const int result = view.Ended() ? view.Result() : (modal ? 2 : DialogHost::kStopped);
  LogMilestone("Dialog " + std::to_string(templateId) + " ended with " + std::to_string(result) + ".");
  return result;
}

void AutomatedDialogs::ShowBackToGame(const std::string& gameName) {
  backToGameShown_ = true;
  LogMilestone("Back to Game shown: Return to " + gameName + " ...");
}

void AutomatedDialogs::HideBackToGame() {
  if (!backToGameShown_) return;
  backToGameShown_ = false;
  LogMilestone("Back to Game hidden.");
}

void AutomatedDialogs::RunShutdownNotice() {
  LogMilestone("Shutting down, please wait ...");
  std::unique_lock guard(shutdownLock_);
  // The condition covers false wake-ups and an EndShutdownNotice that came first, in which case
  // the wait returns at once.
  shutdownEnded_.wait(guard, [&] { return shutdownNoticeEnded_; });
}

void AutomatedDialogs::EndShutdownNotice() {
  {
    // Set under the lock so that the change cannot fall between the waiter's test and its sleep,
    // which would lose the notification.
    std::lock_guard guard(shutdownLock_);
    shutdownNoticeEnded_ = true;
  }
  shutdownEnded_.notify_all();
}

}  // namespace shell
