/*
 * Turns an icon or cursor file held in memory into one picture of 0xAARRGGBB pixels.
 * decodeIconFile checks the header, gathers the directory entries whose bytes lie inside the
 * buffer and picks the one that best fits the wanted size. The signature at the start of that
 * entry's bytes sends it to the PNG or the bitmap decoder, and the hot spot from the directory is
 * added last. If the chosen picture fails to decode, the result is empty; the other entries are
 * not tried.
 */
#include "cursor/icon_file.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "plat/bmp.h"

namespace plat::detail {
namespace {

constexpr int kMaxSide = 256;

// Values are put together byte by byte, so the pointer needs no alignment and the byte order of
// the machine does not matter.
uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t read32(const uint8_t* p) { return read16(p) | (static_cast<uint32_t>(read16(p + 2)) << 16); }
int32_t readSigned32(const uint8_t* p) { return static_cast<int32_t>(read32(p)); }

// Width and height are what the directory claims and serve only to choose an entry; the size of
// the result comes from the decoded picture itself.
struct Entry {
  int width = 0;
  int height = 0;
  int bits = 0;
  POINT hotSpot;
  uint32_t size = 0;
  uint32_t offset = 0;
};

std::optional<CursorImage> decodePng(const uint8_t* data, size_t size) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return std::nullopt;
  // The size is checked before the pixel buffer is allocated, so a tiny file that claims huge
  // dimensions costs no memory.
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words on a little-endian machine
  CursorImage out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.argb.resize(static_cast<size_t>(out.width) * out.height);
  // A row stride of 0 asks libpng for tightly packed rows, which matches the width * height
  // buffer.
  if (!png_image_finish_read(&image, nullptr, out.argb.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  png_image_free(&image);
  return out;
}

// A bitmap picture: the colour part is read as a BMP file of half the stored
// height; the 1-bit AND mask after it makes its set pixels transparent.
std::optional<CursorImage> decodeDib(const uint8_t* data, size_t size) {
  // The fields read below reach up to byte 35, so the 40-byte minimum must be checked first.
  if (size < 40) return std::nullopt;
  const uint32_t headerSize = read32(data);
  const int32_t width = readSigned32(data + 4);
  const int32_t storedHeight = readSigned32(data + 8);
  const uint16_t bits = read16(data + 14);
  const uint32_t compression = read32(data + 16);
  const uint32_t coloursUsed = read32(data + 32);
  // The stored height counts the colour rows and the mask rows together, so it must be even: 64
  // stands for a picture 32 high. Negative heights are refused.
  if (headerSize < 40 || headerSize > size || width <= 0 || width > kMaxSide || storedHeight <= 0 ||
      storedHeight > 2 * kMaxSide || storedHeight % 2 != 0)
    return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
  if (compression != BI_RGB) return std::nullopt;
  const int height = storedHeight / 2;
  // A colour count of 0, or one not below the full table, means the full table: 4 bits with 0
  // gives 16 colours of 4 bytes, so 64 bytes.
  const uint64_t palette = bits <= 8 ? uint64_t{4} * (coloursUsed && coloursUsed < (1u << bits) ? coloursUsed : (1u << bits)) : 0;
  const uint64_t colourBytes = static_cast<uint64_t>(dibStride(width, bits)) * height;
  const uint64_t maskStride = static_cast<uint64_t>(dibStride(width, 1));
  // For 32 x 32 at 4 bits with a 40-byte header: 64 bytes of palette and 32 rows of 16 bytes put
  // the mask at 40 + 64 + 512 = 616.
  const uint64_t maskAt = headerSize + palette + colourBytes;
  if (maskAt > size) return std::nullopt;
  // A missing or cut-off mask does not fail the picture; the colours are then used without it.
  const bool hasMask = maskAt + maskStride * height <= size;

  // A BMP file of the colour part: file header, the header with the real height, palette, pixels.
  std::vector<uint8_t> file(14 + static_cast<size_t>(maskAt));
  file[0] = 'B';
  file[1] = 'M';
  const auto put32 = [&file](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  put32(2, static_cast<uint32_t>(file.size()));
  put32(10, static_cast<uint32_t>(14 + headerSize + palette));
  std::memcpy(file.data() + 14, data, static_cast<size_t>(maskAt));
  // The copied header still holds the doubled height; its height field lies 8 bytes in, after the
  // 14-byte file header.
  put32(14 + 8, static_cast<uint32_t>(height));
  const BmpDecodeResult colour = decodeBmp(file.data(), file.size());
  if (!colour.ok() || colour.image.width != width || colour.image.height != height) return std::nullopt;

  CursorImage out;
  out.width = width;
  out.height = height;
  out.argb = colour.image.pixels;
  // 32-bit pictures carry their own alpha; when every alpha byte is 0 the mask decides.
  bool ownAlpha = false;
  if (bits == 32) {
    const uint8_t* pixels = data + headerSize;
    for (uint64_t i = 0; i < static_cast<uint64_t>(width) * height && !ownAlpha; ++i) ownAlpha = pixels[i * 4 + 3] != 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // The stored rows run from the bottom up, so output row 0 takes its alpha from stored row
        // height - 1.
        const uint8_t alpha = pixels[(static_cast<uint64_t>(height - 1 - y) * width + x) * 4 + 3];
        uint32_t& p = out.argb[static_cast<size_t>(y) * width + x];
        p = (p & 0xFFFFFF) | (static_cast<uint32_t>(ownAlpha ? alpha : 0xFF) << 24);
      }
  }
  // The mask is left aside when the picture has alpha of its own, so soft edges are not cut by the
  // 1-bit mask.
  if (hasMask && !ownAlpha) {
    for (int y = 0; y < height; ++y) {
      // Mask bits run from the high bit down: column 10 tests bit 0x20 of byte 1.
      const uint8_t* row = data + maskAt + maskStride * static_cast<uint64_t>(height - 1 - y);
      for (int x = 0; x < width; ++x)
        if (row[x / 8] & (0x80 >> (x % 8))) out.argb[static_cast<size_t>(y) * width + x] &= 0x00FFFFFF;
    }
  }
  return out;
}

}  // namespace

std::optional<CursorImage> decodeIconFile(const uint8_t* data, size_t size, int wantWidth, int wantHeight) {
  if (!data || size < 6 || read16(data) != 0) return std::nullopt;
  const uint16_t type = read16(data + 2);
  const uint16_t count = read16(data + 4);
  if ((type != 1 && type != 2) || count == 0 || 6 + uint64_t{16} * count > size) return std::nullopt;
  std::vector<Entry> entries;
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* p = data + 6 + size_t{16} * i;
    Entry e;
    // The side is stored in one byte, where 0 stands for 256.
    e.width = p[0] ? p[0] : 256;
    e.height = p[1] ? p[1] : 256;
    e.bits = type == 1 ? read16(p + 6) : 0;
    if (type == 2) e.hotSpot = POINT{read16(p + 4), read16(p + 6)};
    e.size = read32(p + 8);
    e.offset = read32(p + 12);
    // Comparing with size - offset avoids a sum that could wrap. An entry that fails is left out,
    // and the remaining ones can still be used.
    if (e.offset <= size && e.size <= size - e.offset && e.size > 0) entries.push_back(e);
  }
  if (entries.empty()) return std::nullopt;
  // Pairs compare by group first, the lower the better. Wanting 32 x 32 (area 1024) from sides 16,
  // 48 and 64 gives (2, -256), (1, 2304) and (1, 4096), so 48 wins. Apart from the exact match
  // only areas count, not the shape.
  auto score = [&](const Entry& e) {
    // Exact first; then larger pictures (smallest first); then smaller ones (largest first).
    const int64_t area = static_cast<int64_t>(e.width) * e.height, want = static_cast<int64_t>(wantWidth) * wantHeight;
    if (e.width == wantWidth && e.height == wantHeight) return std::make_pair(0, -static_cast<int64_t>(e.bits));
    if (area >= want) return std::make_pair(1, area);
    return std::make_pair(2, -area);
  };
  // The pointer refers into entries, which must not grow from here on. The strict comparison keeps
  // the earlier entry on a tie.
  const Entry* best = &entries[0];
  for (const Entry& e : entries)
    if (score(e) < score(*best)) best = &e;
  const uint8_t* picture = data + best->offset;
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::optional<CursorImage> image = best->size >= 8 && std::memcmp(picture, kPng, 8) == 0
                                         ? decodePng(picture, best->size)
                                         : decodeDib(picture, best->size);
  if (!image) return std::nullopt;
  // The hot spot comes from the directory and may lie outside the decoded picture: x = 40 in a
  // picture 32 wide becomes 31.
  image->hotSpot = POINT{std::min<LONG>(best->hotSpot.x, image->width - 1), std::min<LONG>(best->hotSpot.y, image->height - 1)};
  return image;
}

}  // namespace plat::detail
