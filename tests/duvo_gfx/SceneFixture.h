#pragma once
// A scene over a recording target: the target keeps its own 8-bit picture
// of what was copied to it and the list of copied rectangles per Update.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GfxFixture.h"
#include "duvo/gfx/SpriteScene.h"
#include "duvo/gfx/xDrawable.h"

namespace gfxtest {

class RecordingScreen : public WinScreenCanvas {
 public:
  RecordingScreen(int w, int h) : picture(makeCanvas(w, h)) { SetPalette(xDefaultPalette()); }
  void CopyFrom(const xRect* dstRect, xCanvas* src, const xRect* srcRect) override {
    copied.push_back(*dstRect);
    auto* from = static_cast<WinOffscreenCanvas*>(src);
    for (int y = 0; y < srcRect->Height(); ++y)
      for (int x = 0; x < srcRect->Width(); ++x)
        picture->Row(dstRect->top + y)[dstRect->left + x] = from->Row(srcRect->top + y)[srcRect->left + x];
  }
  // Each area recorded as a copy of its own.
  void CopyAreasFrom(xCanvas* src, const xRect* areas, int count, int16_t dx, int16_t dy) override {
    xCanvas::CopyAreasFrom(src, areas, count, dx, dy);
  }
  int64_t CopiedArea() const {
    int64_t a = 0;
    for (const xRect& r : copied) a += static_cast<int64_t>(r.Width()) * r.Height();
    return a;
  }
  std::unique_ptr<WinOffscreenCanvas> picture;
  std::vector<xRect> copied;
};

// Fills its rectangle with the colour index in param; counts its draws.
class Box : public xDrawable {
 public:
  void Draw(WinOffscreenCanvas* canvas, const xRect* at, int16_t, int, int32_t param) override {
    ++draws;
    for (int y = std::max<int>(at->top, 0); y < std::min<int>(at->bottom, canvas->Height()); ++y)
      for (int x = std::max<int>(at->left, 0); x < std::min<int>(at->right, canvas->Width()); ++x)
        canvas->Row(y)[x] = static_cast<uint8_t>(param);
  }
  int draws = 0;
};

inline std::string rectText(const std::vector<xRect>& rects) {
  std::ostringstream out;
  for (const xRect& r : rects) out << r.left << " " << r.top << " " << r.right << " " << r.bottom << "\n";
  return out.str();
}

// A text golden beside the images (same rules).
inline void expectGoldenText(const std::string& name, const std::string& text) {
  const std::string path = sourceDir() + "/tests/duvo_gfx/golden/" + name + ".txt";
  if (const char* update = std::getenv("ZEV_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream(path) << text;
    return;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in.good()) << "missing golden " << path;
  std::stringstream expected;
  expected << in.rdbuf();
  if (expected.str() != text) std::ofstream(path.substr(0, path.size() - 4) + "-FAILED.txt") << text;
  EXPECT_EQ(expected.str(), text) << name;
}

}  // namespace gfxtest
