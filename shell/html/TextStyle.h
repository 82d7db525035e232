#pragma once
// One font of page text with its colours and line metrics. Every text run
// refers to one; layout measures text through it. The font comes from a
// FontMetrics seam, which must outlive the style.

#include <string>
#include <string_view>

#include "html/FontMetrics.h"
#include "html/HtmlTypes.h"

namespace html {

// The properties a style is made from, as asked (the face may be substituted).
struct StyleProperties {
  COLORREF color = 0;
  COLORREF background = kNoColor;
  std::string face;
  int height = 0;
  bool bold = false;
  bool underline = false;
  bool italic = false;
  bool strikeout = false;

  bool operator<(const StyleProperties& other) const;
  bool operator==(const StyleProperties& other) const;
};

class TextStyle {
 public:
  // TextStyle::Init: stores the properties, creates the font, reads its metrics.
  TextStyle(FontMetrics& metrics, const StyleProperties& properties);
  ~TextStyle();
  TextStyle(const TextStyle&) = delete;
  TextStyle& operator=(const TextStyle&) = delete;

  COLORREF GetBackground() const { return properties_.background; }
  COLORREF GetColor() const { return properties_.color; }
  FontHandle GetFont() const { return font_; }
  int GetHeight() const { return properties_.height; }
  bool IsBold() const { return properties_.bold; }
  bool IsUnderline() const { return properties_.underline; }
  bool IsItalic() const { return properties_.italic; }
  bool IsStrikeout() const { return properties_.strikeout; }
  int GetLineHeight() const { return lineHeight_; }
  int GetAscent() const { return ascent_; }
  // The properties as asked when the style was made.
  const StyleProperties& GetProperties() const { return properties_; }
  // The properties with the face the font really got (what derived styles copy).
  const StyleProperties& GetEffectiveProperties() const { return effective_; }

  // The typeface the font really got (at most 64 characters).
  const std::string& GetFaceName() const { return effective_.face; }
  // Characters of `text` that fit in `maxExtent` pixels; 0 for empty text or negative extent.
  int FitChars(std::string_view text, int maxExtent) const;
  // Width of `text` in pixels; 0 for empty text.
  int TextWidth(std::string_view text) const;

 private:
  FontMetrics& metrics_;
  StyleProperties properties_;
  FontHandle font_ = 0;
  StyleProperties effective_;  // the properties as asked, with the face the font got
  int lineHeight_ = 0;
  int ascent_ = 0;
};

}  // namespace html
