#pragma once
// A laid-out image, with the pictures of its hover, pressed and disabled
// looks. Its size is its normal image's, read each time (it changes when the
// image is decoded). Images are not owned.

#include "html/ScreenElement.h"

namespace html {

class BaseImage;

class ScreenImageElement : public ScreenElement {
 public:
  ScreenImageElement(BaseImage* image, POINT position) : image_(image), x_(position.x), y_(position.y) {}

  void GetPos(POINT* position) const override;
  void GetRect(RECT* rectangle) const override;
  int GetWidth() const override;
  int GetHeight() const override;
  bool HasHover() const override { return hoverImage_ != nullptr; }
  void SetHover(bool hover) override { hover_ = hover; }
  void SetDown(bool down) override { down_ = down; }
  void SetDisabled(bool disabled) override { disabled_ = disabled; }
  // The disabled, down or hover picture when its flag is on and it is ready,
  // in that order; otherwise the normal picture.
  void Draw(PaintContext& dc, int scrollX, int scrollY) override;

  void SetHoverImage(BaseImage* image) { hoverImage_ = image; }
  void SetDownImage(BaseImage* image) { downImage_ = image; }
  bool LacksDownImage() const { return downImage_ == nullptr; }
  void SetDisabledImage(BaseImage* image) { disabledImage_ = image; }
  bool LacksDisabledImage() const { return disabledImage_ == nullptr; }
  BaseImage* GetImage() const { return image_; }
  bool IsHover() const { return hover_; }
  bool IsDown() const { return down_; }
  bool IsDisabled() const { return disabled_; }

 private:
  BaseImage* image_;
  BaseImage* hoverImage_ = nullptr;
  BaseImage* downImage_ = nullptr;
  BaseImage* disabledImage_ = nullptr;
  bool hover_ = false, disabled_ = false, down_ = false;
  int x_, y_;
};

}  // namespace html
