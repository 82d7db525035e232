// The sprite scene: what each Update restores, redraws and copies.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "SpriteFixture.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/gfx/xRectOps.h"

namespace {

using gfxtest::Box;
using gfxtest::RecordingScreen;

struct SceneSetup {
  SceneSetup(int w = 80, int h = 60) : screen(w, h) {
    const xRect area(0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h));
    scene.Init(&screen, &area);
    scene.Update();  // the first frame copies the black background
    screen.copied.clear();
  }
  RecordingScreen screen;
  SpriteScene scene;
};

bool covered(const std::vector<xRect>& rects, int x, int y) {
  for (const xRect& r : rects)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

TEST(Scene, ANewRecordIsDrawnWholeAndOneWithoutDrawableNever) {
  SceneSetup s;
  Box box;
  const xRect at(10, 10, 30, 20);
  s.scene.AddRecord(&box, 0, &at, 5, 0, 249);
  s.scene.AddRecord(nullptr, 0, &at, 6, 0, 0);
  s.scene.Update();
  EXPECT_EQ(box.draws, 1);
  for (int y = 10; y < 20; ++y)
    for (int x = 10; x < 30; ++x) ASSERT_EQ(gfxtest::pixel(*s.screen.picture, x, y), 249);
  for (int x = 10; x < 30; ++x) EXPECT_TRUE(covered(s.screen.copied, x, 15));
  s.screen.copied.clear();
  s.scene.Update();
  EXPECT_TRUE(s.screen.copied.empty()) << "nothing changed, nothing copied";
  EXPECT_EQ(box.draws, 1);
}

TEST(Scene, RemovingARecordErasesWhereItWasInThePreviousFrame) {
  SceneSetup s;
  Box box;
  xRect at(10, 10, 30, 20);
  const int16_t r = s.scene.AddRecord(&box, 0, &at, 5, 0, 249);
  s.scene.Update();
  at = xRect(40, 30, 60, 40);
  s.scene.SetBounds(r, &at);  // moved, then removed in the same frame
  s.scene.RemoveRecord(r);
  s.screen.copied.clear();
  s.scene.Update();
  for (int y = 10; y < 20; ++y)
    for (int x = 10; x < 30; ++x) ASSERT_EQ(gfxtest::pixel(*s.screen.picture, x, y), 0) << x << "," << y;
  for (const xRect& c : s.screen.copied) EXPECT_FALSE(RectsIntersect(c, xRect(40, 30, 60, 40))) << "never drawn there";
}

TEST(Scene, ChangedInPlaceRedrawsOnlyTheChangedParts) {
  // Frames 1 and 2 share part 1 at the left and differ in the part at the right.
  off4tool::Sprite s;
  s.parts = {gfxtest::image(16, 16, [](int, int) { return 30; }), gfxtest::image(16, 16, [](int, int) { return 40; }),
             gfxtest::image(16, 16, [](int, int) { return 50; })};
  for (int16_t p : {2, 3}) {
    off4tool::Frame f;
    f.right = 60;
    f.bottom = 16;
    f.parts = {{0x0100, 0, 0, 16, 16, 1}, {0x0200, 44, 0, 60, 16, p}};
    s.frames.push_back(f);
  }
  auto sprite = gfxtest::spriteOf(off4tool::buildOff4(s));
  for (int16_t flags : {kRecordChangesInPlace, int16_t{0}}) {
    SceneSetup setup;
    const xRect at(8, 20, 68, 36);
    const int16_t r = setup.scene.AddRecord(sprite.get(), 1, &at, 1, flags, 0);
    setup.scene.Update();
    setup.screen.copied.clear();
    setup.scene.SetItem(r, 2);
    setup.scene.Update();
    EXPECT_EQ(gfxtest::pixel(*setup.screen.picture, 60, 25), 50);
    EXPECT_EQ(gfxtest::pixel(*setup.screen.picture, 10, 25), 30);
    const bool leftCopied = covered(setup.screen.copied, 12, 25);
    if (flags) {
      EXPECT_FALSE(leftCopied) << "the unchanged part stays";
      EXPECT_TRUE(covered(setup.screen.copied, 55, 25));
    } else {
      EXPECT_TRUE(leftCopied) << "redrawn whole without bit 2";
    }
  }
}

TEST(Scene, SetBackgroundFillsRedrawsAndCopiesEverything) {
  SceneSetup s;
  Box box;
  const xRect at(5, 5, 15, 15);
  s.scene.AddRecord(&box, 0, &at, 1, 0, 249);
  s.scene.Update();
  s.screen.copied.clear();
  s.scene.SetBackground(xColor(0, 0, 0xFF));
  s.scene.Update();
  EXPECT_EQ(s.screen.CopiedArea(), 80 * 60);
  EXPECT_EQ(box.draws, 2) << "the record under the new background is drawn again";
  EXPECT_EQ(gfxtest::pixel(*s.screen.picture, 40, 40), 252);
  EXPECT_EQ(gfxtest::pixel(*s.screen.picture, 7, 7), 249);
}

TEST(Scene, DepthOrderAndTheHundredRecordLimit) {
  SceneSetup s;
  Box low, high;
  const xRect a(0, 0, 20, 20), b(10, 10, 30, 30);
  s.scene.AddRecord(&high, 0, &a, 9, 0, 250);
  s.scene.AddRecord(&low, 0, &b, 2, 0, 249);
  s.scene.Update();
  EXPECT_EQ(gfxtest::pixel(*s.screen.picture, 15, 15), 250) << "the deeper record is drawn last";
  for (int i = 2; i < SpriteScene::kMaxRecords; ++i) s.scene.AddRecord(&low, 0, &a, 0, 0, 1);
  EXPECT_EQ(xGuard([&] { s.scene.AddRecord(&low, 0, &a, 0, 0, 1); }), ERR_NO_MEMORY);
}

// A sprite moving past still ones, frame after frame: what the screen shows
// is always what drawing the background and every sprite afresh gives.
// Among them a still sprite whose part blends into what lies under it (a
// pixel blended twice shows brighter, so every pixel under it must be
// restored before it is drawn again), an opaque still sprite under the
// moving one, and a moving sprite partly off the screen.
TEST(Scene, AMovingSpriteLeavesThePictureAFullRedrawGives) {
  off4tool::Sprite glowing = gfxtest::singlePart(gfxtest::image(20, 20, [](int, int) { return 100; }));
  glowing.threshold = 0;  // parts from the first on blend
  const auto glow = gfxtest::spriteOf(off4tool::buildOff4(glowing));
  const auto block = gfxtest::spriteOf(off4tool::buildOff4(gfxtest::singlePart(
      gfxtest::image(20, 20, [](int x, int y) { return 30 + (x * 3 + y) % 40; }))));
  const auto ball = gfxtest::spriteOf(off4tool::buildOff4(gfxtest::singlePart(gfxtest::image(12, 12, [](int x, int y) {
    const int dx = x - 6, dy = y - 6;
    return dx * dx + dy * dy <= 30 ? 200 + (x + y) % 30 : 0;
  }))));
  struct Case {
    const char* name;
    SpriteImage* still;
    int16_t stillDepth;  // the moving ball's depth is 1
    xRect ballAt;
    int16_t dx, dy;
  };
  const Case cases[] = {
      {"under a blending sprite", glow.get(), 5, xRect(10, 22, 22, 34), 3, 0},
      {"over an opaque sprite", block.get(), 0, xRect(10, 22, 22, 34), 3, 1},
      {"partly off the screen", block.get(), 0, xRect(-6, 50, 6, 62), 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneSetup setup(96, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 96; ++x)
        setup.scene.BackBuffer()->Row(y)[x] = static_cast<uint8_t>(((x / 8 + y / 8) % 2) ? 236 : 238);
    setup.scene.CaptureBackground();
    setup.scene.InvalidateAll();
    const xRect stillAt(30, 20, 50, 40);
    setup.scene.AddRecord(c.still, 1, &stillAt, c.stillDepth, 0, 0);
    xRect at = c.ballAt;
    const int16_t moving = setup.scene.AddRecord(ball.get(), 1, &at, 1, kRecordChangesInPlace, 0);
    for (int frame = 0; frame < 14; ++frame) {
      setup.scene.Update();
      auto full = gfxtest::makeCanvas(96, 64);
      full->CopyPixelsFrom(*setup.scene.Background(), xRect(0, 0, 96, 64));
      if (c.stillDepth > 1) ball->Draw(full.get(), &at, 1, 0, 0);
      c.still->Draw(full.get(), &stillAt, 1, 0, 0);
      if (c.stillDepth <= 1) ball->Draw(full.get(), &at, 1, 0, 0);
      int wrong = 0;
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) wrong += gfxtest::pixel(*setup.screen.picture, x, y) != gfxtest::pixel(*full, x, y);
      EXPECT_EQ(wrong, 0) << "pixels unlike a full redraw after frame " << frame;
      RectOffset(&at, c.dx, c.dy);
      setup.scene.SetBounds(moving, &at);
    }
  }
}

TEST(SceneGolden, MovingSpritesAcrossSeveralUpdates) {
  // Three sprites move across a patterned background for four frames; each
  // frame's copied rectangles and the final picture are golden, and the
  // picture equals a full redraw of the same scene.
  off4tool::Sprite s = gfxtest::singlePart(gfxtest::image(12, 12, [](int x, int y) {
    const int dx = x - 6, dy = y - 6;
    return dx * dx + dy * dy <= 30 ? 200 + (x + y) % 30 : 0;
  }));
  auto sprite = gfxtest::spriteOf(off4tool::buildOff4(s));
  SceneSetup setup(96, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 96; ++x) setup.scene.BackBuffer()->Row(y)[x] = static_cast<uint8_t>(((x / 8 + y / 8) % 2) ? 236 : 238);
  setup.scene.CaptureBackground();
  setup.scene.InvalidateAll();
  int16_t records[3];
  for (int i = 0; i < 3; ++i) {
    const xRect at(static_cast<int16_t>(10 + 25 * i), 10, static_cast<int16_t>(22 + 25 * i), 22);
    records[i] = setup.scene.AddRecord(sprite.get(), 1, &at, static_cast<int16_t>(i), kRecordChangesInPlace, 0);
  }
  std::string log;
  for (int frame = 0; frame < 4; ++frame) {
    setup.screen.copied.clear();
    setup.scene.Update();
    log += "frame " + std::to_string(frame) + "\n" + gfxtest::rectText(setup.screen.copied);
    for (int i = 0; i < 3; ++i) {
      const xRect* b = &setup.scene.Record(records[i])->bounds;
      xRect moved = *b;
      RectOffset(&moved, 5 + i, 3 * (i - 1) + 4);
      setup.scene.SetBounds(records[i], &moved);
    }
  }
  gfxtest::expectGoldenText("scene-copies", log);
  gfxtest::expectGolden("scene-frames", *setup.screen.picture);
  // The same picture drawn from scratch.
  auto full = gfxtest::makeCanvas(96, 64);
  full->CopyPixelsFrom(*setup.scene.Background(), xRect(0, 0, 96, 64));
  for (int i = 0; i < 3; ++i) {
    xRect at = setup.scene.Record(records[i])->bounds;
    RectOffset(&at, -(5 + i), -(3 * (i - 1) + 4));  // where the last Update drew it
    sprite->Draw(full.get(), &at, 1, 0, 0);
  }
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 96; ++x) ASSERT_EQ(gfxtest::pixel(*setup.screen.picture, x, y), gfxtest::pixel(*full, x, y));
}

}  // namespace
