#pragma once
// What the screen tests run on: a clock the test steps (the library clock
// and the screen clock together), the placeholder game data behind a real
// resource manager, an object that records what reaches it, the game's
// screen window inside a shell window (headless), and the sound players on
// the null wave-out device.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventHandler.h"
#include "duvo/core/xClock.h"
#include "duvo/core/xError.h"
#include "duvo/gfx/xCanvasHost.h"
#include "duvo/io/xFile.h"
#include "duvo/media/ResourceFileList.h"
#include "duvo/media/SharedConstants.h"
#include "duvo/media/SrfManager.h"
#include "duvo/media/xMixer.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenClock.h"
#include "game/screens/sound/SoundPlayer.h"
#include "plat/display.h"
#include "plat/queue.h"
#include "plat/waveout.h"
#include "plat/window.h"

namespace screentest {

inline std::string gameData() { return ZEV_GAMEDATA_DIR; }
inline std::string sourceDir() { return ZEV_TEST_SOURCE_DIR; }

// The test's clock: starts at 100000 and moves only when told (while
// `freeRunning`, every read moves it by 5 ms, for code that waits on it).
struct StepClock {
  static inline uint32_t now = 100000;
  static inline bool freeRunning = false;
  static uint32_t read() { return freeRunning ? (now += 5) : now; }
  static void install() {
    xSetTickSource(read);
    xSetScreenTickSource(nullptr);
  }
  static void remove() {
    xSetTickSource(nullptr);
    xSetScreenTickSource(nullptr);
  }
};

// One event as a test compares it: the code and argument 0 as a number.
struct Seen {
  int32_t code;
  int32_t arg;
  bool operator==(const Seen&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Seen& s) { return out << "{" << s.code << ", " << s.arg << "}"; }

// Records every event it handles (posted ones when the step reaches it, sent
// ones at once); argument 0 is read as a long, or a short for the clip and
// cel notices.
class Recorder : public EventHandler {
 public:
  explicit Recorder(EventHandler* parent) : EventHandler(parent) {}
  int HandleEvent(Msg& event) override {
    const int32_t code = event.GetCode();
    const bool shortArg = code == ET_ClipStarted || code == ET_ClipFinished || code == ET_CelDone ||
                          code == ET_CelCue || code == ET_Key;
    seen.push_back({code, shortArg ? EventArgs::ShortArg(event) : EventArgs::IntArg(event)});
    return 0;
  }
  std::vector<Seen> Take() {
    std::vector<Seen> out;
    out.swap(seen);
    return out;
  }
  std::vector<Seen> Only(std::initializer_list<int32_t> codes) const {
    std::vector<Seen> out;
    for (const Seen& s : seen)
      for (int32_t c : codes)
        if (s.code == c) out.push_back(s);
    return out;
  }
  std::vector<Seen> seen;
};

// The resource manager over the placeholder data, as the game client sets it up.
class GameData {
 public:
  GameData() {
    xFileStartup(100);
    xGuard([] { xFileAddToSearchPath(xFileSpec((gameData() + "/").c_str())); });
    manager_ = new SrfManager(nullptr);
    manager_->Reserve();
    RegisterResourceFiles();
  }
  ~GameData() {
    delete manager_;
    xFileResetSearchPath();
    xFileCleanup();
  }
  SrfManager& Manager() { return *manager_; }

 private:
  SrfManager* manager_ = nullptr;
};

// A shell window of the given size with the game's screen window in it, and
// the master picture layer that opened it.
class Screen {
 public:
  Screen(EventHandler* root, int width = 640, int height = 480) {
    static const bool registered = [] {
      plat::WindowClass wc;
      wc.className = "ScreensTestShell";
      wc.windowProc = [](plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
        return plat::defWindowProc(h, m, w, l);
      };
      return plat::registerClass(wc) != 0;
    }();
    EXPECT_TRUE(registered);
    shell = plat::createWindow(0, "ScreensTestShell", "shell", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, width,
                               height, nullptr, nullptr, nullptr, nullptr);
    xCanvasHost host;
    host.parent = shell;
    host.right = width;
    host.bottom = height;
    host.pumpOnce = [] {
      plat::MSG msg;
      if (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) plat::dispatchMessage(&msg);
    };
    xSetCanvasHost(host);
    master = new PictureLayer(root, 1);
    StepClock::freeRunning = true;  // the window settles on the clock
    const int16_t code = xGuard([&] { master->Load(-1, crectDefaultBounds, 0, nullptr); });
    StepClock::freeRunning = false;
    EXPECT_EQ(code, 0);
  }
  ~Screen() {
    delete master;
    plat::destroyWindow(shell);
    xSetCanvasHost(xCanvasHost{});
  }
  // The shell window's pixels (0x00RRGGBB), read anew by Capture.
  void Capture() { plat::readWindowPixels(shell, &pixels_, &width_, &height_); }
  uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0xFF000000u;
    return pixels_[static_cast<size_t>(y) * width_ + x] & 0xFFFFFF;
  }
  uint32_t Pixel(int x, int y) {
    Capture();
    return At(x, y);
  }
  plat::HWND shell = nullptr;
  PictureLayer* master = nullptr;

 private:
  std::vector<uint32_t> pixels_;
  int width_ = 0, height_ = 0;
};

// Steps the tree: the clock (and the null sound device) move by `ms`, the
// thread's messages are dispatched, then one step of the root.
inline void Step(EventHandler& root, int count = 1, uint32_t ms = 33, bool sound = false) {
  for (int i = 0; i < count; ++i) {
    StepClock::now += ms;
    if (sound) plat::advanceNullAudio(ms);
    plat::MSG msg;
    while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) plat::dispatchMessage(&msg);
    root.execute();
  }
}

// Sound switched off or on for the next master player.
inline void ChooseSound(bool on) {
  SetSoundOff(on ? 0 : 1);
  ResetSoundVariant();
  plat::stepNullAudioByHand();
  if (on) plat::setNullAudioDevices({plat::defaultNullAudioDevice()});
}

}  // namespace screentest
