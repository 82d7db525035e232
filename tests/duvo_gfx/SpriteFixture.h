#pragma once
// Sprite resources for the tests, made by the independent writer of
// tools/off4, and a sprite holding one.

#include <cstring>
#include <memory>
#include <vector>

#include "duvo/gfx/SpriteImage.h"
#include "duvo/media/xResource.h"
#include "off4_writer.h"

namespace gfxtest {

inline void* resourceBlock(const std::vector<uint8_t>& bytes) {
  void* block = xNewResource(static_cast<uint32_t>(bytes.size()));
  if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
  return block;
}

inline std::unique_ptr<SpriteImage> spriteOf(const std::vector<uint8_t>& bytes, xDrawable* subItems = nullptr) {
  auto sprite = std::make_unique<SpriteImage>();
  sprite->Adopt(resourceBlock(bytes), subItems);
  return sprite;
}

// A w x h image whose pixel is f(x, y).
template <class F>
off4tool::Image image(int w, int h, F f) {
  off4tool::Image img;
  img.width = w;
  img.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.pixels.push_back(static_cast<uint8_t>(f(x, y)));
  return img;
}

// One frame of one part covering it.
inline off4tool::Sprite singlePart(const off4tool::Image& img) {
  off4tool::Sprite s;
  off4tool::Frame f;
  f.right = static_cast<int16_t>(img.width);
  f.bottom = static_cast<int16_t>(img.height);
  off4tool::PartUse u;
  u.right = f.right;
  u.bottom = f.bottom;
  f.parts.push_back(u);
  s.frames.push_back(f);
  s.parts.push_back(img);
  return s;
}

}  // namespace gfxtest
