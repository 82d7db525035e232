#pragma once
// A page image without a decoder: it takes its size from the page (SetSize)
// or from SetPicture, becomes ready when bytes arrive, and draws itself as a
// call on the paint context. Used where no picture matters: tests of the
// document side, layout of pages parsed on their own, fuzz targets.

#include "html/BaseImage.h"

namespace html {

class StandInImage : public BaseImage {
 public:
  StandInImage(ImageKind kind, bool transparent) : kind_(kind), transparent_(transparent) {}

  void SetSize(int width, int height) override;
  int GetWidth() const override { return width_; }
  int GetHeight() const override { return height_; }
  bool IsReady() const override { return ready_; }
  void Redraw(PaintContext& dc) override { Draw(dc, lastX_, lastY_); }
  void Draw(PaintContext& dc, int x, int y) override;
  // Any non-empty byte string counts as a picture (the size stays as it is).
  bool Decode(plat::HWND window, plat::HPALETTE palette, const uint8_t* bytes, size_t length) override;
  bool LoadFile(plat::HWND, plat::HPALETTE, const std::string&) override { return false; }
  void GetRect(RECT* rectangle) const override;

  // Makes the image ready with a picture of this size (unless the page set one).
  void SetPicture(int width, int height);
  ImageKind GetKind() const { return kind_; }
  bool IsTransparent() const { return transparent_; }

 private:
  ImageKind kind_;
  bool transparent_;
  bool ready_ = false;
  int width_ = 0, height_ = 0;
  int lastX_ = 0, lastY_ = 0;
};

class StandInImageFactory : public ImageFactory {
 public:
  std::unique_ptr<BaseImage> CreateImage(ImageKind kind, bool transparent) override {
    return std::make_unique<StandInImage>(kind, transparent);
  }
};

}  // namespace html
