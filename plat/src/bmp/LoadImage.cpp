// BMP files as DIB sections.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "plat/bmp.h"

namespace plat {

// Loads a BMP file into a new DIB section, scaled to a requested size if one is given. loadImage
// reads the whole file into memory, has decodeBmp decode it and passes the image to bitmapFromBmp,
// which picks an 8-bit section with a palette or a 32-bit one. A refused request, or a file that
// is too large or cannot be opened or decoded, gives a null handle.
HBITMAP bitmapFromBmp(const BmpImage& image, int width, int height) {
  if (image.width <= 0 || image.height <= 0) return nullptr;
  // Both sides must be positive to count: a request for 100 x 0 keeps the image's own size.
  int w = width > 0 && height > 0 ? width : image.width;
  int h = width > 0 && height > 0 ? height : image.height;
  // A preset size comes from the page: bounded like the files themselves.
  if (w > 16384 || h > 16384 || static_cast<int64_t>(w) * h > (int64_t{1} << 26)) return nullptr;
  bool indexed = !image.indices.empty();
  BITMAPINFO info;
  info.bmiHeader.biWidth = w;
  // The negative height makes the section top-down, matching the row order of the decoded image.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biBitCount = indexed ? 8 : 32;
  if (indexed) {
    info.bmiHeader.biClrUsed = static_cast<DWORD>(std::max<size_t>(1, image.palette.size()));
    for (size_t i = 0; i < image.palette.size() && i < 256; ++i) info.bmiColors[i] = image.palette[i];
  }
  void* bits = nullptr;
  HBITMAP bitmap = createDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return nullptr;
  LONG stride = dibStride(w, indexed ? 8 : 32);
  for (int y = 0; y < h; ++y) {
    // Picks the nearest source row at or above: with 4 rows stretched to 8, y = 5 reads row 2. As
    // y < h, sy stays below image.height.
    int sy = static_cast<int>(static_cast<int64_t>(y) * image.height / h);
    auto* row = static_cast<uint8_t*>(bits) + static_cast<size_t>(stride) * y;
    for (int x = 0; x < w; ++x) {
      int sx = static_cast<int>(static_cast<int64_t>(x) * image.width / w);
      size_t i = static_cast<size_t>(sy) * image.width + sx;
      if (indexed) {
        row[x] = image.indices[i];
      } else {
        // Alpha is dropped, leaving the fourth byte zero.
        uint32_t v = image.pixels[i] & 0xFFFFFF;
        std::memcpy(row + 4 * x, &v, 4);
      }
    }
  }
  return bitmap;
}

HBITMAP loadImage(HINSTANCE, const char* path, UINT type, int width, int height, UINT flags) {
  if (!path || type != IMAGE_BITMAP || !(flags & LR_LOADFROMFILE)) return nullptr;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return nullptr;
  std::vector<uint8_t> data;
  uint8_t buffer[65536];
  size_t n;
  // Files are bounded: a bitmap larger than this is refused.
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    data.insert(data.end(), buffer, buffer + n);
    if (data.size() > (size_t{300} << 20)) {
      std::fclose(f);
      return nullptr;
    }
  }
  std::fclose(f);
  BmpDecodeResult decoded = decodeBmp(data.data(), data.size());
  if (!decoded.ok()) return nullptr;
  return bitmapFromBmp(decoded.image, width, height);
}

}  // namespace plat
