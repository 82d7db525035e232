// GIF page images: animations made by gifsicle, every composited frame
// compared with ImageMagick's convert -coalesce of the same file.
#include <gtest/gtest.h>

#include "ImageTools.h"
#include "html/GIFDecoder.h"
#include "html/GIFImage.h"
#include "html/ImageLimits.h"

namespace html::test {
namespace {

void WritePPM(const std::string& path, int w, int h, uint32_t (*colour)(int x, int y)) {
  std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  std::vector<uint8_t> data(head.begin(), head.end());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = colour(x, y);
      data.insert(data.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    }
  WriteBytes(path, data);
}

// Three frames: a full 40 x 30 picture, and two smaller ones whose magenta
// pixels are made transparent by gifsicle.
const std::string& FrameFolder() {
  static const std::string folder = [] {
    std::string f = ImageFolder();
    WritePPM(f + "/f0.ppm", 40, 30, [](int x, int y) { return uint32_t(x * 6) << 16 | uint32_t(y * 8) << 8 | 128u; });
    WritePPM(f + "/f1.ppm", 20, 15,
             [](int x, int y) { return (x + y) % 3 == 0 ? 0xFF00FFu : 0x00C800u | uint32_t(x * 10); });
    WritePPM(f + "/f2.ppm", 16, 16, [](int x, int y) { return x < 8 ? 0xFF00FFu : 0xC80000u | uint32_t(y * 15) << 8; });
    for (const char* n : {"f0", "f1", "f2"}) RunTool("/usr/bin/convert '" + f + "/" + n + ".ppm' '" + f + "/" + n + ".gif'");
    return f;
  }();
  return folder;
}

// gifsicle with per-frame options before each frame file.
std::string MakeAnimation(const std::string& name, const std::string& frames) {
  std::string dir = FrameFolder();
  std::string path = dir + "/" + name + ".gif";
  RunTool("cd '" + dir + "' && /usr/bin/gifsicle --logical-screen 40x30 " + frames + " -o '" + path + "'");
  return path;
}

struct Decoded {
  int width = 0, height = 0;
  std::vector<Picture> images;
  std::vector<std::vector<uint8_t>> masks;
  std::vector<int> delays, disposals;
};

Decoded Decode(const std::vector<uint8_t>& file, int w = 0, int h = 0) {
  Decoded d;
  bool ok = DecodeGIF(file.data(), file.size(), w, h, &d.width, &d.height, [&](const GIFFrame& f) {
    d.images.push_back(f.image);
    d.masks.push_back(f.mask);
    d.delays.push_back(f.delay);
    d.disposals.push_back(f.disposal);
    return true;
  });
  if (!ok) d.images.clear();
  return d;
}

void ExpectFrameLike(const Decoded& d, size_t frame, const RGBAFrame& expected) {
  SCOPED_TRACE("frame " + std::to_string(frame));
  size_t wrong = 0;
  for (size_t i = 0; i < expected.rgb.size(); ++i) {
    bool seeThrough = expected.alpha[i] == 0;
    if (seeThrough != (d.masks[frame][i] != 0) || (!seeThrough && d.images[frame].pixels[i] != expected.rgb[i])) {
      if (wrong++ < 3) ADD_FAILURE() << "pixel " << i % 40 << "," << i / 40;
    }
    // Transparent pixels are black, as drawing through the mask needs.
    if (d.masks[frame][i]) {
      EXPECT_EQ(d.images[frame].pixels[i], 0u);
    }
  }
  EXPECT_EQ(wrong, 0u);
}

TEST(GIFImageTest, FramesMatchConvertCoalesce) {
  struct Case {
    const char* name;
    const char* frames;
    std::vector<int> delays;
  } cases[] = {
      // Transparent pixels of later frames show what the earlier ones painted.
      {"disposal1", "--disposal=none -d 20 f0.gif -d 0 -p 10,5 -t '#ff00ff' f1.gif -d 20 -p 20,10 -t '#ff00ff' f2.gif",
       {20, 50, 20}},
      {"disposal3", "--disposal=none -d 20 f0.gif --disposal=previous -p 10,5 -t '#ff00ff' f1.gif -p 20,10 f2.gif",
       {20, 20, 20}},
      // A first frame that covers part of the screen, with holes: the rest is see-through.
      {"transparentfirst", "--disposal=none -d 20 -p 0,0 -t '#ff00ff' f2.gif -p 10,5 -t '#ff00ff' f1.gif", {20, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = MakeAnimation(c.name, c.frames);
    Decoded d = Decode(ReadBytes(path));
    std::vector<RGBAFrame> expected = ConvertFrames(path, "-coalesce", 40, 30);
    ASSERT_EQ(d.width, 40);
    ASSERT_EQ(d.height, 30);
    ASSERT_EQ(d.images.size(), expected.size());
    EXPECT_EQ(d.delays, c.delays);
    for (size_t i = 0; i < expected.size(); ++i) ExpectFrameLike(d, i, expected[i]);
  }
}

TEST(GIFImageTest, DisposalTwoRestoresThePictureBeforeTheFrame) {
  // Disposal 2 is taken like 3: the frame after it is drawn over the picture
  // as it was before the disposed frame, as a disposal-3 file coalesces.
  const char* frames = "--disposal=none -d 20 f0.gif --disposal=%s -p 10,5 -t '#ff00ff' f1.gif --disposal=none -p 20,10 f2.gif";
  char two[256], three[256];
  std::snprintf(two, sizeof two, frames, "background");
  std::snprintf(three, sizeof three, frames, "previous");
  Decoded d = Decode(ReadBytes(MakeAnimation("disposal2", two)));
  ASSERT_EQ(d.disposals, (std::vector<int>{0, 2, 0}));
  std::vector<RGBAFrame> asThree = ConvertFrames(MakeAnimation("disposal2as3", three), "-coalesce", 40, 30);
  ASSERT_EQ(asThree.size(), 3u);
  for (size_t i = 0; i < 3; ++i) ExpectFrameLike(d, i, asThree[i]);
}

TEST(GIFImageTest, APageGivenSizeScalesEveryFrame) {
  std::string path = MakeAnimation("scaled", "--disposal=none f0.gif -p 10,5 -t '#ff00ff' f1.gif");
  Decoded natural = Decode(ReadBytes(path));
  Decoded d = Decode(ReadBytes(path), 80, 60);
  ASSERT_EQ(d.images.size(), 2u);
  ASSERT_EQ(d.images[1].width, 80);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) {
      ASSERT_EQ(d.images[1].pixels[y * 80 + x], natural.images[1].pixels[(y / 2) * 40 + x / 2]) << x << "," << y;
      ASSERT_EQ(d.masks[1][y * 80 + x], natural.masks[1][(y / 2) * 40 + x / 2]);
    }
}

class RecordingAnimations : public AnimationHost {
 public:
  void StartAnimation(BaseImage* image, unsigned delayMs) override { delays.push_back(delayMs); }
  void StopAnimation(BaseImage* image) override { ++stops; }
  std::vector<unsigned> delays;
  int stops = 0;
};

TEST(GIFImageTest, FramesAdvanceOnTheDisplaysTimersWithTheirDelays) {
  std::vector<uint8_t> file = ReadBytes(MakeAnimation(
      "timers", "--disposal=none -d 20 f0.gif -d 0 -p 10,5 f1.gif -d 20 -p 20,10 f2.gif"));
  RecordingAnimations host;
  {
    GIFImage image(&host);
    ASSERT_TRUE(image.Decode(nullptr, nullptr, file.data(), file.size()));
    EXPECT_TRUE(image.IsReady());
    EXPECT_EQ(image.CurrentFrame(), 0);
    for (int i = 0; i < 3; ++i) image.NextFrame();
    EXPECT_EQ(image.CurrentFrame(), 0);  // wrapped round
    // Delay 20 gives 200 ms, delay 0 gives 500 ms.
    EXPECT_EQ(host.delays, (std::vector<unsigned>{200, 500, 200, 200}));

    // LoadFile decodes into a temporary image that starts no timer, then takes it over.
    host.delays.clear();
    GIFImage loaded(&host);
    ASSERT_TRUE(loaded.LoadFile(nullptr, nullptr, FrameFolder() + "/timers.gif"));
    EXPECT_EQ(loaded.Frames().size(), 3u);
    EXPECT_EQ(host.delays, (std::vector<unsigned>{200}));
  }
  EXPECT_GE(host.stops, 2);
}

TEST(GIFImageTest, HostileFilesAreRefusedWithoutHarm) {
  std::vector<uint8_t> good = ReadBytes(MakeAnimation("hostile", "--disposal=none f0.gif -p 10,5 f1.gif"));
  auto withScreen = [&](int w, int h) {
    std::vector<uint8_t> f = good;
    f[6] = uint8_t(w), f[7] = uint8_t(w >> 8), f[8] = uint8_t(h), f[9] = uint8_t(h >> 8);
    return f;
  };
  // A logical screen of 0 x 0 takes the first frame's extent instead of dividing by it.
  Decoded zero = Decode(withScreen(0, 0));
  EXPECT_EQ(zero.width, 40);
  EXPECT_EQ(zero.height, 30);
  EXPECT_EQ(zero.images.size(), 2u);
  // A screen of 65535 x 65535 would need gigabytes a frame.
  EXPECT_TRUE(Decode(withScreen(65535, 65535)).images.empty());
  // Cut anywhere: never a crash; frames before the cut are kept.
  for (size_t n = 0; n < good.size(); n += 37) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + n);
    Decode(cut);
  }
  std::vector<uint8_t> noise(3000);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 131 + 7);
  EXPECT_TRUE(Decode(noise).images.empty());
  GIFImage image(nullptr);
  EXPECT_FALSE(image.Decode(nullptr, nullptr, noise.data(), noise.size()));
  EXPECT_FALSE(image.IsReady());
}

}  // namespace
}  // namespace html::test
