/*
 * Scales decoded pictures and turns them into DIB sections. The bitmaps come from MakeDib with a
 * header from TopDownHeader, so row 0 is the top row in a bitmap as it is in a Picture. On a
 * palette display MakePictureBitmap first maps the pixels with NearestWebIndex, whose numbering
 * must match WebColorTable. The caller owns the bitmap handle it gets.
 */
#include "html/Picture.h"

#include <array>
#include <cstring>

namespace html {
namespace {

// All four sizes must be positive; the callers check that. Columns are worked out once for all
// rows: from width 3 to 5 they are 0, 0, 1, 1, 2. The products are 64-bit so that large sizes do
// not overflow, and rounding down keeps each result below the source size.
template <typename T>
std::vector<T> ScaleNearest(const std::vector<T>& source, int width, int height, int toWidth, int toHeight) {
  std::vector<T> out(static_cast<size_t>(toWidth) * toHeight);
  std::vector<int> columns(static_cast<size_t>(toWidth));
  for (int x = 0; x < toWidth; ++x) columns[x] = static_cast<int>(int64_t{x} * width / toWidth);
  for (int y = 0; y < toHeight; ++y) {
    const T* from = source.data() + static_cast<size_t>(int64_t{y} * height / toHeight) * width;
    T* to = out.data() + static_cast<size_t>(y) * toWidth;
    for (int x = 0; x < toWidth; ++x) to[x] = from[columns[x]];
  }
  return out;
}

plat::BITMAPINFO TopDownHeader(int width, int height, int bits) {
  plat::BITMAPINFO info;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biBitCount = static_cast<plat::WORD>(bits);
  info.bmiHeader.biCompression = plat::BI_RGB;
  return info;
}

plat::HBITMAP MakeDib(const plat::BITMAPINFO& info, void** bits) {
  *bits = nullptr;
  plat::HDC screen = plat::getDC(nullptr);
  plat::HBITMAP bitmap = plat::createDIBSection(screen, &info, plat::DIB_RGB_COLORS, bits);
  plat::releaseDC(nullptr, screen);
  // A bitmap without pixel memory is dropped here, so callers may write through bits whenever they
  // get a handle.
  if (bitmap && !*bits) {
    plat::deleteObject(bitmap);
    return nullptr;
  }
  return bitmap;
}

// Counts steps of 51 down from 255, rounded to the nearest: 255 gives 0, 128 gives 152 / 51 = 2
// (the level 153) and 0 gives 5.
uint8_t Level(unsigned value) { return static_cast<uint8_t>((255 - value + 25) / 51); }

}  // namespace

Picture ScalePicture(const Picture& picture, int width, int height) {
  if (width == picture.width && height == picture.height) return picture;
  Picture out;
  out.width = width;
  out.height = height;
  if (width <= 0 || height <= 0 || picture.width <= 0 || picture.height <= 0) return out;
  out.pixels = ScaleNearest(picture.pixels, picture.width, picture.height, width, height);
  return out;
}

std::vector<uint8_t> ScaleIndices(const std::vector<uint8_t>& indices, int width, int height, int toWidth,
                                  int toHeight) {
  if (width == toWidth && height == toHeight) return indices;
  if (toWidth <= 0 || toHeight <= 0 || width <= 0 || height <= 0) return {};
  return ScaleNearest(indices, width, height, toWidth, toHeight);
}

bool IsPaletteDisplay(plat::HWND window) {
  plat::HDC dc = plat::getDC(window);
  if (!dc) return false;
  // NUMCOLORS is -1 on devices with more than 8 bits per pixel, so testing for non-zero would not
  // do.
  bool palette = plat::getDeviceCaps(dc, plat::NUMCOLORS) > 0;
  plat::releaseDC(window, dc);
  return palette;
}

uint8_t NearestWebIndex(uint32_t rgb) {
  // Pure red, 0xFF0000, has levels 0, 5, 5 and so index 35, which WebColorTable turns back into
  // 255, 0, 0.
  return static_cast<uint8_t>(36 * Level((rgb >> 16) & 0xFF) + 6 * Level((rgb >> 8) & 0xFF) + Level(rgb & 0xFF));
}

const plat::RGBQUAD* WebColorTable() {
  static const std::array<plat::RGBQUAD, 256> table = [] {
    std::array<plat::RGBQUAD, 256> t{};
    for (int i = 0; i < 216; ++i) {
      t[i].rgbRed = static_cast<plat::BYTE>(255 - 51 * (i / 36));
      t[i].rgbGreen = static_cast<plat::BYTE>(255 - 51 * ((i / 6) % 6));
      t[i].rgbBlue = static_cast<plat::BYTE>(255 - 51 * (i % 6));
    }
    return t;
  }();
  return table.data();
}

plat::HBITMAP MakeEmptyIndexBitmap(int width, int height, void** bits) {
  plat::BITMAPINFO info = TopDownHeader(width, height, 8);
  info.bmiHeader.biClrUsed = 256;
  std::memcpy(info.bmiColors, WebColorTable(), sizeof info.bmiColors);
  return MakeDib(info, bits);
}

plat::HBITMAP MakeIndexBitmap(const std::vector<uint8_t>& indices, int width, int height) {
  void* bits = nullptr;
  plat::HBITMAP bitmap = MakeEmptyIndexBitmap(width, height, &bits);
  if (!bitmap) return nullptr;
  // Bitmap rows are padded to 4 bytes while the indices are packed: at width 5 the stride is 8, so
  // rows are copied one at a time.
  const size_t stride = static_cast<size_t>(plat::dibStride(width, 8));
  auto* rows = static_cast<uint8_t*>(bits);
  for (int y = 0; y < height; ++y)
    std::memcpy(rows + y * stride, indices.data() + static_cast<size_t>(y) * width, static_cast<size_t>(width));
  return bitmap;
}

plat::HBITMAP MakeEmptyBitmap(int width, int height, void** bits) {
  return MakeDib(TopDownHeader(width, height, 32), bits);
}

plat::HBITMAP MakePictureBitmap(const Picture& picture, bool paletteDisplay) {
  if (picture.width <= 0 || picture.height <= 0) return nullptr;
  if (paletteDisplay) {
    std::vector<uint8_t> indices(picture.pixels.size());
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = NearestWebIndex(picture.pixels[i]);
    return MakeIndexBitmap(indices, picture.width, picture.height);
  }
  void* bits = nullptr;
  plat::HBITMAP bitmap = MakeEmptyBitmap(picture.width, picture.height, &bits);
  // Rows of 32-bit pixels need no padding, so one copy takes the whole picture.
  if (bitmap) std::memcpy(bits, picture.pixels.data(), picture.pixels.size() * 4);
  return bitmap;
}

plat::HBITMAP MakeMaskBitmap(const std::vector<uint8_t>& transparent, int width, int height) {
  plat::BITMAPINFO info = TopDownHeader(width, height, 8);
  info.bmiHeader.biClrUsed = 2;
  // Transparent pixels are written as 1 below and so come out white, which makes SRCAND keep the
  // background there.
  info.bmiColors[1] = plat::RGBQUAD{255, 255, 255, 0};
  void* bits = nullptr;
  plat::HBITMAP bitmap = MakeDib(info, &bits);
  if (!bitmap) return nullptr;
  const size_t stride = static_cast<size_t>(plat::dibStride(width, 8));
  auto* rows = static_cast<uint8_t*>(bits);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) rows[y * stride + x] = transparent[static_cast<size_t>(y) * width + x] ? 1 : 0;
  return bitmap;
}

Picture ReadBitmap(plat::HBITMAP bitmap) {
  plat::BITMAP b;
  if (!bitmap || !plat::getObject(bitmap, &b)) return {};
  Picture out(b.bmWidth, b.bmHeight < 0 ? -b.bmHeight : b.bmHeight);
  // Asking for 32 bits makes GDI translate indexed pixels through the bitmap's colour table.
  plat::BITMAPINFO info = TopDownHeader(out.width, out.height, 32);
  plat::HDC screen = plat::getDC(nullptr);
  plat::getDIBits(screen, bitmap, 0, static_cast<plat::UINT>(out.height), out.pixels.data(), &info,
                  plat::DIB_RGB_COLORS);
  plat::releaseDC(nullptr, screen);
  // The top byte carries no colour; clearing it lets pixels be compared as plain 0x00RRGGBB
  // values.
  for (uint32_t& p : out.pixels) p &= 0xFFFFFF;
  return out;
}

}  // namespace html
