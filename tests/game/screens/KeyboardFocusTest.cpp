// Keyboard focus with keys typed into the game's screen window (headless
// input): the master empties the key queue each step and only the holder's
// owner hears the keys; the focus goes round three owners.
#include <gtest/gtest.h>

#include <memory>

#include "ScreensFixture.h"
#include "game/core/xKeyQueue.h"
#include "game/screens/presentation/KeyboardFocus.h"
#include "plat/input.h"

namespace {

using screentest::Recorder;
using screentest::Seen;
using screentest::StepClock;

// One root handler carries the master and three owners, each owner with its own focus object. Text
// goes into the window, Step runs the root, and what reached an owner is read from its Recorder.
// The order of creation, 0, 1, 2, is the order in which the focus goes round.
class Focus : public ::testing::Test {
 protected:
  void SetUp() override {
    StepClock::install();
    screen = std::make_unique<screentest::Screen>(&root);
    // Injected keys go to the window with the platform's focus, so the screen has to exist first.
    plat::setFocus(GetMainWindowHandle());
    // The queue isn't part of the fixture, so keys left by an earlier test are dropped.
    xKeyQueueClear();
    master = std::make_unique<KeyboardFocus>(&root, 1);
    for (int i = 0; i < 3; ++i) {
      owners[i] = std::make_unique<Recorder>(&root);
      focus[i] = std::make_unique<KeyboardFocus>(owners[i].get(), 0);
    }
  }
  void TearDown() override {
    // The focus objects go before the owners, whose raw pointers they were given.
    for (auto& f : focus) f.reset();
    for (auto& o : owners) o.reset();
    master.reset();
    screen.reset();
    StepClock::remove();
  }
  // One step of the game: the master takes the keys from the queue, pumping
  // the window's messages into it as it goes.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      // Time moves only here, by 33 for each step, so the outcome doesn't depend on the machine's
      // speed.
      StepClock::now += 33;
      root.execute();
    }
  }
  std::vector<int32_t> KeysOf(int owner) {
    std::vector<int32_t> keys;
    for (const Seen& s : owners[owner]->Only({ET_Key})) keys.push_back(s.arg);
    return keys;
  }
  void Clear() {
    for (auto& o : owners) o->Take();
  }

  // Declared first and so destroyed last, after everything that was built on its address.
  EventHandler root{nullptr};
  std::unique_ptr<screentest::Screen> screen;
  std::unique_ptr<KeyboardFocus> master;
  std::unique_ptr<Recorder> owners[3];
  std::unique_ptr<KeyboardFocus> focus[3];
};

TEST_F(Focus, KeysReachOnlyTheHoldersOwner) {
  focus[0]->TakeFocus();
  EXPECT_EQ(owners[0]->Take(), (std::vector<Seen>{{ET_FocusGained, 0}})) << "told at once";
  EXPECT_EQ(focus[0]->HasFocus(), 1);
  ASSERT_TRUE(plat::injectText("hi"));
  ASSERT_TRUE(plat::injectKeyPress(plat::VK_UP));
  Step(2);
  // Characters and the arrow key arrive in the order typed, the arrow as KEY_UP and not as the
  // platform's VK_UP.
  EXPECT_EQ(KeysOf(0), (std::vector<int32_t>{'h', 'i', KEY_UP}));
  EXPECT_TRUE(KeysOf(1).empty());
  EXPECT_TRUE(KeysOf(2).empty());
  EXPECT_EQ(xKeyQueueCount(), 0);
}

TEST_F(Focus, TheFocusGoesRoundInTheOrderOfRegistration) {
  focus[0]->TakeFocus();
  Clear();
  focus[0]->FocusNext();
  EXPECT_EQ(KeyboardFocus::Holder(), focus[1].get());
  // The list turns with the focus so that the holder stands first: 0,1,2 becomes 1,2,0 and then
  // 2,0,1.
  EXPECT_EQ(KeyboardFocus::FocusList(),
            (xVector<KeyboardFocus*>{focus[1].get(), focus[2].get(), focus[0].get()}));
  EXPECT_EQ(owners[1]->Take(), (std::vector<Seen>{{ET_FocusGained, 0}}));
  EXPECT_TRUE(owners[0]->Only({ET_FocusLost}).empty()) << "the loss comes in a later step";
  Step();
  EXPECT_EQ(owners[0]->Take(), (std::vector<Seen>{{ET_FocusLost, 0}}));
  focus[1]->FocusNext();
  EXPECT_EQ(KeyboardFocus::Holder(), focus[2].get());
  EXPECT_EQ(KeyboardFocus::FocusList(),
            (xVector<KeyboardFocus*>{focus[2].get(), focus[0].get(), focus[1].get()}));
  plat::injectText("c");
  Step();
  EXPECT_EQ(KeysOf(2), (std::vector<int32_t>{'c'}));
  EXPECT_TRUE(KeysOf(0).empty() && KeysOf(1).empty());
}

TEST_F(Focus, AnInactiveOwnerIsPassedOver) {
  focus[0]->TakeFocus();
  owners[1]->SetActive(0);
  focus[0]->FocusNext();
  EXPECT_EQ(KeyboardFocus::Holder(), focus[2].get());
  focus[1]->TakeFocus();
  EXPECT_EQ(KeyboardFocus::Holder(), focus[2].get()) << "an inactive owner cannot take it";
}

TEST_F(Focus, LosingActivityMovesTheFocusOnAtOnce) {
  focus[0]->TakeFocus();
  owners[0]->SetActive(0);
  EXPECT_EQ(KeyboardFocus::Holder(), focus[1].get());
  // Owner 2 goes inactive before the holder does. In the other order the focus would simply move
  // on to 2, and the case with nobody left wouldn't arise.
  owners[2]->SetActive(0);
  owners[1]->SetActive(0);
  EXPECT_EQ(KeyboardFocus::Holder(), focus[1].get()) << "no other active owner: the holder stays";
}

TEST_F(Focus, KeysWaitForTheHoldersOwnFlagAndNoHolderDropsThem) {
  plat::injectText("x");
  Step();
  EXPECT_TRUE(KeysOf(0).empty() && KeysOf(1).empty() && KeysOf(2).empty());
  EXPECT_EQ(xKeyQueueCount(), 0) << "taken from the queue and dropped";
  focus[0]->TakeFocus();
  focus[0]->TakeFocus();
  EXPECT_EQ(owners[0]->Only({ET_FocusGained}).size(), 1u) << "a second take sends no second notice";
  // This switches off the focus object itself; the owner stays active.
  focus[0]->SetActive(0);
  plat::injectText("y");
  Step();
  EXPECT_TRUE(KeysOf(0).empty()) << "the instance's own flag is clear";
  focus[0]->SetActive(1);
  focus[0]->TakeFocus();
  plat::injectText("z");
  Step();
  EXPECT_EQ(KeysOf(0), (std::vector<int32_t>{'z'}));
}

TEST_F(Focus, FlushedKeysAreGone) {
  focus[0]->TakeFocus();
  // Pushed straight into the queue, past the window, so a key is waiting without a Step that would
  // already deliver it.
  xKeyQueuePush('q');
  master->FlushEvents();
  EXPECT_EQ(xKeyQueueCount(), 0);
  Step();
  EXPECT_TRUE(KeysOf(0).empty());
}

}  // namespace
