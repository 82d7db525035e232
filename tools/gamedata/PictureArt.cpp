/*
 * Builds a sprite from one picture of the table and the PNG files the drawing script left for it.
 * BuildSprite sizes the frame list, then for each frame of each run loads the image, checks its
 * size and adds a box for it, followed by one sub-item per label or field. PaletteIndex stands
 * apart and matches an RGB colour to the built-in palette. BuildSprite expects a table that has
 * passed CheckTable, since it indexes frames and styles unchecked.
 */
#include "PictureArt.h"

#include <algorithm>
#include <string>

#include "duvo/gfx/DefaultPalette.h"
#include "ArtLayout.h"
#include "duvo/gfx/FieldStyle.h"

namespace gamedata {
namespace {

constexpr int16_t kPartFlags = 0x0100;     // layer 1
constexpr int16_t kSubItemFlags = 0x0120;  // layer 1, drawn by the text fields
constexpr int16_t kHoldCueTag = 4 << 2;      // kind 4: the animation holds at this frame

}  // namespace

uint8_t PaletteIndex(uint32_t rgb) {
  const uint8_t* table = xDefaultPalette();
  const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
  int best = 1;
  long bestDistance = -1;
  // Starts at 1 because index 0 is the transparent one. A tie keeps the lower index, as only a
  // strictly smaller distance replaces the best.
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

bool BuildSprite(const Picture& picture, const std::string& artFolder, off4tool::Sprite* out, std::string* error) {
  off4tool::Sprite sprite;
  int frames = 0;
  // The highest frame of any run sets the length, as runs may come in any order. Runs 1-3 and 5-6
  // give six frames, and frame 4 keeps exists = false, the gap that parts the two runs.
  for (const Run& r : picture.runs) frames = std::max(frames, r.Last());
  sprite.frames.assign(size_t(frames), off4tool::Frame{});
  for (off4tool::Frame& f : sprite.frames) f.exists = false;
  for (const Run& run : picture.runs) {
    for (int i = 0; i < run.count; ++i) {
      const int number = run.first + i;
      off4tool::Frame& frame = sprite.frames[size_t(number - 1)];
      frame.exists = true;
      frame.left = int16_t(run.rect.left);
      frame.top = int16_t(run.rect.top);
      // Only the right and bottom edges grow, so the corner stays put: a 100 x 40 run with grow 4
      // 2 is 112 x 46 at i = 3. The PNG must have exactly that size.
      frame.right = int16_t(run.rect.right + run.growX * i);
      frame.bottom = int16_t(run.rect.bottom + run.growY * i);
      const int width = frame.right - frame.left, height = frame.bottom - frame.top;
      const std::string path = ArtFramePath(artFolder, picture.id, number);
      off4tool::Image image;
      std::string why;
      if (!off4tool::readIndexedPng(path, &image, &why)) {
        *error = "picture " + std::to_string(picture.id) + " frame " + std::to_string(number) + ": " + why;
        return false;
      }
      if (image.width != width || image.height != height) {
        *error = path + " is " + std::to_string(image.width) + " x " + std::to_string(image.height) + ", not " +
                 std::to_string(width) + " x " + std::to_string(height);
        return false;
      }
      sprite.parts.push_back(std::move(image));
      off4tool::PartUse box;
      // Holds counts from the run's first frame, so "holds 0,2" on a run starting at 5 marks
      // frames 5 and 7.
      box.flags = static_cast<int16_t>(kPartFlags | (run.Holds(i) ? kHoldCueTag : 0));
      box.right = int16_t(width);
      box.bottom = int16_t(height);
      // Taken after the push, so part numbers start at 1.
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
          // A label already carries its style id, while a field below carries an index that must
          // go through kFieldStyles to get one.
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
  *out = std::move(sprite);
  return true;
}

}  // namespace gamedata
