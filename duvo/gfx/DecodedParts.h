#pragma once
// The decoded pixels of one image's parts, so that redrawing a small area of
// a big part reads only that area. An 'off4' stream runs on from the part's
// first row, so a direct draw of a dirty rectangle near the bottom of a
// backdrop decodes nearly all of it, at every frame that area changes. A part
// is decoded here once, into its bytes and a mask of the pixels its copy runs
// write (skip runs, and pixels past the end of the data, are transparent);
// the total of all images is bounded, past which parts are drawn directly
// again. One image is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class DecodedParts {
 public:
  static constexpr size_t kMaxBytes = 64u << 20;  // all images together

  DecodedParts() = default;
  DecodedParts(const DecodedParts&) = delete;
  DecodedParts& operator=(const DecodedParts&) = delete;
  ~DecodedParts() { Clear(); }

  struct Part {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;   // row by row, width * height
    std::vector<uint8_t> written;  // 0xFF where a copy run wrote the pixel, else 0
    std::vector<uint8_t> rowWhole;  // 1 for a row every pixel of which was written
  };

  // Part `part` (its stream..end, width x height), decoded the first time;
  // null when it would pass the bound.
  const Part* Get(int16_t part, const uint8_t* stream, const uint8_t* end, int width, int height);
  void Clear();

 private:
  std::unordered_map<int16_t, Part> parts_;
  size_t bytes_ = 0;
};
