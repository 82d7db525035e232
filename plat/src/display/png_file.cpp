// PNG files of 0x00RRGGBB pixels, through libpng's simplified interface.

#include <png.h>

#include <cstring>

#include "plat/display.h"

namespace plat {

bool savePng(const std::string& path, const uint32_t* pixels, int width, int height, int strideBytes) {
  // A stride wider than the row is accepted and its padding skipped; a narrower one would make
  // rows overlap.
  if (!pixels || width <= 0 || height <= 0 || strideBytes < width * 4) return false;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                        static_cast<size_t>(y) * static_cast<size_t>(strideBytes));
    uint8_t* out = rgb.data() + static_cast<size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      // 0x00112233 becomes the bytes 11, 22, 33 in hex; the top byte is dropped.
      out[x * 3 + 0] = static_cast<uint8_t>(row[x] >> 16);
      out[x * 3 + 1] = static_cast<uint8_t>(row[x] >> 8);
      out[x * 3 + 2] = static_cast<uint8_t>(row[x]);
    }
  }
  png_image image;
  // libpng wants the struct zeroed, with version set, before its first use.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // The rows in rgb are packed without padding, so the row stride is width * 3.
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * 3, nullptr);
  png_image_free(&image);
  return ok != 0;
}

// Reads in two steps: begin fills in the size from the header, finish decodes. The caller's
// outputs are written only after both succeed, so a failed load leaves them as they were.
bool loadPng(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height) {
  if (!pixels) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Bounded: golden images are small; refuse anything absurd before allocating.
  if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
    // Frees what begin allocated, since finish has not run.
    png_image_free(&image);
    return false;
  }
  // Set before PNG_IMAGE_SIZE, which depends on it; libpng converts other kinds of PNG to this, so
  // each pixel is three bytes.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  const size_t count = static_cast<size_t>(image.width) * image.height;
  pixels->resize(count);
  for (size_t i = 0; i < count; ++i)
    (*pixels)[i] = (static_cast<uint32_t>(rgb[i * 3]) << 16) | (static_cast<uint32_t>(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
  if (width) *width = static_cast<int>(image.width);
  if (height) *height = static_cast<int>(image.height);
  png_image_free(&image);
  return true;
}

// Saves the live client area. One with no width or height fails in savePng.
bool saveWindowPng(HWND hwnd, const std::string& path) {
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
  if (!readWindowPixels(hwnd, &pixels, &width, &height)) return false;
  return savePng(path, pixels.data(), width, height, width * 4);
}

}  // namespace plat
