/*
 * Keeps a decoded GIF as one bitmap and mask per frame and plays the frames in a loop. Decode
 * fills frames_ under decodeLock_ and then calls NextFrame, which sets current_ and arms the
 * display's timer for the following step. Draw paints whichever frame current_ names, on top of
 * what StaticImage draws.
 */
#include "html/GIFImage.h"

#include "html/GIFDecoder.h"
#include "html/PaintContext.h"
#include "html/Picture.h"

namespace html {

GIFImage::~GIFImage() {
  std::lock_guard<std::mutex> bitmapLock(bitmapLock_);
  std::lock_guard<std::mutex> decodeLock(decodeLock_);
  if (display_) display_->StopAnimation(this);
  FreeFrames();
}

void GIFImage::FreeFrames() {
  for (Frame& f : frames_) {
    if (f.image) plat::deleteObject(f.image);
    if (f.mask) plat::deleteObject(f.mask);
  }
  frames_.clear();
}

bool GIFImage::Decode(plat::HWND window, plat::HPALETTE palette, const uint8_t* bytes, size_t length) {
  {
    std::lock_guard<std::mutex> lock(decodeLock_);
    FreeFrames();
    ReleasePixels();
    window_ = window;
    const bool paletteDisplay = IsPaletteDisplay(window);
    int width = 0, height = 0;
    // Without a size from the page both stay 0, which makes the decoder use the logical screen's
    // size.
    const int askedWidth = SizeSet() ? width_ : 0, askedHeight = SizeSet() ? height_ : 0;
    bool ok = DecodeGIF(bytes, length, askedWidth, askedHeight, &width, &height, [&](const GIFFrame& f) {
      // Every frame is a full-size bitmap: the page pays for each.
      if (!ReservePixels(static_cast<uint64_t>(f.image.width) * static_cast<uint64_t>(f.image.height))) return false;
      Frame frame;
      frame.image = MakePictureBitmap(f.image, paletteDisplay);
      frame.mask = MakeMaskBitmap(f.mask, f.image.width, f.image.height);
      frame.transparent = f.transparent;
      frame.delay = f.delay;
      // The pair is not in frames_ yet, so FreeFrames would miss it: whichever bitmap was made is
      // deleted here.
      if (!frame.image || !frame.mask) {
        if (frame.image) plat::deleteObject(frame.image);
        if (frame.mask) plat::deleteObject(frame.mask);
        return false;
      }
      frames_.push_back(frame);
      return true;
    });
    if (!ok || frames_.empty()) {
      FreeFrames();
      ReleasePixels();
      return false;
    }
    TakePictureSize(width, height);
    palette_ = palette;
  }
  current_ = -1;
  NextFrame();
  return true;
}

void GIFImage::Draw(PaintContext& dc, int x, int y) {
  StaticImage::Draw(dc, x, y);
  std::lock_guard<std::mutex> lock(decodeLock_);
  if (current_ < 0 || current_ >= static_cast<int>(frames_.size())) return;
  const Frame& f = frames_[current_];
  dc.DrawBitmap(f.image, f.transparent ? f.mask : nullptr, palette_, x, y, width_, height_);
}

void GIFImage::NextFrame() {
  if (!animate_) return;
  if (frames_.size() > 1) {
    // Starts at -1 and wraps: three frames run -1, 0, 1, 2, 0. The delay becomes milliseconds, so
    // 50 hundredths arm a 500 ms timer.
    current_ = current_ < 0 || current_ + 1 >= static_cast<int>(frames_.size()) ? 0 : current_ + 1;
    if (display_) display_->StartAnimation(this, static_cast<unsigned>(frames_[current_].delay) * 10u);
  } else {
    current_ = 0;
  }
}

void GIFImage::TakeOver(StaticImage& other) {
  auto* gif = dynamic_cast<GIFImage*>(&other);
  if (!gif) return;
  {
    std::lock_guard<std::mutex> lock(decodeLock_);
    FreeFrames();
    StaticImage::TakeOver(other);
    // The bitmap handles change owner here; the other image's list must end up empty, or its
    // destructor would delete them too.
    frames_ = std::move(gif->frames_);
    gif->frames_.clear();
  }
  current_ = -1;
  NextFrame();
}

}  // namespace html
