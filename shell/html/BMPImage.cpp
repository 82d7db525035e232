/*
 * Each decode drops the old picture first, then decodes, scales, cuts the mask and builds the
 * device bitmap, so a failed one leaves nothing to draw. Draw only hands over what the last decode
 * left.
 */
#include "html/BMPImage.h"

#include "html/ImageLimits.h"
#include "html/PaintContext.h"
#include "html/Picture.h"
#include "plat/bmp.h"

namespace html {

BMPImage::~BMPImage() {
  if (mask_) plat::deleteObject(mask_);
}

bool BMPImage::Decode(plat::HWND window, plat::HPALETTE palette, const uint8_t* bytes, size_t length) {
  std::lock_guard<std::mutex> lock(decodeLock_);
  if (mask_) plat::deleteObject(mask_);
  mask_ = nullptr;
  SetBitmap(nullptr);
  ReleasePixels();
  if (!bytes) return false;
  plat::BmpDecodeResult decoded = plat::decodeBmp(bytes, length);
  if (!decoded.ok() || !PictureSizeAllowed(decoded.image.width, decoded.image.height)) return false;
  window_ = window;
  palette_ = palette;
  Picture picture(decoded.image.width, decoded.image.height);
  // Clears the top byte, so the key comparison below sees colour alone: 0xFF102030 and 0x00102030
  // both become 0x102030.
  for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = decoded.image.pixels[i] & 0xFFFFFF;
  decoded = plat::BmpDecodeResult();
  TakePictureSize(picture.width, picture.height);
  // Reserved for the final size before scaling allocates it; the product is 64-bit because two int
  // sides could overflow.
  if (!ReservePixels(static_cast<uint64_t>(width_) * static_cast<uint64_t>(height_))) return false;
  picture = ScalePicture(picture, width_, height_);
  if (transparent_) {
    // Taken after scaling. Pixels 5, 7, 5 give key 5, see 1, 0, 1 and pixels 0, 7, 0.
    const uint32_t key = picture.pixels.front();
    std::vector<uint8_t> see(picture.pixels.size(), 0);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
      if (picture.pixels[i] != key) continue;
      see[i] = 1;
      picture.pixels[i] = 0;
    }
    mask_ = MakeMaskBitmap(see, picture.width, picture.height);
    if (!mask_) {
      ReleasePixels();
      return false;
    }
  }
  plat::HBITMAP bitmap = MakePictureBitmap(picture, IsPaletteDisplay(window));
  if (!bitmap) {
    if (mask_) plat::deleteObject(mask_);
    mask_ = nullptr;
    ReleasePixels();
    return false;
  }
  SetBitmap(bitmap);
  return true;
}

void BMPImage::Draw(PaintContext& dc, int x, int y) {
  // Kept even when there is no bitmap yet.
  lastX_ = x;
  lastY_ = y;
  if (!Bitmap()) return;
  dc.DrawBitmap(Bitmap(), transparent_ ? mask_ : nullptr, palette_, x, y, width_, height_);
}

}  // namespace html
