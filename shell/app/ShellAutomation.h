#pragma once
// The shell's automation, for tests and benchmarks: with it the dialogs are
// windowless and answered from a script. ZEV_SHELL_AUTOMATION names a
// script file of lines (blank lines and lines beginning with "#" are
// skipped):
//
//   dialog TEMPLATE [ID=TEXT ...] [check ID ...] press ID
//       answers the next dialog of that template: types each text into its
//       control, ticks each check box, then presses the button (a text
//       with blanks is quoted: 1006="Card Shark")
//   msgbox RESULT
//       answers the next message box with that button id
//
// Answers are taken in file order for their kind; lines appended while the
// shell runs are read when a dialog waits, so a driver can answer a dialog
// once the log says it is open. Without the variable there are no answers.
//
// Threads: any; the script is read under a lock.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace shell {

struct DialogAnswer {
  int templateId = 0;
  std::vector<std::pair<int, std::string>> texts;
  std::vector<int> checks;
  int press = 0;
};

class ShellAutomation {
 public:
  // Reads the script file now (empty path: no automation).
  explicit ShellAutomation(std::string scriptPath);
  // The file ZEV_SHELL_AUTOMATION names.
  static std::string ScriptFromEnvironment();

  bool Enabled() const { return !path_.empty(); }
  // Queues every message-box answer not yet queued with plat's automation.
  void QueueMessageBoxAnswers();
  // The next message-box answer not yet queued (the file is read again
  // first), for a box that opened while none was queued.
  std::optional<int> TakeMessageBoxAnswer();
  // The next unused answer for the template (the file is read again first).
  std::optional<DialogAnswer> TakeDialogAnswer(int templateId);

  // One line of the script; false when it is not a line of the script's form.
  static bool ParseLine(const std::string& line, std::optional<DialogAnswer>& dialog, std::optional<int>& msgbox);

 private:
  void Reread();

  std::string path_;
  std::mutex lock_;
  size_t linesRead_ = 0;
  std::vector<DialogAnswer> dialogs_;
  std::vector<bool> dialogUsed_;
  std::vector<int> msgboxes_;
  size_t msgboxesQueued_ = 0;
};

}  // namespace shell
