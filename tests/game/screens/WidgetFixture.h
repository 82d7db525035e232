#pragma once
// What the widget tests run on: the screen window over the placeholder data
// (ScreensFixture), the masters a game client makes (mouse, keyboard focus,
// a silent sound player with the effects loaded), a parent that records
// every notice it gets, input injected into the game's window the way the
// window system delivers it, the game thread's pump, and golden images of
// parts of the window.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "duvo/gfx/MouseInput.h"
#include "game/core/xKeyQueue.h"
#include "game/core/xPump.h"
#include "game/screens/presentation/KeyboardFocus.h"
#include "game/screens/sound/SoundEffectSet.h"
#include "game/screens/widgets/ButtonStyle.h"
#include "plat/input.h"

namespace widgettest {

using screentest::StepClock;

// A parent that keeps a copy of every event it handles, in order.
class Parent : public EventHandler {
 public:
  explicit Parent(EventHandler* parent) : EventHandler(parent) {}
  int HandleEvent(Msg& event) override {
    events.push_back(event);
    return 0;
  }
  std::vector<int32_t> Codes(std::initializer_list<int32_t> only = {}) const {
    std::vector<int32_t> out;
    for (const Msg& m : events) {
      bool keep = only.size() == 0;
      for (int32_t c : only) keep = keep || m.GetCode() == c;
      if (keep) out.push_back(m.GetCode());
    }
    return out;
  }
  int Count(int32_t code) const {
    int n = 0;
    for (const Msg& m : events) n += m.GetCode() == code;
    return n;
  }
  const Msg* Last(int32_t code) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->GetCode() == code) return &*it;
    return nullptr;
  }
  void Clear() { events.clear(); }
  std::vector<Msg> events;
};

inline bool UpdateGoldens() {
  const char* v = std::getenv("ZEV_UPDATE_GOLDEN");
  return v && std::string(v) == "1";
}

class WidgetTest : public ::testing::Test {
 protected:
  explicit WidgetTest(int width = 640, int height = 480) : width_(width), height_(height) {}
  void SetUp() override {
    StepClock::install();
    screentest::ChooseSound(withSound_);
    screen = std::make_unique<screentest::Screen>(&root, width_, height_);
    // The game's own faces, as the game client loads them, so that texts
    // look the same whatever ran before in the process.
    ASSERT_EQ(xGuard([&] {
                screen->master->LoadFont("Fonts\\Zant____.ttf");
                screen->master->LoadFont("Fonts\\Zantsb__.ttf");
              }),
              0);
    mouse = std::make_unique<MouseInput>(&root, true);
    focus = std::make_unique<KeyboardFocus>(&root, 1);
    ASSERT_EQ(xGuard([&] { sound = GetSoundPlayer(&root, 1); }), 0);
    ASSERT_NE(sound, nullptr);
    sound->Start();
    effects = std::make_unique<SoundEffectSet>(&root, 1);
    effects->Attach();
    effects->PreloadAll();
    parent = std::make_unique<Parent>(&root);
    plat::setFocus(GetMainWindowHandle());
    xKeyQueueClear();
  }
  void TearDown() override {
    parent.reset();
    effects.reset();
    delete sound;
    sound = nullptr;
    ResetSoundVariant();
    focus.reset();
    mouse.reset();
    screen.reset();
    DestroyButtonStyles();
    StepClock::remove();
  }

  // One pass of the game thread's loop: the clock moves, the game's pump
  // takes one message (keys first, then mouse) through its dispatcher (mouse
  // to the widgets, keys to the key queue, Esc to the application unless the
  // control panel is up), then the tree runs once.
  void Step(int n = 1, uint32_t ms = 33) {
    for (int i = 0; i < n; ++i) {
      StepClock::now += ms;
      if (withSound_) plat::advanceNullAudio(ms);
      xPumpMessage();
      root.execute();
    }
  }
  // Passes without moving the clock until no message is left (and two more,
  // so what the last one caused has reached the recording parent).
  void Drain() {
    plat::MSG msg;
    for (int i = 0; i < 100 && plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_NOREMOVE); ++i) Step(1, 0);
    Step(2, 0);
  }
  // Steps until the condition holds (at most `limit` steps); true when it did.
  bool Until(const std::function<bool()>& done, int limit = 200, uint32_t ms = 33) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Step(1, ms);
    }
    return done();
  }
  bool UntilEvent(int32_t code, int limit = 200) {
    return Until([&] { return parent->Count(code) > 0; }, limit);
  }

  plat::HWND Window() const { return GetMainWindowHandle(); }
  void Press(int x, int y) { plat::injectMouseButton(Window(), x, y, true, true); }
  void Release(int x, int y) { plat::injectMouseButton(Window(), x, y, true, false); }
  void Move(int x, int y) { plat::injectMouseMove(Window(), x, y); }
  void Click(int x, int y) {
    Move(x, y);
    Press(x, y);
    Release(x, y);
  }
  void Type(const std::string& text) { plat::injectText(text); }
  void Key(plat::UINT virtualKey) { plat::injectKeyPress(virtualKey); }

  uint32_t Pixel(int x, int y) { return screen->Pixel(x, y); }

  // The window's pixels inside `r` against tests/game/screens/golden/NAME.png;
  // a missing golden fails, and is written only when ZEV_UPDATE_GOLDEN=1.
  void ExpectGolden(const std::string& name, xRect r) {
    screen->Capture();
    std::vector<uint32_t> rgb;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) rgb.push_back(screen->At(x, y));
    const std::string golden = screentest::sourceDir() + "/tests/game/screens/golden/" + name + ".png";
    if (UpdateGoldens()) {
      ASSERT_TRUE(plat::savePng(golden, rgb.data(), r.Width(), r.Height(), r.Width() * 4));
      return;
    }
    std::vector<uint32_t> expected;
    int w = 0, h = 0;
    ASSERT_TRUE(plat::loadPng(golden, &expected, &w, &h)) << "missing golden " << golden;
    ASSERT_EQ(w, r.Width()) << name;
    ASSERT_EQ(h, r.Height()) << name;
    int differing = 0;
    for (size_t i = 0; i < rgb.size(); ++i) differing += (expected[i] & 0xFFFFFF) != rgb[i];
    if (differing)
      plat::savePng(golden.substr(0, golden.size() - 4) + "-FAILED.png", rgb.data(), r.Width(), r.Height(),
                    r.Width() * 4);
    EXPECT_EQ(differing, 0) << name << ": see " << golden;
  }

  screentest::GameData data;
  EventHandler root{nullptr};
  std::unique_ptr<screentest::Screen> screen;
  std::unique_ptr<MouseInput> mouse;
  std::unique_ptr<KeyboardFocus> focus;
  SoundPlayer* sound = nullptr;
  std::unique_ptr<SoundEffectSet> effects;
  std::unique_ptr<Parent> parent;
  // The mixer on the null wave-out device instead of the silent player
  // (set by a fixture's constructor).
  bool withSound_ = false;

 private:
  int width_, height_;
};

// The nearest entry of the game's palette to an RGB colour (the art's
// pixels are palette indices; the window shows the entries' colours).
uint32_t PaletteColour(uint32_t rgb);

}  // namespace widgettest
