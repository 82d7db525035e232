// The application object without a server: the rendezvous of the game
// sign-in and the downloads, the abort event's two waiters, the sponsor
// offers of the ad manager, and the display mode of full screen.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "../shell_core/ShellTestHome.h"
#include "app/ShellApp.h"
#include "core/ShellStrings.h"
#include "FakeGameState.h"
#include "plat/clock.h"
#include "plat/display.h"
#include "plat/module.h"
#include "plat/queue.h"
#include "plat/window.h"
#include "plat/msgbox.h"
#include "plat/sync.h"
#include "plat/thread.h"

namespace {

class ShellAppTest : public shell_test::ShellTestHome {
 protected:
  ShellAppTest() {
    plat::resetMessageBoxAutomation();
    plat::setVirtualDisplay(plat::DisplayMode{1024, 768, 32});
    plat::setDisplayModeChangesRefused(false);
  }
  ~ShellAppTest() override {
    plat::setDisplayModeChangesRefused(false);
    plat::resetMessageBoxAutomation();
  }
  // One application object at a time: the shell's plain functions read the
  // process's current one.
  shell::ShellApp& App() {
    if (!app_) app_ = std::make_unique<shell::ShellApp>();
    return *app_;
  }
  shell::ShellConfig& Config() { return App().Core().MutableConfig(); }
  std::unique_ptr<shell::ShellApp> app_;
};

TEST_F(ShellAppTest, WhicheverOfSignInAndDownloadsEndsLastStartsTheAdsOnce) {
  for (bool downloadsFirst : {true, false}) {
    shell::ShellApp app;
    if (downloadsFirst) {
      app.OnDownloadsDone();
      EXPECT_EQ(app.AdsThreadStarts(), 0);
      app.OnGameLoggedIn();
    } else {
      app.OnGameLoggedIn();
      EXPECT_EQ(app.AdsThreadStarts(), 0);
      app.OnDownloadsDone();
    }
    EXPECT_EQ(app.AdsThreadStarts(), 1) << (downloadsFirst ? "downloads first" : "sign-in first");
    app.OnDownloadsDone();  // the updater may report again
    EXPECT_EQ(app.AdsThreadStarts(), 1);
  }
}

TEST_F(ShellAppTest, StoppingTheServicesReleasesBothWaitersOfTheAbortEvent) {
  // The sign-in thread and the movie thread may wait on it at once.
  std::atomic<int> released{0};
  const plat::HANDLE abort = App().AbortEvent();
  auto waiter = [&]() -> plat::DWORD {
    if (plat::waitForSingleObject(abort, 10000) == plat::WAIT_OBJECT_0) ++released;
    return 0;
  };
  plat::StartedThread first = plat::startThread(waiter), second = plat::startThread(waiter);
  App().StopServices();
  EXPECT_TRUE(plat::joinOrAbandonThread(first.handle, 10000, "first waiter"));
  EXPECT_TRUE(plat::joinOrAbandonThread(second.handle, 10000, "second waiter"));
  plat::closeHandle(first.handle);
  plat::closeHandle(second.handle);
  EXPECT_EQ(released, 2);
}

TEST_F(ShellAppTest, TheFirstAdItemDecidesTheSponsor) {
  struct Case {
    bool movies;
    const char* first;
    const char* expectedSponsor;
    int laterMovieResult;  // what a movie item offered afterwards gives
  };
  const Case cases[] = {
      {true, "AdCache/a1.SWF", "AdCache/a1.SWF", 1},
      {true, "AdCache/banner.gif", "", 1},
      {true, "", "", 1},  // the empty item the ad manager offers when it gives up
      {false, "AdCache/a1.swf", "", 1},  // movies off: no sponsor at all
  };
  for (const Case& c : cases) {
    shell::ShellApp app;
    app.Core().MutableConfig().movies = c.movies;
    app.OfferSponsorAd(c.first, "http://127.0.0.1/end", "");
    EXPECT_EQ(app.SponsorMovie(), c.expectedSponsor) << c.first;
    EXPECT_EQ(app.OfferSponsorAd("AdCache/later.swf", "", ""), c.laterMovieResult) << c.first;
    EXPECT_EQ(app.SponsorMovie(), c.expectedSponsor) << c.first;
  }
}

// A file that failed is told to the member, but not once the shell quits:
// the member has gone, and a box would hold the shutdown up.
TEST_F(ShellAppTest, AFileErrorIsToldUnlessTheShellIsQuitting) {
  struct Case {
    bool quitting;
    size_t boxes;
  };
  const Case cases[] = {{false, 1}, {true, 0}};  // quitting cannot be undone: last
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quitting);
    plat::resetMessageBoxAutomation();
    if (c.quitting) {
      App().Core().RequestQuit();
    } else {
      plat::queueMessageBoxAnswer(plat::IDOK);
    }
    App().ReportFileError("data\\a.gi_", "HTTP/1.1 404 Not Found");
    const auto boxes = plat::recordedMessageBoxes();
    ASSERT_EQ(boxes.size(), c.boxes);
    if (c.boxes) {
      EXPECT_NE(boxes[0].text.find("a.gi_"), std::string::npos) << boxes[0].text;
    }
  }
}

TEST_F(ShellAppTest, WindowedModeNeverChangesTheDisplayMode) {
  Config().fullScreen = false;
  plat::setVirtualDisplay(plat::DisplayMode{1024, 768, 8});  // not even the depth is looked at
  EXPECT_TRUE(App().SetDisplayMode());
  EXPECT_FALSE(App().DisplayModeChanged());
  EXPECT_TRUE(plat::displayModeHistory().empty());
  EXPECT_TRUE(plat::recordedMessageBoxes().empty());
}

TEST_F(ShellAppTest, FullScreenWithoutASizeBecomes800x600AndIsRestoredWhenTheServicesStop) {
  Config().fullScreen = true;
  Config().width = 0;
  Config().height = 600;
  ASSERT_TRUE(App().SetDisplayMode());
  EXPECT_TRUE(App().DisplayModeChanged());
  EXPECT_EQ(plat::getDisplayMode(), (plat::DisplayMode{800, 600, 32}));
  App().StopServices();
  EXPECT_FALSE(App().DisplayModeChanged());
  EXPECT_EQ(plat::getDisplayMode(), (plat::DisplayMode{1024, 768, 32}));
}

TEST_F(ShellAppTest, FullScreenFailuresSayWhyAndChangeNothing) {
  struct Case {
    plat::DisplayMode desktop;
    bool refused;
    std::string text;
  };
  const Case cases[] = {
      {{1024, 768, 8}, false, shell::LoadShellString(114)},
      {{1024, 768, 32}, true, "The application failed to change the display resolution to 640 x 480."},
  };
  Config().fullScreen = true;
  Config().width = 640;
  Config().height = 480;
  for (const Case& c : cases) {
    plat::resetMessageBoxAutomation();
    plat::setVirtualDisplay(c.desktop);
    plat::setDisplayModeChangesRefused(c.refused);
    plat::queueMessageBoxAnswer(plat::IDOK);
    EXPECT_FALSE(App().SetDisplayMode());
    EXPECT_FALSE(App().DisplayModeChanged());
    const auto boxes = plat::recordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, shell::LoadShellString(113));
  }
}

TEST_F(ShellAppTest, AScreenOfTheTargetSizeIsLeftAsItIs) {
  Config().fullScreen = true;
  Config().width = 1024;
  Config().height = 768;
  EXPECT_TRUE(App().SetDisplayMode());
  EXPECT_FALSE(App().DisplayModeChanged());
  EXPECT_TRUE(plat::displayModeHistory().empty());
}

// Full screen, shown: minimizing gives the desktop its own mode back and
// offers the way back to the game; restoring puts the shell's mode on again.
TEST_F(ShellAppTest, MinimizingTheShownFullScreenWindowGivesTheDesktopItsModeBack) {
  Config().fullScreen = true;
  Config().width = 640;
  Config().height = 480;
  Config().movies = false;
  ASSERT_TRUE(App().CreateMainWindow());
  App().StartShowMainThread();
  const plat::DWORD start = plat::tickCount();
  while (!App().MainShown() && plat::tickCount() - start < 10000) (void)plat::waitForMessage(20);
  ASSERT_TRUE(App().MainShown());
  const plat::HWND main = App().MainWindow();
  struct Step {
    const char* name;
    plat::WPARAM size;
    plat::DisplayMode mode;
  };
  const Step steps[] = {{"minimized", plat::SIZE_MINIMIZED, {1024, 768, 32}},
                        {"restored", plat::SIZE_RESTORED, {640, 480, 32}}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    plat::sendMessage(main, plat::WM_SIZE, step.size, 0);
    EXPECT_EQ(plat::getDisplayMode(), step.mode);
  }
}

TEST_F(ShellAppTest, ClosingTheMainWindowAsksTheGameFirstAndPutsTheDesktopsModeBack) {
  shell::ShellApp::Options options;
  options.game.loadLibrary = [](std::string_view, std::string* why) {
    return plat::loadModule(FAKE_GAME_ASKING_MODULE, why);
  };
  shell::ShellApp app(std::move(options));
  app.Core().MutableConfig().width = 640;
  app.Core().MutableConfig().height = 480;
  app.Core().MutableConfig().fullScreen = true;
  ASSERT_TRUE(app.CreateMainWindow());
  ASSERT_TRUE(app.SetDisplayMode());
  ASSERT_TRUE(app.DisplayModeChanged());
  ASSERT_EQ(app.GameHook().Login(), 0);  // binds the game's entry points
  ASSERT_TRUE(app.GameHook().IsLoaded());
  auto state = reinterpret_cast<FakeGameStateProc>(
      plat::getProcAddress(plat::moduleHandle(FAKE_GAME_ASKING_MODULE), "FakeGameState"))();
  const plat::HWND main = app.MainWindow();

  state->allowClose = 0;
  plat::sendMessage(main, plat::WM_CLOSE, 0, 0);
  EXPECT_EQ(state->closeQueries, 1);
  EXPECT_TRUE(plat::isWindow(main)) << "the game refused: everything goes on";
  EXPECT_FALSE(shell::IsQuitting());
  EXPECT_TRUE(app.DisplayModeChanged());

  state->allowClose = 1;
  plat::sendMessage(main, plat::WM_CLOSE, 0, 0);
  EXPECT_EQ(state->closeQueries, 2);
  EXPECT_FALSE(plat::isWindow(main));
  EXPECT_EQ(app.MainWindow(), nullptr);
  EXPECT_TRUE(shell::IsQuitting());
  EXPECT_FALSE(app.DisplayModeChanged());
  EXPECT_EQ(plat::getDisplayMode(), (plat::DisplayMode{1024, 768, 32})) << "the desktop's mode is back";
}

}  // namespace
