#include "PictureArt.h"

#include <algorithm>
#include <string>

#include "duvo/gfx/DefaultPalette.h"
#include "duvo/gfx/FieldStyle.h"

namespace gamedata {
namespace {

constexpr uint32_t kPictureColour = 0x1000000;
constexpr int kEdge = 2;
constexpr int kStrip = 4;
constexpr int16_t kPartFlags = 0x0100;     // layer 1
constexpr int16_t kSubItemFlags = 0x0120;  // layer 1, drawn by the text fields
constexpr int16_t kHoldCueTag = 4 << 2;      // kind 4: the animation holds at this frame

// Digits 0-9, three columns by five rows, a bit per pixel (top row first).
constexpr uint16_t kDigits[10] = {0x7B6F, 0x2C97, 0x73E7, 0x72CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};

void put(off4tool::Image& image, int x, int y, uint8_t v) {
  if (x >= 0 && y >= 0 && x < image.width && y < image.height) image.pixels[size_t(y) * image.width + x] = v;
}

void drawNumber(off4tool::Image& image, int number, int x, int y, int scale, uint8_t colour) {
  const std::string text = std::to_string(number);
  for (char c : text) {
    const uint16_t bits = kDigits[c - '0'];
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col)
        if (bits & (1u << (14 - (row * 3 + col))))
          for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx) put(image, x + col * scale + dx, y + row * scale + dy, colour);
    x += 4 * scale;
  }
}

off4tool::Image frameImage(const Run& run, int index, int width, int height, uint8_t fill, uint8_t edge,
                           int frameNumber) {
  off4tool::Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(size_t(width) * height, 0);
  const uint8_t white = PaletteIndex(0xFFFFFF);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool border = x < kEdge || y < kEdge || x >= width - kEdge || y >= height - kEdge;
      uint8_t v = 0;
      if (border) {
        v = edge;
      } else if (run.pattern == "checker") {
        v = ((x / 16) + (y / 16)) % 2 ? edge : fill;
      } else if (run.pattern == "plain") {
        v = fill;
      }
      image.pixels[size_t(y) * width + x] = v;
    }
  }
  // The foot strip shows how far into its run the frame is.
  if (run.count > 1 && height > 3 * kStrip && run.pattern == "plain") {
    const int inner = width - 2 * kEdge;
    const int filled = inner * (index + 1) / run.count;
    for (int y = height - kEdge - kStrip; y < height - kEdge; ++y)
      for (int x = kEdge; x < kEdge + filled; ++x) put(image, x, y, edge);
  }
  const int digits = int(std::to_string(frameNumber).size());
  int scale = 0;
  if (width >= 8 + digits * 8 && height >= 16) {
    scale = 2;
  } else if (width >= 6 + digits * 4 && height >= 9) {
    scale = 1;
  }
  if (scale) drawNumber(image, frameNumber, kEdge + 2, kEdge + 2, scale, white);
  return image;
}

}  // namespace

uint8_t PaletteIndex(uint32_t rgb) {
  const uint8_t* table = xDefaultPalette();
  const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
  int best = 1;
  long bestDistance = -1;
  for (int i = 1; i < 256; ++i) {
    const long dr = table[i * 3] - r, dg = table[i * 3 + 1] - g, db = table[i * 3 + 2] - b;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return static_cast<uint8_t>(best);
}

off4tool::Sprite BuildSprite(const Picture& picture) {
  off4tool::Sprite sprite;
  int frames = 0;
  for (const Run& r : picture.runs) frames = std::max(frames, r.Last());
  sprite.frames.assign(size_t(frames), off4tool::Frame{});
  for (off4tool::Frame& f : sprite.frames) f.exists = false;
  const uint8_t edge = PaletteIndex(picture.edge);
  for (const Run& run : picture.runs) {
    const uint8_t fill = PaletteIndex(run.colour == kPictureColour ? picture.colour : run.colour);
    for (int i = 0; i < run.count; ++i) {
      const int number = run.first + i;
      off4tool::Frame& frame = sprite.frames[size_t(number - 1)];
      frame.exists = true;
      frame.left = int16_t(run.rect.left);
      frame.top = int16_t(run.rect.top);
      frame.right = int16_t(run.rect.right + run.growX * i);
      frame.bottom = int16_t(run.rect.bottom + run.growY * i);
      const int width = frame.right - frame.left, height = frame.bottom - frame.top;
      sprite.parts.push_back(frameImage(run, i, width, height, fill, edge, number));
      off4tool::PartUse box;
      box.flags = static_cast<int16_t>(kPartFlags | (run.Holds(i) ? kHoldCueTag : 0));
      box.right = int16_t(width);
      box.bottom = int16_t(height);
      box.part = int16_t(sprite.parts.size());
      frame.parts.push_back(box);
      for (const TextPlacement& text : run.texts) {
        if (text.labelStyle) {
          off4tool::PartUse use;
          use.flags = kSubItemFlags;
          use.left = int16_t(text.rect.left);
          use.top = int16_t(text.rect.top);
          use.right = int16_t(text.rect.right);
          use.bottom = int16_t(text.rect.bottom);
          use.part = int16_t(text.labelStyle);
          frame.parts.push_back(use);
        }
        for (size_t j = 0; j < text.fields.size(); ++j) {
          off4tool::PartUse use;
          use.flags = kSubItemFlags;
          use.left = int16_t(text.rect.left + text.stepX * int(j));
          use.top = int16_t(text.rect.top + text.stepY * int(j));
          use.right = int16_t(text.rect.right + text.stepX * int(j));
          use.bottom = int16_t(text.rect.bottom + text.stepY * int(j));
          use.part = kFieldStyles[text.fields[j]].id;  // kind 0: drawn straight into the scene
          frame.parts.push_back(use);
        }
      }
    }
  }
  return sprite;
}

}  // namespace gamedata
