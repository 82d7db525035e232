#pragma once
// A run of page text in one style, possibly inside a link.

#include <string>

#include "html/DocumentHyperlinkElement.h"
#include "html/HtmlTypes.h"

namespace html {

class TextStyle;

class DocumentTextElement : public DocumentHyperlinkElement {
 public:
  // Copies the text; the style belongs to the document.
  DocumentTextElement(const std::string& text, TextStyle* style, LinkInfo* link)
      : DocumentHyperlinkElement(link), text_(text), style_(style) {
    RegisterWithHook();
  }
  ~DocumentTextElement() override { UnregisterFromHook(); }

  const std::string& GetText() const { return text_; }
  TextStyle* GetStyle() const { return style_; }
  COLORREF GetHoverColor() const { return hoverColor_; }
  void SetHoverColor(COLORREF color) { hoverColor_ = color; }
  bool HasHoverColor() const { return hoverColor_ != kNoColor; }

 private:
  std::string text_;
  TextStyle* style_;
  COLORREF hoverColor_ = kNoColor;
};

}  // namespace html
