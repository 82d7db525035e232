/*
 * Builds sprite resources and reads the two inputs they can come from, indexed PNG files and text
 * descriptions. Both readers fill plain structures, which buildOff4 lays out as a header, a frame
 * index, fixed-size frame records, a part table and the packed parts. Each part goes through
 * encodeRuns and then compress, and all of them are packed before the part table is written,
 * because its offsets depend on their sizes. Frame and part numbers start at 1, and 0 in the frame
 * index means no frame.
 */
#include "off4_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace off4tool {

namespace {

// High byte first; a negative number goes out in two's complement, so -2 becomes FF FE.
void put16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  out.push_back(static_cast<uint8_t>(v & 0xFF));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, static_cast<int>(v >> 16));
  put16(out, static_cast<int>(v & 0xFFFF));
}

}  // namespace

// Runs ignore row ends, so a reader needs the width to place them. Pixels 0 0 5 6 0 become 2 2 5
// 6, then 1 0. A count stops at 255: 300 transparent pixels give the pair 255 0, and the next pair
// skips the other 45.
std::vector<uint8_t> encodeRuns(const Image& image) {
  std::vector<uint8_t> out;
  const size_t n = image.pixels.size();
  size_t i = 0;
  while (i < n) {
    size_t skip = 0;
    while (i + skip < n && image.pixels[i + skip] == 0 && skip < 255) ++skip;
    i += skip;
    size_t copy = 0;
    while (i + copy < n && image.pixels[i + copy] != 0 && copy < 255) ++copy;
    out.push_back(static_cast<uint8_t>(skip));
    out.push_back(static_cast<uint8_t>(copy));
    out.insert(out.end(), image.pixels.begin() + static_cast<long>(i), image.pixels.begin() + static_cast<long>(i + copy));
    i += copy;
  }
  // An image without pixels still gets one pair, so its stream is never empty.
  if (out.empty()) out = {0, 0};
  return out;
}

std::vector<uint8_t> compress(const std::vector<uint8_t>& input) {
  // The stream opens with three plain bytes, so shorter input is padded with zeros; the runs of a
  // small transparent image are only two bytes long.
  std::vector<uint8_t> data = input;
  while (data.size() < 3) data.push_back(0);
  std::vector<uint8_t> out(data.begin(), data.begin() + 3);
  // Hash chains over three-byte prefixes, looking back at most 4095 bytes.
  constexpr int kHashSize = 1 << 14;
  // head holds the latest position for each hash and prev the one before it with the same hash; -1
  // ends a chain.
  std::vector<int> head(kHashSize, -1), prev(data.size(), -1);
  // Different bytes may share a hash. That costs only time, since the search compares the bytes
  // themselves.
  auto hash = [&](size_t p) {
    return ((data[p] << 6) ^ (data[p + 1] << 3) ^ data[p + 2]) & (kHashSize - 1);
  };
  auto insert = [&](size_t p) {
    // The last two positions have no three bytes left to hash, and hashing them would read past
    // the end.
    if (p + 2 >= data.size()) return;
    const int h = hash(p);
    prev[p] = head[h];
    head[h] = static_cast<int>(p);
  };
  for (size_t p = 0; p < 3; ++p) insert(p);

  // An index and not a pointer, because out may move as it grows. Starting items at 8 makes the
  // first item open a flag byte.
  size_t flagAt = 0;
  int items = 8;
  auto item = [&](bool match) {
    if (items == 8) {
      flagAt = out.size();
      out.push_back(0);
      items = 0;
    }
    // The first of eight items takes the top bit: matches at items 0 and 3 give 0x90.
    if (match) out[flagAt] |= static_cast<uint8_t>(0x80 >> items);
    ++items;
  };
  size_t pos = 3;
  while (pos < data.size()) {
    size_t bestLen = 0, bestDist = 0;
    if (pos + 2 < data.size()) {
      int tries = 128;
      // Chains run from near to far, so the first candidate out of reach ends the search. The
      // limit of 128 tries bounds the time on repetitive data.
      for (int c = head[hash(pos)]; c >= 0 && tries-- > 0; c = prev[static_cast<size_t>(c)]) {
        const size_t dist = pos - static_cast<size_t>(c);
        if (dist > 4095) break;
        // The match may run past pos into the bytes it produces itself: at distance 1 it repeats
        // one byte. A reader must therefore copy byte by byte. 273 is the longest length the long
        // form can hold, 255 + 18.
        size_t len = 0;
        while (len < 273 && pos + len < data.size() && data[static_cast<size_t>(c) + len] == data[pos + len]) ++len;
        // Being strict, the test keeps the nearest of equally long matches.
        if (len > bestLen) {
          bestLen = len;
          bestDist = dist;
        }
      }
    }
    // Lengths 3 to 17 fit the upper half of the second byte as 1 to 15, and a 0 there announces a
    // third byte with the length less 18. At distance 0x123, length 5 gives 23 31 and length 20
    // gives 23 01 02.
    if (bestLen >= 3) {
      item(true);
      out.push_back(static_cast<uint8_t>(bestDist & 0xFF));
      if (bestLen <= 17) {
        out.push_back(static_cast<uint8_t>(((bestLen - 2) << 4) | (bestDist >> 8)));
      } else {
        out.push_back(static_cast<uint8_t>(bestDist >> 8));
        out.push_back(static_cast<uint8_t>(bestLen - 18));
      }
      // Positions inside the match are entered too, so later matches can start there.
      for (size_t k = 0; k < bestLen; ++k) insert(pos + k);
      pos += bestLen;
    } else {
      item(false);
      out.push_back(data[pos]);
      insert(pos);
      ++pos;
    }
  }
  // A real match has a distance of at least 1, because a position is entered only after its own
  // search.
  item(true);  // the end marker: a match of distance 0
  out.push_back(0);
  out.push_back(0);
  return out;
}

std::vector<uint8_t> buildOff4(const Sprite& sprite) {
  int maxParts = 0;
  for (const Frame& f : sprite.frames)
    if (f.exists) maxParts = std::max<int>(maxParts, static_cast<int>(f.parts.size()));
  // Every record has the same size, set by the frame with the most parts: 3 parts give 6 + 6 x 3 =
  // 24 words.
  const int r = sprite.recordWords ? sprite.recordWords : 6 + 6 * maxParts;
  const int frames = static_cast<int>(sprite.frames.size());
  // Missing frames keep 0 and the others are numbered in order: present, missing, present gives 1,
  // 0, 2. The record loop below must skip the same frames.
  std::vector<int> recordOf(sprite.frames.size(), 0);
  int records = 0;
  for (size_t k = 0; k < sprite.frames.size(); ++k)
    if (sprite.frames[k].exists) recordOf[k] = ++records;
  // The byte position just after the records; the 5 words are this number itself (2), a zero, the
  // record size and the frame count. Two frames of one part each give 2 x (5 + 2 + 2 x 12) = 62.
  const uint32_t n = static_cast<uint32_t>(2 * (5 + frames + records * r));

  std::vector<uint8_t> out;
  put32(out, n);
  put16(out, 0);
  put16(out, r);
  put16(out, frames);
  for (int rec : recordOf) put16(out, rec);
  for (const Frame& f : sprite.frames) {
    if (!f.exists) continue;
    const size_t start = out.size();
    put16(out, f.alias);
    put16(out, f.left);
    put16(out, f.top);
    put16(out, f.right);
    put16(out, f.bottom);
    put16(out, static_cast<int>(f.parts.size()));
    for (const PartUse& u : f.parts) {
      put16(out, u.flags);
      put16(out, u.left);
      put16(out, u.top);
      put16(out, u.right);
      put16(out, u.bottom);
      put16(out, u.part);
    }
    // Fills a frame with fewer parts up to the record size. It would also cut a longer one, so a
    // recordWords set by the caller must have room for the largest frame.
    out.resize(start + static_cast<size_t>(2 * r), 0);
  }
  std::vector<std::vector<uint8_t>> streams;
  for (const Image& image : sprite.parts) streams.push_back(compress(encodeRuns(image)));
  put16(out, static_cast<int>(sprite.parts.size()));
  put16(out, sprite.threshold);
  // Offsets count from the start of the resource, past the part count, the threshold and 8 bytes
  // per part: with n = 62 and two parts the first stream lies at 62 + 4 + 16 = 82.
  uint32_t offset = n + 4 + 8 * static_cast<uint32_t>(sprite.parts.size());
  for (size_t p = 0; p < sprite.parts.size(); ++p) {
    put32(out, offset);
    put16(out, sprite.parts[p].width);
    put16(out, sprite.parts[p].height);
    offset += static_cast<uint32_t>(streams[p].size());
  }
  for (const auto& s : streams) out.insert(out.end(), s.begin(), s.end());
  return out;
}

bool readIndexedPng(const std::string& path, Image* image, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // A file that could not be opened reads as empty and is refused here too.
  if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) {
    *error = "not a PNG file";
    return false;
  }
  auto be32 = [&](size_t p) {
    return (uint32_t{file[p]} << 24) | (uint32_t{file[p + 1]} << 16) | (uint32_t{file[p + 2]} << 8) | file[p + 3];
  };
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> idat;
  for (size_t p = 8; p + 8 <= file.size();) {
    const uint32_t length = be32(p);
    if (length > file.size() - p - 12) {
      *error = "truncated chunk";
      return false;
    }
    const std::string type(reinterpret_cast<const char*>(&file[p + 4]), 4);
    const size_t body = p + 8;
    if (type == "IHDR") {
      if (length < 13) break;
      width = be32(body);
      height = be32(body + 4);
      // Bit depth 8, colour type 3 (palette) and no interlacing; pixels stay palette indices, and
      // the palette itself isn't read.
      if (file[body + 8] != 8 || file[body + 9] != 3 || file[body + 12] != 0) {
        *error = "only 8-bit indexed, non-interlaced PNG files are read";
        return false;
      }
    } else if (type == "IDAT") {
      // The compressed data may be split over several IDAT chunks, which form one zlib stream only
      // when joined.
      idat.insert(idat.end(), file.begin() + static_cast<long>(body), file.begin() + static_cast<long>(body + length));
    } else if (type == "IEND") {
      break;
    }
    p = body + length + 4;
  }
  if (width == 0 || height == 0 || width > 32767 || height > 32767) {
    *error = "bad image size";
    return false;
  }
  // Each row starts with a filter byte: 10 x 4 pixels unpack to 44 bytes.
  std::vector<uint8_t> raw(static_cast<size_t>(height) * (width + 1));
  uLongf rawSize = raw.size();
  if (uncompress(raw.data(), &rawSize, idat.data(), idat.size()) != Z_OK || rawSize != raw.size()) {
    *error = "bad image data";
    return false;
  }
  image->width = static_cast<int>(width);
  image->height = static_cast<int>(height);
  image->pixels.assign(static_cast<size_t>(width) * height, 0);
  // The row above the first one counts as zeros.
  std::vector<uint8_t> previous(width, 0);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t filter = raw[y * (width + 1)];
    uint8_t* row = &raw[y * (width + 1) + 1];
    for (uint32_t x = 0; x < width; ++x) {
      // a is the pixel to the left, b the one above and c the one above left, all with their
      // filters already undone, so rows and pixels must be handled in this order.
      const int a = x ? row[x - 1] : 0, b = previous[x], c = x ? previous[x - 1] : 0;
      int v = row[x];
      switch (filter) {
        case 1: v += a; break;
        case 2: v += b; break;
        case 3: v += (a + b) / 2; break;
        // The Paeth filter takes the neighbour nearest to a + b - c: for 10, 20 and 12 that is 18,
        // so b is added.
        case 4: {
          const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
          v += (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
          break;
        }
        default: break;
      }
      row[x] = static_cast<uint8_t>(v);
    }
    std::memcpy(&image->pixels[y * width], row, width);
    std::memcpy(previous.data(), row, width);
  }
  return true;
}

bool readDescription(const std::string& path, Sprite* sprite, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  const std::string folder = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/'));
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string keyword;
    if (!(words >> keyword)) continue;
    auto fail = [&](const std::string& why) {
      *error = path + ":" + std::to_string(number) + ": " + why;
      return false;
    };
    if (keyword == "threshold") {
      if (!(words >> sprite->threshold)) return fail("threshold needs a number");
    } else if (keyword == "part") {
      size_t p;
      std::string source;
      if (!(words >> p >> source) || p < 1) return fail("part needs a number and a PNG file or 'pixels'");
      // Parts may come in any order; a number that is skipped stays an empty image.
      if (sprite->parts.size() < p) sprite->parts.resize(p);
      Image& image = sprite->parts[p - 1];
      if (source == "pixels") {
        if (!(words >> image.width >> image.height) || image.width < 1 || image.height < 1)
          return fail("pixels needs a width and a height");
        image.pixels.clear();
        unsigned v;
        while (words >> std::hex >> v) image.pixels.push_back(static_cast<uint8_t>(v));
        // Reading stops at the first word that isn't hex, so this count catches bad values as well
        // as too few or too many.
        if (image.pixels.size() != static_cast<size_t>(image.width) * image.height)
          return fail("pixels needs width x height hex values");
      } else {
        std::string why;
        const std::string file = source[0] == '/' ? source : folder + "/" + source;
        if (!readIndexedPng(file, &image, &why)) return fail(file + ": " + why);
      }
    } else if (keyword == "frame") {
      size_t k;
      Frame f;
      if (!(words >> k >> f.left >> f.top >> f.right >> f.bottom) || k < 1)
        return fail("frame needs a number and a rectangle");
      std::string more;
      if (words >> more && more == "alias") words >> f.alias;
      if (sprite->frames.size() < k) {
        size_t old = sprite->frames.size();
        sprite->frames.resize(k);
        // Frame 5 after frame 2 marks 3 and 4 as missing, which buildOff4 writes as 0 in the
        // index.
        for (size_t j = old; j + 1 < k; ++j) sprite->frames[j].exists = false;
      }
      sprite->frames[k - 1] = f;
    } else if (keyword == "use") {
      PartUse u;
      if (sprite->frames.empty()) return fail("use before any frame");
      // The switch back to decimal is needed because std::hex stays set on the stream.
      if (!(words >> std::hex >> u.flags >> std::dec >> u.left >> u.top >> u.right >> u.bottom >> u.part))
        return fail("use needs hex flags, a rectangle and a part number");
      sprite->frames.back().parts.push_back(u);
    } else {
      return fail("unknown keyword " + keyword);
    }
  }
  return true;
}

}  // namespace off4tool
