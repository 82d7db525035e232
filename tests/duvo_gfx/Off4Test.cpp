// The 'off4' format: the decoder against hand-made streams and against the
// independent writer (round trips), the direct and scaled paths, frames,
// aliases, layers, and damaged resources.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "GfxFixture.h"
#include "SpriteFixture.h"
#include "duvo/gfx/DirtyRectList.h"
#include "duvo/gfx/Off4Decoder.h"

namespace {

using gfxtest::makeCanvas;
using gfxtest::rowOf;

std::vector<uint8_t> decodeAll(const std::vector<uint8_t>& stream) {
  Off4Decoder& d = xOff4Decoder();
  d.Start(stream.data(), stream.data() + stream.size(), 1);
  return std::vector<uint8_t>(d.Window(), d.Window() + d.Written());
}

TEST(Off4Stream, MatchesRepeatBytesByteByByte) {
  // Plain 1 2 3; flag 0x80: a match, distance 1, length code 3 (5 bytes); then the end.
  const std::vector<uint8_t> five = decodeAll({1, 2, 3, 0xC0, 0x01, 0x30, 0x00, 0x00});
  EXPECT_EQ(five, (std::vector<uint8_t>{1, 2, 3, 3, 3, 3, 3, 3}));

  // Eight literals then a long match of 40 at distance 8: the last 8 bytes five times.
  std::vector<uint8_t> s = {10, 11, 12, 0x00, 13, 14, 15, 16, 17, 18, 19, 20, 0xC0, 8, 0x00, 40 - 18, 0, 0};
  const std::vector<uint8_t> out = decodeAll(s);
  ASSERT_EQ(out.size(), 11u + 40u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(out[11 + i], out[3 + i % 8]) << i;

  // A distance before the window's start ends the stream there.
  const std::vector<uint8_t> bad = decodeAll({1, 2, 3, 0x80, 0x09, 0x30, 7});
  EXPECT_EQ(bad, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(Off4Stream, RoundTripThroughTheWriter) {
  std::mt19937 random(19);
  for (int trial = 0; trial < 40; ++trial) {
    const int w = 1 + static_cast<int>(random() % 90), h = 1 + static_cast<int>(random() % 70);
    const int kind = trial % 4;  // noise, runs, stripes, mostly transparent
    auto img = gfxtest::image(w, h, [&](int x, int y) -> int {
      switch (kind) {
        case 0: return static_cast<int>(random() % 256);
        case 1: return (x / 7 + y / 3) % 5 ? 40 + (x / 7) % 3 : 0;
        case 2: return (x % 4) ? 17 : 0;
        default: return random() % 13 == 0 ? 200 : 0;
      }
    });
    auto sprite = gfxtest::spriteOf(off4tool::buildOff4(gfxtest::singlePart(img)));
    auto canvas = makeCanvas(w, h);
    const xRect at(0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h));
    sprite->Draw(canvas.get(), &at, 1, 0, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(gfxtest::pixel(*canvas, x, y), img.pixels[static_cast<size_t>(y * w + x)])
            << "trial " << trial << " at " << x << "," << y;
  }
}

TEST(Off4Stream, WideRowsNeedingMoreThanTheRefillMarginStillDecode) {
  // Rows of 3000 alternating pixels take 9000 decompressed bytes each: more
  // than the window holds at once.
  auto img = gfxtest::image(3000, 3, [](int x, int y) { return (x + y) % 2 ? 9 + y : 0; });
  auto sprite = gfxtest::spriteOf(off4tool::buildOff4(gfxtest::singlePart(img)));
  auto canvas = makeCanvas(3000, 3);
  const xRect at(0, 0, 3000, 3);
  sprite->Draw(canvas.get(), &at, 1, 0, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3000; x += 37) ASSERT_EQ(gfxtest::pixel(*canvas, x, y), img.pixels[y * 3000 + x]) << x;
}

// A part whose runs are given directly (stored as literals after the plain bytes).
std::vector<uint8_t> partWithRuns(int w, int h, const std::vector<uint8_t>& runs) {
  off4tool::Sprite s = gfxtest::singlePart(gfxtest::image(w, h, [](int, int) { return 1; }));
  std::vector<uint8_t> bytes = off4tool::buildOff4(s);
  // Replace the part's stream by an uncompressed one of these runs.
  const uint32_t n = (bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
  const uint32_t offset = (bytes[n + 4] << 24) | (bytes[n + 5] << 16) | (bytes[n + 6] << 8) | bytes[n + 7];
  bytes.resize(offset);
  std::vector<uint8_t> stream(runs.begin(), runs.begin() + 3);
  for (size_t i = 3; i < runs.size(); i += 8) {
    stream.push_back(0);
    for (size_t k = i; k < runs.size() && k < i + 8; ++k) stream.push_back(runs[k]);
  }
  stream.push_back(0x80);
  stream.push_back(0);
  stream.push_back(0);
  bytes.insert(bytes.end(), stream.begin(), stream.end());
  return bytes;
}

TEST(Off4Paths, CopiedZeroIsWrittenDirectButTransparentScaled) {
  // One row of 4: skip 0, copy 4 = 5 0 6 7.
  auto sprite = gfxtest::spriteOf(partWithRuns(4, 1, {0, 4, 5, 0, 6, 7}));
  auto direct = makeCanvas(8, 2, 99);
  const xRect at(0, 0, 4, 1);
  sprite->DrawPart(direct.get(), &at, 1, &direct->Bounds(), 0, 0);
  EXPECT_EQ(rowOf(*direct, 0, 0, 4), (std::vector<int>{5, 0, 6, 7}));
  auto scaled = makeCanvas(8, 2, 99);
  const xRect wide(0, 0, 8, 2);
  sprite->DrawPart(scaled.get(), &wide, 1, &scaled->Bounds(), 0, 0);
  EXPECT_EQ(rowOf(*scaled, 0, 0, 8), (std::vector<int>{5, 5, 99, 99, 6, 6, 7, 7}));
  EXPECT_EQ(rowOf(*scaled, 1, 0, 8), rowOf(*scaled, 0, 0, 8));
}

TEST(Off4Paths, ClipOnTheDirectPathSkipsLeftColumns) {
  auto img = gfxtest::image(10, 4, [](int x, int y) { return 1 + x + 10 * y; });
  auto sprite = gfxtest::spriteOf(off4tool::buildOff4(gfxtest::singlePart(img)));
  auto canvas = makeCanvas(20, 8);
  const xRect at(5, 2, 15, 6), clip(8, 0, 20, 8);
  sprite->DrawPart(canvas.get(), &at, 1, &clip, 0, 0);
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(rowOf(*canvas, 2 + y, 5, 8), (std::vector<int>{0, 0, 0}));
    for (int x = 3; x < 10; ++x) EXPECT_EQ(gfxtest::pixel(*canvas, 5 + x, 2 + y), 1 + x + 10 * y);
  }
}

// A part is decoded once and then drawn from its decoded pixels: every draw,
// however clipped, leaves transparent pixels (0 in the image, skip runs)
// alone and writes the others, as the first draw did.
TEST(Off4Paths, RedrawsOfAPartAnyClipGiveTheImagesPixels) {
  auto img = gfxtest::image(40, 30, [](int x, int y) { return (x * 7 + y * 3) % 5 == 0 ? 0 : 1 + (x + 40 * y) % 200; });
  auto sprite = gfxtest::spriteOf(off4tool::buildOff4(gfxtest::singlePart(img)));
  const xRect at(3, 4, 43, 34);
  const xRect clips[] = {xRect(0, 0, 50, 40), xRect(10, 25, 30, 32), xRect(0, 33, 50, 34), xRect(20, 0, 21, 40)};
  for (const xRect& clip : clips) {
    auto canvas = makeCanvas(50, 40, 99);
    sprite->DrawPart(canvas.get(), &at, 1, &clip, 0, 0);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 50; ++x) {
        const bool inside = x >= std::max(at.left, clip.left) && x < std::min(at.right, clip.right) &&
                            y >= std::max(at.top, clip.top) && y < std::min(at.bottom, clip.bottom);
        const int source = inside ? img.pixels[static_cast<size_t>((y - at.top) * 40 + (x - at.left))] : 0;
        ASSERT_EQ(gfxtest::pixel(*canvas, x, y), source ? source : 99)
            << "clip " << clip.left << "," << clip.top << " at " << x << "," << y;
      }
  }
}

TEST(Off4Paths, PixelsPastTheEndOfTheDataStayTransparentOnEveryDraw) {
  // Two rows of 4, but the runs cover the first row only: skip 1, copy 3.
  auto sprite = gfxtest::spriteOf(partWithRuns(4, 2, {1, 3, 5, 6, 7}));
  for (int draw = 0; draw < 2; ++draw) {
    auto canvas = makeCanvas(4, 2, 99);
    const xRect at(0, 0, 4, 2);
    sprite->DrawPart(canvas.get(), &at, 1, &canvas->Bounds(), 0, 0);
    EXPECT_EQ(rowOf(*canvas, 0, 0, 4), (std::vector<int>{99, 5, 6, 7})) << draw;
    EXPECT_EQ(rowOf(*canvas, 1, 0, 4), (std::vector<int>{99, 99, 99, 99})) << draw;
  }
}

// Frame 1 of two parts in layers 1 and 5, frame 2 missing, frame 3 an alias
// of frame 1 with a rectangle of its own.
off4tool::Sprite framesWithAnAlias() {
  off4tool::Sprite s;
  s.parts.push_back(gfxtest::image(4, 4, [](int, int) { return 30; }));
  s.parts.push_back(gfxtest::image(4, 4, [](int, int) { return 40; }));
  off4tool::Frame f1;
  f1.right = 100;
  f1.bottom = 10;
  f1.parts = {{0x0100, 0, 0, 4, 4, 1}, {0x0500, 26, 0, 30, 4, 2}};
  off4tool::Frame missing;
  missing.exists = false;
  off4tool::Frame aliased;
  aliased.alias = 1;
  aliased.right = 50;
  aliased.bottom = 50;
  aliased.parts = {{0x0100, 10, 10, 14, 14, 2}};  // its own entry is not used
  s.frames = {f1, missing, aliased};
  return s;
}

TEST(Off4Frames, AliasesLayersAndMirroredPlacement) {
  auto sprite = gfxtest::spriteOf(off4tool::buildOff4(framesWithAnAlias()));
  EXPECT_EQ(sprite->ItemCount(), 3);
  EXPECT_TRUE(sprite->HasItem(1));
  EXPECT_FALSE(sprite->HasItem(2));
  EXPECT_FALSE(sprite->HasItem(4));
  EXPECT_EQ(sprite->FrameRunLength(1), 1);

  const SpritePartList* list = sprite->FramePartList(3, xPoint(0, 0), 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->frame, xRect(0, 0, 50, 50)) << "its own rectangle";
  ASSERT_EQ(list->count, 1) << "its own count";
  EXPECT_EQ(list->parts[0].part, 1) << "record 1's first entry";

  const SpritePartList* mirrored = sprite->FramePartList(1, xPoint(0, 0), 1);
  EXPECT_EQ(mirrored->parts[1].rect.left, 26 + 70) << "dx = frame width - part right";
  EXPECT_EQ(sprite->FindPartByKind(1, 0), 1);

  auto canvas = makeCanvas(100, 10);
  const xRect at(0, 0, 100, 10);
  sprite->HideLayer(0);
  sprite->ShowLayer(5);
  sprite->Draw(canvas.get(), &at, 1, 0, 0);
  EXPECT_EQ(gfxtest::pixel(*canvas, 1, 1), 0) << "layer 1 hidden";
  EXPECT_EQ(gfxtest::pixel(*canvas, 27, 1), 40) << "layer 5 shown again";

  DirtyRectList areas;
  sprite->AddArea(&areas, &at, 1, 0, 0);
  EXPECT_TRUE(areas.Intersects(xRect(1, 1, 2, 2))) << "hidden layers count for areas";
  EXPECT_TRUE(areas.Intersects(xRect(27, 1, 28, 2)));
  xRect bounds;
  sprite->Bounds(&bounds);
  EXPECT_EQ(bounds, xRect(0, 0, 100, 50));
}

bool sameList(const SpritePartList* a, const SpritePartList* b) {
  if (!a || !b) return a == b;
  if (a->alias != b->alias || !(a->frame == b->frame) || a->count != b->count) return false;
  for (int i = 0; i < a->count; ++i)
    if (a->parts[i].flags != b->parts[i].flags || !(a->parts[i].rect == b->parts[i].rect) ||
        a->parts[i].part != b->parts[i].part)
      return false;
  return true;
}

// A frame asked for again, in either of the two lists, at another place or
// mirrored, and after another resource was taken, is what a sprite reading
// it afresh gives; and the list before it stays as it was.
TEST(Off4Frames, ListsAskedForAgainAreTheSameAsReadAfresh) {
  const off4tool::Sprite s = framesWithAnAlias();
  const std::vector<uint8_t> bytes = off4tool::buildOff4(s);
  auto sprite = gfxtest::spriteOf(bytes);
  struct Ask {
    int16_t frame, x, y;
    int flags;
  };
  const Ask asks[] = {{1, 0, 0, 0},  {1, 5, 7, 0},   {3, 2, 2, 0},   {1, 9, 1, 0}, {1, 9, 1, 1},
                      {3, -4, 3, 0}, {1, 1, 1, 1},   {2, 0, 0, 0},   {1, 3, 3, 2}, {3, 32000, -32000, 3},
                      {3, 100, 0, 3}, {1, -7, -7, 0}, {1, -7, -7, 0}};
  const SpritePartList* before = nullptr;
  SpritePartList beforeAsGiven;
  for (const Ask& a : asks) {
    const SpritePartList* got = sprite->FramePartList(a.frame, xPoint(a.x, a.y), a.flags);
    auto fresh = gfxtest::spriteOf(bytes);
    EXPECT_TRUE(sameList(got, fresh->FramePartList(a.frame, xPoint(a.x, a.y), a.flags)))
        << "frame " << a.frame << " at " << a.x << "," << a.y << " flags " << a.flags;
    if (before) {
      EXPECT_TRUE(sameList(before, &beforeAsGiven)) << "the list before frame " << a.frame;
    }
    if (got) {
      before = got;
      beforeAsGiven = *got;
    }
  }
  off4tool::Sprite other = s;
  other.frames[0].parts[1] = {0x0500, 11, 2, 15, 6, 2};
  const std::vector<uint8_t> otherBytes = off4tool::buildOff4(other);
  sprite->Adopt(gfxtest::resourceBlock(otherBytes), nullptr);
  auto fresh = gfxtest::spriteOf(otherBytes);
  EXPECT_TRUE(sameList(sprite->FramePartList(1, xPoint(-7, -7), 0), fresh->FramePartList(1, xPoint(-7, -7), 0)))
      << "the other resource's frame";
}

TEST(Off4Frames, TranslucentPartsBlendDirectAndDrawOpaqueScaled) {
  off4tool::Sprite s = gfxtest::singlePart(gfxtest::image(2, 1, [](int x, int) { return x ? 249 : 250; }));
  s.threshold = 0;  // part 1 is translucent
  auto sprite = gfxtest::spriteOf(off4tool::buildOff4(s));
  auto canvas = makeCanvas(4, 2, 252);  // 0000FF under the part
  const xRect at(0, 0, 2, 1);
  sprite->Draw(canvas.get(), &at, 1, 0, 0);
  // FF0000 + 0000FF = FF00FF (253); 00FF00 + 0000FF = 00FFFF, which only 254 has (not a candidate): index 0.
  EXPECT_EQ(rowOf(*canvas, 0, 0, 2), (std::vector<int>{0, 253}));
  auto mirrored = makeCanvas(4, 2, 252);
  sprite->Draw(mirrored.get(), &at, 1, 1, 0);
  EXPECT_EQ(rowOf(*mirrored, 0, 0, 2), (std::vector<int>{249, 250})) << "mirrored: opaque through the scaled path";
}

TEST(Off4Damage, NumbersOutsideTheResourceDrawNothing) {
  off4tool::Sprite s = gfxtest::singlePart(gfxtest::image(8, 8, [](int x, int y) { return 1 + x + y; }));
  const std::vector<uint8_t> good = off4tool::buildOff4(s);
  struct Damage {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;
  };
  const uint32_t n = (good[0] << 24) | (good[1] << 16) | (good[2] << 8) | good[3];
  const Damage cases[] = {
      {"frame area beyond the end", 0, {0x7F, 0xFF, 0xFF, 0xFF}},
      {"record number beyond the records", 10, {0x00, 0x09}},
      {"part count 500", 10 + 2 + 10, {0x01, 0xF4}},
      {"part table claims 9999 parts", n, {0x27, 0x0F}},
      {"part offset beyond the end", n + 4, {0x7F, 0, 0, 0}},
      {"negative part width", n + 8, {0xFF, 0xF0}},
      {"alias beyond the records", 12, {0x00, 0x33}},
      {"huge frame count", 8, {0x7F, 0xFF}},
  };
  std::vector<uint32_t> whole;
  {
    auto sprite = gfxtest::spriteOf(good);
    auto canvas = makeCanvas(16, 16);
    const xRect at(0, 0, 8, 8);
    for (int16_t frame = -1; frame < 4; ++frame) sprite->Draw(canvas.get(), &at, frame, 0, 0);
    whole = gfxtest::rgbPixels(*canvas);
  }
  for (const Damage& d : cases) {
    std::vector<uint8_t> bytes = good;
    for (size_t k = 0; k < d.bytes.size(); ++k) bytes[d.at + k] = d.bytes[k];
    auto sprite = gfxtest::spriteOf(bytes);
    auto canvas = makeCanvas(16, 16);
    const std::vector<uint32_t> blank = gfxtest::rgbPixels(*canvas);
    const xRect at(0, 0, 8, 8);
    for (int16_t frame = -1; frame < 4; ++frame) sprite->Draw(canvas.get(), &at, frame, 0, 0);
    // Nothing is drawn from outside the resource: a pixel is either left
    // alone or one the undamaged image has there (parts still whole draw).
    const std::vector<uint32_t> drawn = gfxtest::rgbPixels(*canvas);
    for (size_t i = 0; i < drawn.size(); ++i)
      if (drawn[i] != blank[i] && drawn[i] != whole[i]) {
        ADD_FAILURE() << d.what << " drew pixel " << i << " as " << std::hex << drawn[i];
        break;
      }
    DirtyRectList list;
    sprite->AddArea(&list, &at, 1, 0, 0);
    xRect r;
    sprite->Bounds(&r);
    sprite->AllPartsBounds(&r);
  }
  // Truncated resources of every length load and draw without reading past their end.
  for (size_t cut = 0; cut < good.size(); cut += 3) {
    auto sprite = gfxtest::spriteOf(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)));
    auto canvas = makeCanvas(16, 16);
    const xRect at(0, 0, 8, 8), big(0, 0, 16, 16);
    sprite->Draw(canvas.get(), &at, 1, 0, 0);
    sprite->Draw(canvas.get(), &big, 1, 3, 0);
  }
}

}  // namespace

namespace {

// Every input a fuzz run once failed on, drawn the way the fuzz target draws.
TEST(Off4Regressions, FormerFuzzFailuresDrawCleanly) {
  const std::string folder = gfxtest::sourceDir() + "/tests/duvo_gfx/regressions";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto sprite = gfxtest::spriteOf(bytes);
    auto canvas = gfxtest::makeCanvas(96, 64);
    for (int16_t f = 0; f <= std::min<int16_t>(sprite->ItemCount(), 40) + 1; ++f) {
      xRect r;
      sprite->FrameRect(&r, f);
      const xRect scaled(-7, -5, 50, 70);
      for (int flags = 0; flags < 4; ++flags) {
        sprite->Draw(canvas.get(), &r, f, flags, 0);
        sprite->Draw(canvas.get(), &scaled, f, flags, 0);
      }
    }
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
