// Each template of data/dialogs.rc drawn on the headless display and held
// against its golden image (tests/plat/dialogs/golden/; written only with
// ZEV_UPDATE_GOLDEN=1, a mismatch writes NAME-FAILED.png beside it).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "dialog_test_support.h"
#include "form_dialog.h"
#include "plat/display.h"
#include "plat/window.h"

namespace {

using namespace plat;
using namespace dialog_test;

std::string goldenPath(const std::string& name) {
  return (std::filesystem::path(ZEV_TEST_SOURCE_DIR) / "tests/plat/dialogs/golden" / (name + ".png")).string();
}

struct Case {
  const char* golden;
  ResourceId templateId;
  DLGPROC proc;
  std::function<void(HWND)> setUp;  // the state drawn, set as the program would
};

TEST(DialogGoldens, EveryTemplateIsDrawnAsItsGoldenImage) {
  const Case cases[] = {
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    formLog().clear();
    HWND dialog = createDialogParam(nullptr, c.templateId, nullptr, c.proc, 0);
    ASSERT_NE(dialog, nullptr);
    c.setUp(dialog);
    showWindow(dialog, SW_SHOWNORMAL);
    pumpPending();
    const GoldenComparison result = compareWindowWithGolden(dialog, goldenPath(c.golden));
    EXPECT_TRUE(result.matches) << result.detail;
    destroyWindow(dialog);
  }
}

}  // namespace
