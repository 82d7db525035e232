/*
 * Holds a page image as one owned bitmap, with a drawing size that comes from the page or, failing
 * that, from the picture. SetSize has to come before decoding, because it is ignored once a bitmap
 * exists. LoadFile decodes into a temporary image when CreateEmpty supplies one and then moves the
 * result here, so a file that fails to decode there leaves the current bitmap in place.
 */
#include "html/StaticImage.h"

#include <algorithm>

#include "html/ImageLimits.h"
#include "html/PaintContext.h"
#include "plat/fileio.h"

namespace html {

StaticImage::~StaticImage() {
  std::lock_guard<std::mutex> lock(bitmapLock_);
  SetBitmap(nullptr);
  ReleasePixels();
}

bool StaticImage::ReservePixels(uint64_t pixels) {
  // A refused request leaves pixelsHeld_ as it was, so ReleasePixels gives back just what was
  // taken.
  if (budget_ && !budget_->Take(pixels)) return false;
  pixelsHeld_ += pixels;
  return true;
}

void StaticImage::ReleasePixels() {
  if (budget_) budget_->Give(pixelsHeld_);
  pixelsHeld_ = 0;
}

void StaticImage::SetBitmap(plat::HBITMAP bitmap) {
  // The new handle must differ from the one held, which is deleted here.
  if (bitmap_) plat::deleteObject(bitmap_);
  bitmap_ = bitmap;
}

void StaticImage::SetSize(int width, int height) {
  if (bitmap_ || width <= 0 || height <= 0) return;
  width = std::min(width, kMaxImageSide);
  height = std::min(height, kMaxImageSide);
  // Within the pixel bound, keeping the shape.
  while (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxImagePixels) {
    // Halving rounds down, so 301 becomes 150, and a side stops at 1 instead of reaching 0.
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
  }
  width_ = width;
  height_ = height;
  sizeSet_ = true;
}

void StaticImage::TakePictureSize(int width, int height) {
  if (sizeSet_) return;
  width_ = width;
  height_ = height;
}

void StaticImage::Draw(PaintContext& dc, int x, int y) {
  lastX_ = x;
  lastY_ = y;
  if (!bitmap_) return;
  dc.DrawBitmap(bitmap_, nullptr, palette_, x, y, width_, height_);
}

void StaticImage::GetRect(RECT* rectangle) const {
  rectangle->left = lastX_;
  rectangle->top = lastY_;
  rectangle->right = lastX_ + GetWidth();
  rectangle->bottom = lastY_ + GetHeight();
}

bool StaticImage::LoadFile(plat::HWND window, plat::HPALETTE palette, const std::string& path) {
  // Held through an in-place Decode as well; the mutex is not recursive, so a decoder without
  // CreateEmpty must not lock it again.
  std::lock_guard<std::mutex> lock(bitmapLock_);
  std::string bytes;
  if (plat::readWholeFile(path, bytes, kMaxImageFileBytes) != 0 || bytes.empty()) return false;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  std::unique_ptr<StaticImage> temporary = CreateEmpty();
  if (!temporary) return Decode(window, palette, data, bytes.size());
  temporary->animate_ = false;
  if (sizeSet_) temporary->SetSize(width_, height_);
  if (!temporary->Decode(window, palette, data, bytes.size())) return false;
  TakeOver(*temporary);
  return true;
}

void StaticImage::TakeOver(StaticImage& other) {
  SetBitmap(other.bitmap_);
  // Ownership has moved; otherwise the other image's destructor would delete the bitmap now held
  // here.
  other.bitmap_ = nullptr;
  width_ = other.width_;
  height_ = other.height_;
  window_ = other.window_;
  palette_ = other.palette_;
}

}  // namespace html
