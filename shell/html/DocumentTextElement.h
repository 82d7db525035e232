#pragma once
// A run of page text in one style, possibly inside a link.

#include <string_view>

#include "html/DocumentHyperlinkElement.h"
#include "html/HtmlTypes.h"

namespace html {

class TextStyle;

class DocumentTextElement : public DocumentHyperlinkElement {
 public:
  // The text is not copied: it must outlive the element (a document keeps
  // its runs' text with its elements). The style belongs to the document.
  DocumentTextElement(std::string_view text, TextStyle* style, LinkInfo* link)
      : DocumentHyperlinkElement(link), text_(text), style_(style) {
    RegisterWithHook();
  }
  ~DocumentTextElement() override { UnregisterFromHook(); }

  std::string_view GetText() const { return text_; }
  TextStyle* GetStyle() const { return style_; }
  COLORREF GetHoverColor() const { return hoverColor_; }
  void SetHoverColor(COLORREF color) { hoverColor_ = color; }
  bool HasHoverColor() const { return hoverColor_ != kNoColor; }

 private:
  std::string_view text_;
  TextStyle* style_;
  COLORREF hoverColor_ = kNoColor;
};

}  // namespace html
