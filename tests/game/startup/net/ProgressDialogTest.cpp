// The start-up progress dialog during real downloads from the testbed's
// nginx (its paced files), watched through plat's dialog automation: shown
// once the start-up has taken four seconds (plat's tick moved on), its bar
// and texts moving with the pieces, and its Cancel ending the downloads as
// the game client ends them (ET_CancelStartup: the dialog closes, the
// start-up quits, nothing half-loaded stays behind).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "duvo/core/xErrorCodes.h"
#include "support/PacedStartup.h"

namespace {

namespace fs = std::filesystem;
using namespace progress_probe;

constexpr const char* kDownloadingUpdates = "Downloading file updates...";

std::vector<std::string> leftovers(const IoTestFolder& folder) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder.str())) {
    const std::string name = entry.path().filename().string();
    if (name != "Zant.ini") out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ProgressDialogDownloads, ShowsAfterFourSecondsAndMovesWithThePieces) {
  AutomationReset automation;
  TickShift ticks;
  PacedStartup startup("progress-moves");
  ASSERT_TRUE(startup.content.ready());
  startup.start();

  std::vector<int> positions;  // the bar while the mandatory files come
  std::set<std::string> bytesTexts, rateTexts;
  std::set<std::string> details;
  bool shownDuringDownload = false;
  bool movedTime = false;
  auto watch = [&] {
    if (!window()) return;
    details.insert(text(PROGRESS_ITEM_DETAIL));
    if (text(PROGRESS_ITEM_DETAIL) != kDownloadingUpdates) return;
    // Four seconds into the start-up, in the middle of the downloads.
    if (!movedTime && barPosition() > 0) {
      ticks.by(StartupProgressDialog::kShowDelayMs);
      movedTime = true;
    }
    if (shown()) shownDuringDownload = true;
    if (positions.empty() || positions.back() != barPosition()) positions.push_back(barPosition());
    bytesTexts.insert(text(PROGRESS_ITEM_BYTES));
    if (!text(PROGRESS_ITEM_RATE).empty()) rateTexts.insert(text(PROGRESS_ITEM_RATE));
  };
  ASSERT_EQ(startup.runUntil([&] { return startup.rig.root.count(ET_UpdateDone) > 0; }, watch), 0);

  EXPECT_TRUE(shownDuringDownload) << "the dialog never showed while the files came";
  ASSERT_EQ(timesShown().size(), 1u);
  // What the player saw when it showed.
  std::string shownStatus;
  const plat::DialogInfo seen = timesShown()[0];
  for (const auto& c : seen.shownControls)
    if (c.id == PROGRESS_ITEM_STATUS) shownStatus = c.text;
  EXPECT_EQ(shownStatus, "Updating Required Files");
  EXPECT_TRUE(details.count("Downloading update script..."));
  EXPECT_TRUE(details.count(kDownloadingUpdates));

  // The bar moved forward piece by piece; the texts with it, once a second.
  // (Pieces count as they come, framed files compressed, against the sizes
  // the script names: the bar is full only once the files are in.)
  ASSERT_GE(positions.size(), 3u) << "the bar did not move during the downloads";
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  EXPECT_EQ(barPosition(), 100);
  EXPECT_GE(bytesTexts.size(), 3u);
  for (const std::string& t : bytesTexts) EXPECT_NE(t.find(" bytes received"), std::string::npos) << t;
  EXPECT_FALSE(rateTexts.empty());
  for (const std::string& t : rateTexts) EXPECT_NE(t.find(" bytes/sec."), std::string::npos) << t;
  EXPECT_EQ(text(PROGRESS_ITEM_REMAINING), "Done");
  EXPECT_TRUE(shown());
}

// Cancel pressed while the mandatory files are still coming: the game never
// gets ET_UpdateDone, the dialog closes, and once the start-up's objects are
// gone neither a partial file nor a copy is left in the game folder.
TEST(ProgressDialogDownloads, CancelEndsTheDownloads) {
  AutomationReset automation;
  TickShift ticks;
  PacedStartup startup("progress-cancel");
  ASSERT_TRUE(startup.content.ready());
  ticks.by(StartupProgressDialog::kShowDelayMs);
  startup.start();

  bool pressed = false;
  int pressedAt = -1;
  auto watch = [&] {
    if (pressed || !window() || !shown()) return;
    if (text(PROGRESS_ITEM_DETAIL) != kDownloadingUpdates) return;
    const int position = barPosition();
    if (position <= 0 || position >= 100) return;
    pressedAt = position;
    pressed = plat::pressDialogButton(window(), PROGRESS_ITEM_CANCEL);
  };
  const int16_t raised = startup.runUntil([] { return false; }, watch, 20000);
  ASSERT_TRUE(pressed) << "the mandatory downloads never showed part-way in the dialog";
  EXPECT_EQ(raised, ERR_QUIT) << "the start-up did not end";
  EXPECT_GT(pressedAt, 0);
  EXPECT_EQ(startup.rig.root.count(ET_UpdateDone), 0);
  EXPECT_EQ(startup.rig.progressNotices, (std::vector<int32_t>{PROGRESS_CANCELLED, PROGRESS_CLOSED}));
  EXPECT_FALSE(openDialog());
  EXPECT_EQ(StartupProgressDialog::Current(), nullptr);

  startup.rig.update.reset();  // the game's end takes the start-up's objects with it
  for (const std::string& name : leftovers(startup.rig.game))
    EXPECT_EQ(name.find(".upd"), std::string::npos) << name << " was left behind";
  EXPECT_EQ(startup.content.accessLog().find("Notes.txt"), std::string::npos) << "a later group was fetched";
}

}  // namespace
