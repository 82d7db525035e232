// Every underlined letter of the programs' dialog templates (the shell's and
// the game's, read from their resource scripts as a translator reads them):
// Alt with the letter, in the dialog made from the compiled template,
// presses a push button, or focuses and clicks a check box or radio button.

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "plat/dialog.h"
#include "plat/input.h"
#include "plat/keys.h"
#include "plat/module.h"
#include "plat/resource.h"

namespace {

using namespace plat;
using namespace dialog_test;

struct Mnemonic {
  int templateId = 0;
  std::string kind;  // the script's statement: PUSHBUTTON, AUTORADIOBUTTON, ...
  std::string text;
  int id = 0;
  char letter = 0;
};

// The controls of the script's templates whose text has a mnemonic.
std::vector<Mnemonic> mnemonicsOf(const std::string& script) {
  std::ifstream in(script);
  std::vector<Mnemonic> found;
  const std::regex templateStart(R"(^(\d+)\s+DIALOG(EX)?\b)");
  // A statement counts only when its quoted text and numeric id stand on one line; those without
  // quoted text, or with a name for an id, are passed over.
  const std::regex control(R"re(^\s*([A-Z]+)\s+"([^"]*)"\s*,\s*(\d+)\s*,)re");
  int current = 0;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, templateStart)) current = std::stoi(m[1]);
    // Zero means outside a template, so quoted text in other resources is ignored. Only an END at
    // the start of the line, with nothing after it, closes the template.
    if (line == "END") current = 0;
    if (!current || !std::regex_search(line, m, control)) continue;
    const std::string text = m[2];
    // Stopping one short of the end keeps text[i + 1] in range and passes over a trailing
    // ampersand. A doubled one is a literal character and is stepped over whole: "Save && E&xit"
    // yields x.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] != '&') continue;
      if (text[i + 1] == '&') {
        ++i;
        continue;
      }
      found.push_back({current, m[1], text, std::stoi(m[3]), text[i + 1]});
      break;
    }
  }
  return found;
}

// The dialog's thread appends to the list while the test's thread clears and searches it, so each
// access takes this lock.
std::mutex commandsLock;
std::vector<std::pair<int, int>> commands;  // id, notification

INT_PTR recordingProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return 1;
  if (message == WM_COMMAND) {
    std::lock_guard guard(commandsLock);
    commands.emplace_back(loWord(wParam), hiWord(wParam));
    return 1;  // nothing ends: every letter is tried in the one dialog
  }
  return 0;
}

bool pressed(int id) {
  std::lock_guard guard(commandsLock);
  for (const auto& [i, code] : commands)
    if (i == id && code == BN_CLICKED) return true;
  return false;
}

// Each letter gets a new dialog on its own thread, so focus, check marks and recorded commands
// left by one letter cannot satisfy the next.
TEST(DialogMnemonics, EveryUnderlinedLetterOfTheProgramsTemplatesReachesItsControl) {
  struct Program {
    const char* script;
    const char* compiled;
  };
  const Program programs[] = {{PLAT_SHELL_RC, PLAT_SHELL_TEMPLATES}, {PLAT_ZANTOR_RC, PLAT_ZANTOR_TEMPLATES}};
  size_t tried = 0;
  for (const Program& program : programs) {
    SCOPED_TRACE(program.script);
    std::string error;
    HMODULE templates = loadResourceFile(program.compiled, &error);
    ASSERT_NE(templates, nullptr) << error;
    for (const Mnemonic& mnemonic : mnemonicsOf(program.script)) {
      SCOPED_TRACE(std::to_string(mnemonic.templateId) + " \"" + mnemonic.text + "\"");
      AutomationReset reset;
      {
        std::lock_guard guard(commandsLock);
        commands.clear();
      }
      std::atomic<HWND> made{nullptr};
      UiThread thread([&] {
        HWND dialog = createDialogParam(templates, static_cast<UINT>(mnemonic.templateId), nullptr, recordingProc, 0);
        if (dialog) showWindow(dialog, SW_SHOWNORMAL);
        made = dialog;
        // The loop runs until the test calls quit. The window is then destroyed here because only
        // the thread that created a window may destroy it.
        if (dialog) pumpUntilQuit(dialog);
        if (dialog) destroyWindow(dialog);
      });
      DialogInfo dialog;
      if (!waitForDialog(static_cast<UINT>(mnemonic.templateId), 10000, &dialog)) {
        thread.quit();
        FAIL() << "the dialog did not open";
      }
      // The keys are injected only once the dialog has settled, and the second wait lets their
      // effects finish before the state is read.
      ASSERT_TRUE(waitForDialogIdle(dialog.hwnd, 10000));
      injectKeyDown(VK_MENU);
      // Virtual key codes of letters equal their upper-case ASCII codes, so x is sent as 0x58. The
      // cast to unsigned char keeps toupper defined for negative characters.
      injectKeyPress(static_cast<UINT>(std::toupper(static_cast<unsigned char>(mnemonic.letter))));
      injectKeyUp(VK_MENU);
      ASSERT_TRUE(waitForDialogIdle(dialog.hwnd, 10000));
      const auto state = readDialogControl(dialog.hwnd, mnemonic.id);
      ASSERT_TRUE(state);
      if (mnemonic.kind == "PUSHBUTTON" || mnemonic.kind == "DEFPUSHBUTTON") {
        EXPECT_TRUE(pressed(mnemonic.id)) << "the button was not pressed";
      } else {
        EXPECT_TRUE(state->focused) << "the control did not get the focus";
        // The dialog procedure checks nothing at the start, so a single click must leave the
        // control checked.
        if (mnemonic.kind == "AUTORADIOBUTTON" || mnemonic.kind == "AUTOCHECKBOX") {
          EXPECT_EQ(state->check, static_cast<UINT>(BST_CHECKED));
        }
      }
      thread.quit();
      thread.join();
      ++tried;
    }
    EXPECT_TRUE(freeModule(templates));
  }
  // A script that cannot be opened gives an empty list and the loop body never runs; this keeps
  // the test from passing without trying a letter.
  EXPECT_GT(tried, 0u) << "no mnemonic was found in the scripts";
}

}  // namespace
