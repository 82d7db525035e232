#pragma once
// Writes 'off4' sprite resources: parts coded as skip/copy runs and packed
// with the format's LZ77 variant (4096-byte window), frames of part entries,
// all numbers big-endian. Written from the format alone, so the tests check
// the game's reader against an independent writer.

#include <cstdint>
#include <string>
#include <vector>

namespace off4tool {

// An 8-bit image; pixel 0 is transparent.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // row-major, top row first
};

struct PartUse {
  int16_t flags = 0x0100;  // bit 0/1 mirror, bits 2-4 kind tag, 0x20 sub-item, high byte layer
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  int16_t part = 1;
};

struct Frame {
  bool exists = true;
  int16_t alias = 0;
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  std::vector<PartUse> parts;
};

struct Sprite {
  std::vector<Frame> frames;  // frame k is frames[k - 1]
  std::vector<Image> parts;   // part p is parts[p - 1]
  int16_t threshold = 0x7FFF; // parts numbered above it are translucent
  int recordWords = 0;        // 0: 6 + 6 x the largest part count
};

// The runs of an image: pairs of a skip count and a copy count with its bytes.
std::vector<uint8_t> encodeRuns(const Image& image);
// The compressed stream: three plain bytes, flag groups, the end marker.
std::vector<uint8_t> compress(const std::vector<uint8_t>& data);
// The whole resource.
std::vector<uint8_t> buildOff4(const Sprite& sprite);

// An indexed (palette) 8-bit PNG; false with a reason for anything else.
bool readIndexedPng(const std::string& path, Image* image, std::string* error);
// A sprite from a table description (see off4enc.cpp); false with a reason.
bool readDescription(const std::string& path, Sprite* sprite, std::string* error);

}  // namespace off4tool
