/*
 * Places an image in the document and picks which of its pictures to paint from the state flags
 * and from what is ready.
 */
#include "html/ScreenImageElement.h"

#include "html/BaseImage.h"

namespace html {

void ScreenImageElement::GetPos(POINT* position) const {
  position->x = x_;
  position->y = y_;
}

int ScreenImageElement::GetWidth() const { return image_ ? image_->GetWidth() : 0; }
int ScreenImageElement::GetHeight() const { return image_ ? image_->GetHeight() : 0; }

void ScreenImageElement::GetRect(RECT* rectangle) const {
  rectangle->left = x_;
  rectangle->top = y_;
  rectangle->right = x_ + GetWidth();
  rectangle->bottom = y_ + GetHeight();
}

void ScreenImageElement::Draw(PaintContext& dc, int scrollX, int scrollY) {
  // A state whose picture is missing or not ready falls through to the next: pressed and hovered
  // with no down image paints the hover image.
  BaseImage* picture = image_;
  if (disabled_ && disabledImage_ && disabledImage_->IsReady())
    picture = disabledImage_;
  else if (down_ && downImage_ && downImage_->IsReady())
    picture = downImage_;
  else if (hover_ && hoverImage_ && hoverImage_->IsReady())
    picture = hoverImage_;
  if (picture) picture->Draw(dc, x_ - scrollX, y_ - scrollY);
}

}  // namespace html
