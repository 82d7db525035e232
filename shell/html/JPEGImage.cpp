#include "html/JPEGImage.h"

#include <array>

#include "html/JPEGDecoder.h"
#include "html/Picture.h"

namespace html {
namespace {

// The web palette as libjpeg's colour map: 256 reds, 256 greens, 256 blues.
const uint8_t* WebColorMap() {
  static const std::array<uint8_t, 768> map = [] {
    std::array<uint8_t, 768> m{};
    const plat::RGBQUAD* table = WebColorTable();
    for (int i = 0; i < 256; ++i) {
      m[i] = table[i].rgbRed;
      m[256 + i] = table[i].rgbGreen;
      m[512 + i] = table[i].rgbBlue;
    }
    return m;
  }();
  return map.data();
}

}  // namespace

bool JPEGImage::Decode(plat::HWND window, plat::HPALETTE palette, const uint8_t* bytes, size_t length) {
  std::lock_guard<std::mutex> lock(decodeLock_);
  const bool paletteDisplay = IsPaletteDisplay(window);
  window_ = window;
  palette_ = palette;
  SetBitmap(nullptr);
  ReleasePixels();
  // Rows go straight into the bitmap when no scaling follows; otherwise into
  // memory of their own, scaled into the bitmap afterwards.
  plat::HBITMAP direct = nullptr;
  std::vector<uint8_t> rows;
  int width = 0, height = 0;
  auto allocate = [&](int w, int h, size_t* stride) -> uint8_t* {
    width = w;
    height = h;
    const bool scaled = SizeSet() && (w != width_ || h != height_);
    // The bitmap kept is of the image's size; the page pays for it first.
    const uint64_t kept = SizeSet() ? static_cast<uint64_t>(width_) * static_cast<uint64_t>(height_)
                                    : static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    if (!ReservePixels(kept)) return nullptr;
    if (!scaled) {
      void* bits = nullptr;
      if (paletteDisplay) {
        direct = MakeEmptyIndexBitmap(w, h, &bits);
        *stride = static_cast<size_t>(plat::dibStride(w, 8));
      } else {
        direct = MakeEmptyBitmap(w, h, &bits);
        *stride = static_cast<size_t>(w) * 4;
      }
      return static_cast<uint8_t*>(bits);
    }
    *stride = static_cast<size_t>(w) * (paletteDisplay ? 1 : 4);
    rows.assign(*stride * h, 0);
    return rows.data();
  };
  try {
    DecodeJPEGInto(bytes, length, paletteDisplay ? WebColorMap() : nullptr, allocate);
  } catch (const JPEGException&) {
    if (direct) plat::deleteObject(direct);
    ReleasePixels();
    return false;
  }
  TakePictureSize(width, height);
  plat::HBITMAP bitmap = direct;
  if (!bitmap) {
    if (paletteDisplay) {
      bitmap = MakeIndexBitmap(ScaleIndices(rows, width, height, width_, height_), width_, height_);
    } else {
      Picture picture(width, height);
      const auto* words = reinterpret_cast<const uint32_t*>(rows.data());
      for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = words[i] & 0xFFFFFF;
      bitmap = MakePictureBitmap(ScalePicture(picture, width_, height_), false);
    }
  } else if (!paletteDisplay) {
    // The unused fourth byte of each pixel is cleared, as in every 32-bit bitmap of ours.
    plat::BITMAP b;
    if (plat::getObject(bitmap, &b)) {
      auto* words = static_cast<uint32_t*>(b.bmBits);
      for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) words[i] &= 0xFFFFFF;
    }
  }
  if (!bitmap) {
    ReleasePixels();
    return false;
  }
  SetBitmap(bitmap);
  return true;
}

}  // namespace html
