#pragma once
// A page image held as one bitmap, the base of the decoders. Decode is the
// decoders' own; the rest is shared: the size a page sets before decoding
// (decoders then scale the picture to it), drawing through the display's
// paint context, reading a file.
//
// A page-given size is taken only when both sides are positive; each side
// is clamped to the largest picture the images accept, so WIDTH and HEIGHT
// of an IMG cannot ask for a bitmap of any size. A page's images share one
// PagePixelBudget: a decoder takes the pixels of its bitmaps from it first,
// and an image it cannot pay for fails to decode.

#include <memory>
#include <mutex>
#include <string>

#include "html/BaseImage.h"
#include "html/PagePixelBudget.h"

namespace html {

class StaticImage : public BaseImage {
 public:
  StaticImage() = default;
  ~StaticImage() override;
  StaticImage(const StaticImage&) = delete;
  StaticImage& operator=(const StaticImage&) = delete;

  void SetSize(int width, int height) override;
  int GetWidth() const override { return width_; }
  int GetHeight() const override { return height_; }
  bool IsReady() const override { return bitmap_ != nullptr; }
  void Redraw(PaintContext& dc) override { Draw(dc, lastX_, lastY_); }
  void Draw(PaintContext& dc, int x, int y) override;
  bool LoadFile(plat::HWND window, plat::HPALETTE palette, const std::string& path) override;
  void GetRect(RECT* rectangle) const override;

  // Takes the other image's bitmap, size and window; the other keeps no bitmap.
  virtual void TakeOver(StaticImage& other);
  // A new empty image to decode a file into before taking it over; null when
  // this image decodes in place.
  virtual std::unique_ptr<StaticImage> CreateEmpty() { return nullptr; }

  // The page budget this image's pixels come from (null: none; it must
  // outlive the image). Set before decoding.
  void SetPixelBudget(PagePixelBudget* budget) { budget_ = budget; }
  uint64_t PixelsHeld() const { return pixelsHeld_; }

  // The bitmap (owned), for tests and goldens.
  plat::HBITMAP Bitmap() const { return bitmap_; }
  plat::HPALETTE Palette() const { return palette_; }

 protected:
  // Replaces the bitmap (deleting the old one).
  void SetBitmap(plat::HBITMAP bitmap);
  // The size the picture is drawn at: the page's when set, else the picture's own.
  void TakePictureSize(int width, int height);
  bool SizeSet() const { return sizeSet_; }
  // Takes `pixels` more from the page budget for this image; false when the
  // page cannot pay for them. ReleasePixels gives back all the image holds
  // (a decoder calls it as it drops its old bitmaps).
  bool ReservePixels(uint64_t pixels);
  void ReleasePixels();

  plat::HWND window_ = nullptr;
  plat::HPALETTE palette_ = nullptr;  // not owned
  int width_ = 0, height_ = 0;
  std::mutex decodeLock_;
  std::mutex bitmapLock_;
  int lastX_ = 0, lastY_ = 0;
  bool animate_ = true;

 private:
  plat::HBITMAP bitmap_ = nullptr;
  bool sizeSet_ = false;
  PagePixelBudget* budget_ = nullptr;
  uint64_t pixelsHeld_ = 0;
};

}  // namespace html
