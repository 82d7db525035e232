#pragma once
// An image of the page, with the extra pictures an image button shows while
// hovered, pressed or disabled. All images belong to the document.

#include "html/DocumentHyperlinkElement.h"

namespace html {

class BaseImage;

class DocumentImageElement : public DocumentHyperlinkElement {
 public:
  DocumentImageElement(BaseImage* image, int align, LinkInfo* link)
      : DocumentHyperlinkElement(link), image_(image), align_(align) {
    RegisterWithHook();
  }
  ~DocumentImageElement() override { UnregisterFromHook(); }

  BaseImage* GetImage() const { return image_; }
  int GetAlign() const { return align_; }
  BaseImage* GetHoverImage() const { return hoverImage_; }
  void SetHoverImage(BaseImage* image) { hoverImage_ = image; }
  BaseImage* GetDownImage() const { return downImage_; }
  void SetDownImage(BaseImage* image) { downImage_ = image; }
  BaseImage* GetDisabledImage() const { return disabledImage_; }
  void SetDisabledImage(BaseImage* image) { disabledImage_ = image; }
  bool IsDisabled() const { return disabled_; }
  // Image buttons are disabled by their hook, which then has the page laid out again.
  void SetDisabled(bool disabled) { disabled_ = disabled; }

 private:
  BaseImage* image_;
  BaseImage* hoverImage_ = nullptr;
  BaseImage* downImage_ = nullptr;
  BaseImage* disabledImage_ = nullptr;
  int align_;
  bool disabled_ = false;
};

}  // namespace html
