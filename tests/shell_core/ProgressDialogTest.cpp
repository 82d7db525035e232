// The progress dialog's logic behind its view: the bar's position, the
// 500 ms pacing, the transfer text and estimate, Cancel with its question;
// the error dialog's rows and columns; the updater's status line rules.

#include "core/DownloadProgressDlg.h"

#include <gtest/gtest.h>

#include "ShellTestHome.h"
#include "core/Updater.h"
#include "core/ZEVdownloadErrDlg.h"
#include "plat/msgbox.h"

namespace {

using shell::DownloadProgressDlg;
using shell::HeadlessProgressView;

// Milliseconds that a test moves by hand, so the pacing can be checked to the millisecond without
// waiting. The fixture below hands the dialog a function that reads this value, and a headless
// view that records what the dialog shows. Tests call the dialog and then look at the view, at the
// recorded message boxes or at GoOn().
struct Clock {
  uint32_t now = 10000;
};

class ProgressDialog : public shell_test::ShellTestHome {
 protected:
  ProgressDialog() {
    auto owned = std::make_unique<HeadlessProgressView>();
    // The plain pointer is taken before ownership moves into the dialog; it may be used only while
    // the dialog lives.
    view = owned.get();
    // The function reads the clock anew at each call, so changing clock.now is enough to let time
    // pass. The clock is declared before the dialog and therefore outlives it.
    dialog = std::make_unique<DownloadProgressDlg>(std::move(owned), [this] { return clock.now; });
    EXPECT_TRUE(dialog->Create(nullptr));
    plat::resetMessageBoxAutomation();
  }
  ~ProgressDialog() override { plat::resetMessageBoxAutomation(); }
  Clock clock;
  HeadlessProgressView* view = nullptr;
  std::unique_ptr<DownloadProgressDlg> dialog;
};

TEST(ProgressPosition, TransferIsAThirdUntilExpansionCatchesUp) {
  struct Case {
    uint32_t t, e, r, position;
  };
  // Position = R (E + rT) / (R + rT), r = 0.5 without expansion, else min(T/E, 0.5);
  // the expected values come from that formula in Python.
  const Case cases[] = {{900, 0, 900, 300},   {900, 900, 900, 900}, {0, 0, 900, 0},
                        {450, 0, 900, 180},   {900, 450, 900, 600}, {100, 400, 1000, 414}};
  // Worked rows: T 450, E 0, R 900 takes r = 0.5 and gives 900 * 225 / 1125 = 180. T 100, E 400, R
  // 1000 takes r = 100/400 = 0.25 and gives 1000 * 425 / 1025 = 414.6, cut to 414. With all
  // transferred and nothing expanded the bar stands at 300 of 900, the third in the test's name.
  for (const Case& c : cases)
    EXPECT_EQ(DownloadProgressDlg::PositionFor(c.t, c.e, c.r), c.position) << c.t << " " << c.e << " " << c.r;
}

TEST_F(ProgressDialog, StartUpdatesAtMostEvery500Milliseconds) {
  dialog->StartProgress(4096 * 1024, "Downloading required files", true);
  EXPECT_TRUE(view->Shown(shell::kProgressBar));
  EXPECT_TRUE(view->Shown(shell::kProgressCancel));
  EXPECT_EQ(view->Range(), 4096u * 1024);
  EXPECT_EQ(view->Text(shell::kProgressDetail), "Downloading required files");

  dialog->UpdateProgress(512 * 1024, 128 * 1024);
  EXPECT_EQ(view->Text(shell::kProgressStatus1), "Transferred: 512K  Expanded: 128K");
  // Counted after the first update, so the checks below don't depend on how often the start itself
  // moved the bar.
  const size_t updates = view->PositionUpdates();
  // 499 ms after the last shown update is still too soon, and the one more below makes exactly
  // 500, which is enough. The update dropped in between must not restart the wait.
  clock.now += 499;
  dialog->UpdateProgress(1024 * 1024, 1024 * 1024);
  EXPECT_EQ(view->PositionUpdates(), updates) << "a second update within 500 ms changes nothing";
  EXPECT_EQ(view->Text(shell::kProgressStatus1), "Transferred: 512K  Expanded: 128K");
  clock.now += 1;
  dialog->UpdateProgress(1024 * 1024, 8192 * 1024);
  EXPECT_EQ(view->Text(shell::kProgressStatus1), "Transferred: 1024K  Expanded: 4096K") << "expanded shown at most R";
  EXPECT_EQ(view->PositionUpdates(), updates + 1);
}

TEST(ProgressEstimate, MinutesAndRoundedSeconds) {
  struct Case {
    uint32_t elapsed, position, range;
    const char* text;
  };
  // The time left is elapsed * (range - position) / position before rounding. 10000 ms at 10 of
  // 100 leaves 10000 * 90 / 10 = 90000 ms, shown as 1 min 30 sec; 60000 ms at 20 of 100 leaves 240
  // s, shown as 4 min. The first row would come to 18 s but shows nothing, as only 2 s have
  // passed.
  const Case cases[] = {
      {2000, 10, 100, ""},                                       // too early to say
      {10000, 50, 100, "Estimated time remaining: 10 sec"},      // 10 s left
      {3000, 100, 100, "Estimated time remaining: 5 sec"},       // nothing left shows as 5
      {10000, 10, 100, "Estimated time remaining: 1 min 30 sec"},
      {57000, 50, 100, "Estimated time remaining: 1 min "},      // 57 s rounds to the next minute
      {60000, 20, 100, "Estimated time remaining: 4 min "},      // seconds dropped beyond two minutes
  };
  for (const Case& c : cases)
    EXPECT_EQ(DownloadProgressDlg::EstimateText(c.elapsed, c.position, c.range), c.text) << c.elapsed;
}

TEST_F(ProgressDialog, CancelAsksAndOnlyYesStops) {
  dialog->StartProgress(100, "", true);
  // OnCancel asks through a message box, so each answer has to be queued before the call it is
  // meant for.
  plat::queueMessageBoxAnswer(plat::IDNO);
  dialog->OnCancel();
  EXPECT_TRUE(dialog->GoOn()) << "No: the run goes on";
  plat::queueMessageBoxAnswer(plat::IDYES);
  dialog->OnCancel();
  EXPECT_FALSE(dialog->GoOn());
  const auto boxes = plat::recordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].text.find("Are you sure you want to cancel the operation?"), std::string::npos);
  // Starting again clears the cancelled state; with false as the last argument the Cancel button
  // is hidden as well.
  dialog->StartProgress(100, "", false);
  EXPECT_TRUE(dialog->GoOn()) << "a new progress starts afresh";
  EXPECT_FALSE(view->Shown(shell::kProgressCancel));
}

TEST_F(ProgressDialog, TheErrorDialogListsEveryRecordInOrder) {
  // This local dialog hides the fixture's member of the same name. The last record carries phase
  // 7, which has no word, to check that its row is still listed.
  shell::ZEVdownloadErrDlg dialog({{"data\\pic.gi_", 404, shell::kPhaseDownload},
                                   {"/shell/x.dll", 9004, shell::kPhaseExpansion},
                                   {"/shell/y.dll", 9010, shell::kPhaseValidation},
                                   {"z", 1, 7}},
                                  nullptr, std::make_unique<shell::MessageBoxErrorView>());
  const shell::DownloadErrorContent content = dialog.Content();
  ASSERT_EQ(content.rows.size(), 4u);
  EXPECT_EQ(content.rows[0], (std::pair<std::string, std::string>{"data\\pic.gi_", "Download Error 404"}));
  EXPECT_EQ(content.rows[1].second, "Expansion Error 9004");
  EXPECT_EQ(content.rows[2].second, "Validation Error 9010");
  EXPECT_EQ(content.rows[3].second, " Error 1") << "no word for an unknown phase";
  EXPECT_EQ(shell::ZEVdownloadErrDlg::ColumnWidths(400, 16), (std::pair<int, int>{191, 190}));

  // Where the dialog cannot be made, the rows reach the user in an error box.
  plat::queueMessageBoxAnswer(plat::IDOK);
  // The box's text holds one row per file with a tab between name and error, as the last check
  // shows.
  dialog.DoModal();
  const auto boxes = plat::recordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("These files failed to download."), std::string::npos);
  EXPECT_NE(boxes[0].text.find("data\\pic.gi_\tDownload Error 404"), std::string::npos);
}

TEST_F(ProgressDialog, TheStatusLineFollowsTheLoginOnlyWhileItShowsALoginText) {
  shell::Updater updater;
  int error = -1;
  ASSERT_TRUE(updater.Init(error));
  // Without a login under way this picks the idle text, the starting point for the changes below.
  updater.RefreshStatus();
  EXPECT_EQ(updater.StatusLine1(), "Login to start game");
  updater.SetAuthenticating(true);
  EXPECT_EQ(updater.StatusLine1(), "Authenticating with ZEV ...");
  updater.SetAuthenticating(false);
  // Ending the login does not bring the idle text back; the line moves on to the processing text.
  EXPECT_EQ(updater.StatusLine1(), "Processing ...");
  updater.SetStatus("Expanding required files", "");
  updater.SetAuthenticating(true);
  EXPECT_EQ(updater.StatusLine1(), "Expanding required files") << "another step's text stays";
  EXPECT_EQ(updater.StatusText(), "Authenticating with ZEV ...");
}

}  // namespace
