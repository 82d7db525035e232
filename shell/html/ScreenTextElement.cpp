/*
 * Places one run of text and paints it with its style's font and colours, shifted by the scroll
 * offset.
 */
#include "html/ScreenTextElement.h"

#include "html/PaintContext.h"
#include "html/TextStyle.h"

namespace html {

// The style is read here even when a width is given, so it must not be null.
ScreenTextElement::ScreenTextElement(std::string_view text, TextStyle* style, POINT position, int width)
    : text_(text),
      width_(width != 0 ? width : style->TextWidth(text)),
      height_(style->GetLineHeight()),
      x_(position.x),
      y_(position.y),
      style_(style) {}

void ScreenTextElement::GetPos(POINT* position) const {
  position->x = x_;
  position->y = y_;
}

void ScreenTextElement::GetRect(RECT* rectangle) const {
  rectangle->left = x_;
  rectangle->top = y_;
  rectangle->right = x_ + width_;
  rectangle->bottom = y_ + height_;
}

void ScreenTextElement::Draw(PaintContext& dc, int scrollX, int scrollY) {
  // Both branches set the mode, so one left by an earlier run does not carry over to this text.
  if (style_->GetBackground() == kNoColor) {
    dc.SetBkMode(PaintContext::kTransparent);
  } else {
    dc.SetBkMode(PaintContext::kOpaque);
    dc.SetBkColor(style_->GetBackground());
  }
  // Without a hover colour the style's own colour is kept under the pointer.
  dc.SetTextColor(hover_ && hoverColor_ != kNoColor ? hoverColor_ : style_->GetColor());
  dc.SelectFont(style_->GetFont());
  dc.TextOut(x_ - scrollX, y_ - scrollY, text_);
}

}  // namespace html
