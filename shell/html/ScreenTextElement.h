#pragma once
// A laid-out piece of text: one style, one position, an optional hover colour.

#include <string>
#include <string_view>

#include "html/ScreenElement.h"

namespace html {

class TextStyle;

class ScreenTextElement : public ScreenElement {
 public:
  // Copies the text; a width of 0 is measured with the style; the height is
  // the style's line height. The style must outlive the element.
  ScreenTextElement(std::string_view text, TextStyle* style, POINT position, int width);

  void GetPos(POINT* position) const override;
  void GetRect(RECT* rectangle) const override;
  int GetWidth() const override { return width_; }
  int GetHeight() const override { return height_; }
  bool HasHover() const override { return hoverColor_ != kNoColor; }
  void SetHover(bool hover) override { hover_ = hover; }
  void SetDown(bool) override {}
  void SetDisabled(bool) override {}
  void Draw(PaintContext& dc, int scrollX, int scrollY) override;

  void SetHoverColor(COLORREF color) { hoverColor_ = color; }
  const std::string& GetText() const { return text_; }
  TextStyle* GetStyle() const { return style_; }
  bool IsHover() const { return hover_; }

 private:
  std::string text_;
  int width_, height_;
  int x_, y_;
  TextStyle* style_;
  COLORREF hoverColor_ = kNoColor;
  bool hover_ = false;
};

}  // namespace html
