/*
 * Draws test pictures from named patterns and packs them as the body of a lossless bitmap tag. The
 * caller sets id, format, alpha flag and size in a BitmapTable, MakeBitmap fills its pixels, and
 * LosslessBody then encodes that same table, so the two must run in this order.
 */
#include "tools/swf/swf_bitmap.h"

#include <zlib.h>

#include <algorithm>
#include <map>

namespace swf {
namespace {

uint32_t Rgb(int r, int g, int b) { return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

uint32_t PatternColour(const std::string& pattern, int x, int y, int w, int h) {
  if (pattern == "ramp") {
    // A picture one pixel wide or high takes 0 here instead of dividing by zero.
    int r = w > 1 ? x * 255 / (w - 1) : 0, g = h > 1 ? y * 255 / (h - 1) : 0;
    return Rgb(r, g, 255 - r);
  }
  static const uint32_t kFour[4] = {Rgb(230, 40, 40), Rgb(40, 200, 60), Rgb(30, 60, 220), Rgb(240, 220, 30)};
  // Each row of cells starts two colours further on, so the cell at x = 4, y = 4 gets colour 1 + 2
  // = 3.
  if (pattern == "checker") return kFour[((x / 4) + (y / 4) * 2) % 4];
  // x * 2 / w is 0 in the left half and 1 in the right; with w = 5, column 2 still counts as left.
  return kFour[(x * 2 / std::max(1, w)) + 2 * (y * 2 / std::max(1, h))];
}

// A name not listed here, the empty one included, gives full opacity.
int Alpha(const std::string& alpha, int x, int y, int w) {
  if (alpha == "ramp") return w > 1 ? x * 255 / (w - 1) : 255;
  if (alpha == "half") return 128;
  if (alpha == "holes") return ((x / 4) + (y / 4)) % 3 == 0 ? 0 : 255;
  return 255;
}

// Premultiplied as the movie stores it: each colour scaled by alpha / 255, rounded.
uint32_t Premultiply(uint32_t c, int a) {
  // Adding 127 rounds to nearest: 200 at alpha 128 is 25727 / 255 = 100.
  auto s = [a](uint32_t v) { return (v * uint32_t(a) + 127) / 255; };
  return uint32_t(a) << 24 | s((c >> 16) & 0xFF) << 16 | s((c >> 8) & 0xFF) << 8 | s(c & 0xFF);
}

// Shifting the result right by 3 gives k back, so LosslessBody recovers the same 5 bits: 31
// becomes 255 and 1 becomes 15.
uint32_t Expand5(uint32_t k) { return k ? 8 * k + 7 : 0; }

void Put16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

bool MakeBitmap(const std::string& pattern, const std::string& alpha, BitmapTable& t, std::string& error) {
  if (pattern != "ramp" && pattern != "checker" && pattern != "quads") return error = "unknown pattern '" + pattern + "'", false;
  // The limits also keep products such as x * 255 well inside an int.
  if (t.width <= 0 || t.height <= 0 || t.width > 4096 || t.height > 4096) return error = "bitmap size out of range", false;
  t.pixels.resize(size_t(t.width) * t.height);
  std::map<uint32_t, int> colours;
  for (int y = 0; y < t.height; ++y) {
    for (int x = 0; x < t.width; ++x) {
      uint32_t c = PatternColour(pattern, x, y, t.width, t.height);
      // The pixels hold what a reader gets back from 5 bits, not the drawn colour: 230 becomes 28
      // and then 231.
      if (t.format == 4) {
        c = 0xFF000000u | Expand5(((c >> 16) & 0xFF) >> 3) << 16 | Expand5(((c >> 8) & 0xFF) >> 3) << 8 | Expand5((c & 0xFF) >> 3);
      }
      c = t.withAlpha ? Premultiply(c, Alpha(alpha, x, y, t.width)) : c;
      t.pixels[size_t(y) * t.width + x] = c;
      // The map serves as a set. It counts colours after premultiplying, so one colour at two
      // alphas usually takes two places.
      colours[c] = 0;
    }
  }
  if (t.format == 3 && colours.size() > 256) return error = "a colour-mapped bitmap holds at most 256 colours", false;
  return true;
}

std::vector<uint8_t> LosslessBody(const BitmapTable& t) {
  std::vector<uint8_t> raw;
  std::map<uint32_t, int> index;
  if (t.format == 3) {
    for (uint32_t c : t.pixels) index.emplace(c, 0);
    int i = 0;
    // The map is sorted by colour, so numbering it in this loop makes each index equal to the
    // position of its entry in the colour table.
    for (auto& [c, n] : index) {
      n = i++;
      raw.push_back(static_cast<uint8_t>(c >> 16));
      raw.push_back(static_cast<uint8_t>(c >> 8));
      raw.push_back(static_cast<uint8_t>(c));
      if (t.withAlpha) raw.push_back(static_cast<uint8_t>(c >> 24));
    }
  }
  for (int y = 0; y < t.height; ++y) {
    // Rows are padded to a multiple of 4 bytes counted from here, so the colour table's length
    // does not matter. Five 15-bit pixels take 10 bytes and become 12.
    size_t rowStart = raw.size();
    for (int x = 0; x < t.width; ++x) {
      uint32_t c = t.pixels[size_t(y) * t.width + x];
      if (t.format == 3) {
        raw.push_back(static_cast<uint8_t>(index[c]));
      } else if (t.format == 4) {
        // 15-bit big-endian words: 0RRRRRGG GGGBBBBB.
        uint32_t v = (((c >> 16) & 0xFF) >> 3) << 10 | (((c >> 8) & 0xFF) >> 3) << 5 | ((c & 0xFF) >> 3);
        raw.push_back(static_cast<uint8_t>(v >> 8));
        raw.push_back(static_cast<uint8_t>(v));
      } else {
        // Alpha (or padding), red, green, blue.
        raw.push_back(t.withAlpha ? static_cast<uint8_t>(c >> 24) : 0);
        raw.push_back(static_cast<uint8_t>(c >> 16));
        raw.push_back(static_cast<uint8_t>(c >> 8));
        raw.push_back(static_cast<uint8_t>(c));
      }
    }
    while ((raw.size() - rowStart) % 4) raw.push_back(0);
  }
  // compressBound gives the worst case; compress2 then stores the real length in packedSize, and
  // the buffer is cut to it.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9);
  packed.resize(packedSize);
  std::vector<uint8_t> body;
  // The fields from here on stay uncompressed in front of the packed data.
  Put16(body, t.id);
  body.push_back(static_cast<uint8_t>(t.format));
  Put16(body, t.width);
  Put16(body, t.height);
  // Stored as count minus one, so that 256 colours fit in a byte.
  if (t.format == 3) body.push_back(static_cast<uint8_t>(index.size() - 1));
  body.insert(body.end(), packed.begin(), packed.end());
  return body;
}

}  // namespace swf
