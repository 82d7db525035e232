#pragma once
// The dialogs drawn into golden images: each template of data/dialogs.rc in
// a state set as the program would set it. The headless golden test and the
// real-screen test under Xvfb share them, so both hold the same pixels.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "form_dialog.h"
#include "plat/controls.h"
#include "plat/window.h"

namespace dialog_test {

struct GoldenCase {
  const char* golden;
  plat::ResourceId templateId;
  plat::DLGPROC proc;
  std::function<void(plat::HWND)> setUp;
};

inline std::string goldenPath(const std::string& name) {
  return (std::filesystem::path(ZEV_TEST_SOURCE_DIR) / "tests/plat/dialogs/golden" / (name + ".png")).string();
}

inline std::vector<GoldenCase> goldenCases() {
  using namespace plat;
  return {
      {"progress", kProgressDialog, quietProc,
       [](HWND d) {
         sendDlgItemMessage(d, 102, PBM_SETRANGE32, 0, 100);
         sendDlgItemMessage(d, 102, PBM_SETPOS, 40, 0);
       }},
      {"form", kFormDialog, formProc,
       [](HWND d) {
         setDlgItemText(d, 201, "alice");
         setDlgItemText(d, 202, "secret");
         checkRadioButton(d, 211, 213, 212);
         checkDlgButton(d, 220, BST_CHECKED);
         sendDlgItemMessage(d, 230, CB_SETCURSEL, 1, 0);
         setDlgItemText(d, 231, "irc.local");
         sendDlgItemMessage(d, 240, LB_SETCURSEL, 2, 0);
         enableWindow(getDlgItem(d, 261), 0);
       }},
      {"nested", kNestedDialog, quietProc, [](HWND d) { enableWindow(getDlgItem(d, 302), 0); }},
      {"confirm", kConfirmDialog, quietProc, [](HWND d) { checkDlgButton(d, 401, BST_CHECKED); }},
  };
}

// Makes the case's dialog (modeless, on the calling thread), sets its state
// and shows it; null when it cannot be made.
inline plat::HWND openGoldenDialog(const GoldenCase& c) {
  formLog().clear();
  plat::HWND dialog = plat::createDialogParam(nullptr, c.templateId, nullptr, c.proc, 0);
  if (!dialog) return nullptr;
  c.setUp(dialog);
  plat::showWindow(dialog, plat::SW_SHOWNORMAL);
  return dialog;
}

}  // namespace dialog_test
