/*
 * Keeps the size, readiness and last position of an image without decoding its bytes.
 */
#include "html/StandInImage.h"

#include "html/PaintContext.h"

namespace html {

void StandInImage::SetSize(int width, int height) {
  if (ready_) return;
  width_ = width;
  height_ = height;
}

void StandInImage::SetPicture(int width, int height) {
  // One nonzero side is enough to keep the earlier size: 0 by 20 stays 0 by 20.
  if (width_ == 0 && height_ == 0) {
    width_ = width;
    height_ = height;
  }
  ready_ = true;
}

bool StandInImage::Decode(plat::HWND, plat::HPALETTE, const uint8_t* bytes, size_t length) {
  if (!bytes || length == 0) return false;
  ready_ = true;
  return true;
}

void StandInImage::Draw(PaintContext& dc, int x, int y) {
  // Recorded even before the image is ready, because Redraw and GetRect work from the last
  // position.
  lastX_ = x;
  lastY_ = y;
  if (ready_) dc.DrawImage(*this, x, y);
}

void StandInImage::GetRect(RECT* rectangle) const {
  rectangle->left = lastX_;
  rectangle->top = lastY_;
  rectangle->right = lastX_ + width_;
  rectangle->bottom = lastY_ + height_;
}

}  // namespace html
