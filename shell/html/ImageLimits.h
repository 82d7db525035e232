#pragma once
// Bounds on what a page image may cost. Images come from outside, and each
// frame of an animation holds full-size bitmaps, so the pixels of every
// decoder are capped alike.

#include <cstdint>

namespace html {

// Largest picture (decoded, or the size a page asks for) in pixels: 4096 x 4096.
constexpr uint64_t kMaxImagePixels = uint64_t{1} << 24;
// Largest side of a picture.
constexpr int kMaxImageSide = 16384;
// Frames x pixels of one animation, and its frame count; frames past
// either bound are left out (the animation plays the frames before them).
constexpr uint64_t kMaxAnimationPixels = uint64_t{1} << 25;
constexpr int kMaxAnimationFrames = 2048;
// Largest image file LoadFile reads.
constexpr size_t kMaxImageFileBytes = 64u << 20;

inline bool PictureSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= kMaxImagePixels;
}

}  // namespace html
