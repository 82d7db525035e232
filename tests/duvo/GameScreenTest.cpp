/*
 * Checks how a GameScreen treats events posted by its parent apart from those of other senders.
 * While the screen is hidden the parent's posts are held back; a sent ET_Start shows it, and each
 * later execute() then releases one of them. The tests post or send from two plain handlers, step
 * the screen by hand and compare the codes it handled.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FakeClock.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/GameScreen.h"

namespace {

class RecordingScreen : public GameScreen {
 public:
  using GameScreen::GameScreen;
  // Notes the code before the base class acts on it and passes the base's answer on, so recording
  // leaves the outcome unchanged.
  int HandleEvent(Msg& event) override {
    codes.push_back(event.GetCode());
    return GameScreen::HandleEvent(event);
  }
  std::vector<int32_t> codes;
};

class DeferringScreen : public ::testing::Test {
 protected:
  // Declared first, so the fake tick source is in place before the handlers are built and outlives
  // them.
  FakeClock clock;
  EventHandler room{nullptr};
  EventHandler other{nullptr};
  RecordingScreen screen{&room};
};

TEST_F(DeferringScreen, HiddenScreenHoldsTheParentsEventsThenReleasesOnePerStep) {
  for (int code : {116, 117, 118}) room.PostEventCode(&screen, code);
  screen.execute();
  EXPECT_TRUE(screen.codes.empty());
  EXPECT_EQ(screen.GetDeferredCount(), 3u);

  room.SendEventCode(&screen, ET_Start);  // sent: handled at once
  EXPECT_TRUE(screen.IsShown());
  std::vector<std::vector<int32_t>> perStep;
  for (int step = 0; step < 4; ++step) {
    screen.codes.clear();
    screen.execute();
    perStep.push_back(screen.codes);
  }
  EXPECT_EQ(perStep, (std::vector<std::vector<int32_t>>{{116}, {117}, {118}, {}}));
}

TEST_F(DeferringScreen, PostedStartFromTheParentWaitsForAShowThatNeverComes) {
  room.PostEventCode(&screen, ET_Start);
  for (int step = 0; step < 3; ++step) screen.execute();
  EXPECT_FALSE(screen.IsShown());
  EXPECT_TRUE(screen.codes.empty());
}

TEST_F(DeferringScreen, OtherSendersQueueNormallyButNotInAReleaseStep) {
  room.SendEventCode(&screen, ET_Start);
  screen.codes.clear();
  // 130 is the parent's and gets deferred, while 84 waits in the ordinary queue until the step
  // after 130's release.
  room.PostEventCode(&screen, 130);
  other.PostEventCode(&screen, 84);
  screen.execute();  // the release step ends at its batch end
  EXPECT_EQ(screen.codes, (std::vector<int32_t>{130}));
  screen.execute();
  EXPECT_EQ(screen.codes, (std::vector<int32_t>{130, 84}));
}

TEST_F(DeferringScreen, StopHidesAndKeepsTheRestForTheNextShow) {
  room.SendEventCode(&screen, ET_Start);
  room.PostEventCode(&screen, 1001);
  room.PostEventCode(&screen, 1002);
  // Releases 1001 alone, so 1002 is still held when the stop arrives.
  screen.execute();
  room.SendEventCode(&screen, ET_Stop);
  screen.codes.clear();
  screen.execute();
  EXPECT_TRUE(screen.codes.empty());
  room.SendEventCode(&screen, ET_Start);
  screen.codes.clear();
  screen.execute();
  EXPECT_EQ(screen.codes, (std::vector<int32_t>{1002}));
}

TEST_F(DeferringScreen, ResetDeferredDropsQueuedAndDeferredEvents) {
  // One event for each store: 1 is deferred, 2 is queued normally.
  room.PostEventCode(&screen, 1);
  other.PostEventCode(&screen, 2);
  screen.ResetDeferred();
  EXPECT_EQ(screen.GetDeferredCount(), 0u);
  EXPECT_EQ(screen.GetEventQueueCount(), 0);
  room.SendEventCode(&screen, ET_Start);
  screen.codes.clear();
  screen.execute();
  EXPECT_TRUE(screen.codes.empty());
}

}  // namespace
