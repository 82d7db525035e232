// Translations as a user installs them: a data-only resource file beside the
// program, named after the locale, read by plat. The build puts a sample
// (Esperanto, compiled from data/sample-translation.rc) and a damaged file
// (Latin) beside this test program.

#include <gtest/gtest.h>

#include "ShellTestHome.h"
#include "core/BackToGame.h"
#include "core/LanguageResources.h"
#include "core/ShellStrings.h"
#include "core/ZEVdlg.h"
#include "plat/dialog_automation.h"
#include "plat/path.h"
#include "plat/queue.h"

namespace {

using namespace shell;
using shell_test::EnvironmentOverride;
using shell_test::ShellTestHome;

// What the user sees of a shell dialog run modally: its caption and the
// text of its button 1 when it was shown.
std::pair<std::string, std::string> ShownModal(int dialogId) {
  plat::resetDialogAutomation();
  plat::queueDialogAnswer(static_cast<plat::UINT>(dialogId), plat::IDOK);
  ZEVdlg dialog(dialogId, 0, 0, nullptr);
  EXPECT_EQ(dialog.DoModal(), plat::IDOK);
  const std::vector<plat::DialogInfo> shown = plat::recordedDialogs();
  plat::resetDialogAutomation();
  if (shown.size() != 1) return {"(" + std::to_string(shown.size()) + " dialogs)", ""};
  for (const plat::DialogControlState& control : shown[0].shownControls) {
    if (control.id == plat::IDOK) return {shown[0].caption, control.text};
  }
  return {shown[0].caption, "(no button)"};
}

class TranslationFile : public ShellTestHome {
 protected:
  TranslationFile() : lcAll_("LC_ALL", std::nullopt), lcMessages_("LC_MESSAGES", std::nullopt) {}
  void UseLocale(const char* name) {
    lang_.emplace("LANG", name);
    LanguageResources::Reload();
  }
  EnvironmentOverride lcAll_, lcMessages_;
  std::optional<EnvironmentOverride> lang_;
};

TEST_F(TranslationFile, TheLanguagesFileOverridesTextsAndADialogAndTheProgramFillsTheRest) {
  UseLocale("eo_XX.UTF-8");  // no file for the country: the language's is taken
  EXPECT_EQ(plat::fileNamePart(LanguageResources::Current()->TranslationFile()), "shell_core_tests-eo.res");
  EXPECT_EQ(LoadShellString(180), "Eraro");
  EXPECT_EQ(LoadShellString(178), "Averto");
  EXPECT_EQ(LoadShellString(103), "ZEVshell") << "not translated: the program's";
  EXPECT_EQ(LoadShellString(115), "The application failed to change the display resolution to %d x %d.")
      << "other fields than the program's: the program's";
  EXPECT_EQ(ShownModal(BackToGame::kDialogId), std::make_pair(std::string("ZEVshell (eo)"), std::string("Reveni al")));
  EXPECT_EQ(ShownModal(141), std::make_pair(std::string("Download failed"), std::string("OK")))
      << "a dialog the translation lacks: the program's";
}

TEST_F(TranslationFile, ADamagedOrMissingFileLeavesTheProgramsOwn) {
  for (const char* locale : {"la_VA.UTF-8", "tlh_XX.UTF-8"}) {
    UseLocale(locale);
    EXPECT_EQ(LanguageResources::Current()->TranslationFile(), "") << locale;
    EXPECT_EQ(LoadShellString(180), "Error") << locale;
    EXPECT_EQ(ShownModal(BackToGame::kDialogId), std::make_pair(std::string("ZEVshell"), std::string("Return to")))
        << locale;
  }
}

}  // namespace
