/*
 * Makes a font from the requested properties, reads back its line metrics and real face name, and
 * measures text with it until the destructor deletes it.
 */
#include "html/TextStyle.h"

#include <tuple>

namespace html {
namespace {

// Ties references to all eight fields, so ordering and equality cannot disagree on which fields
// count.
auto Tie(const StyleProperties& p) {
  return std::tie(p.color, p.background, p.face, p.height, p.bold, p.underline, p.italic, p.strikeout);
}

}  // namespace

bool StyleProperties::operator<(const StyleProperties& other) const { return Tie(*this) < Tie(other); }
bool StyleProperties::operator==(const StyleProperties& other) const { return Tie(*this) == Tie(other); }

TextStyle::TextStyle(FontMetrics& metrics, const StyleProperties& properties)
    : metrics_(metrics), properties_(properties) {
  FontRequest request;
  request.face = properties.face;
  request.height = properties.height;
  request.weight = properties.bold ? 700 : 400;
  request.italic = properties.italic;
  request.underline = properties.underline;
  request.strikeout = properties.strikeout;
  // The font has to exist before its metrics and face name can be asked for.
  font_ = metrics_.CreateFont(request);
  FontLineMetrics line = metrics_.GetMetrics(font_);
  lineHeight_ = line.height;
  ascent_ = line.ascent;
  effective_ = properties;
  // Just the face differs from the request; styles derived from this one then start from the font
  // in use.
  effective_.face = metrics_.GetFaceName(font_).substr(0, 64);
}

TextStyle::~TextStyle() {
  // A zero handle means there is no font to delete.
  if (font_) metrics_.DeleteFont(font_);
}

int TextStyle::FitChars(std::string_view text, int maxExtent) const {
  if (text.empty() || maxExtent < 0) return 0;
  return metrics_.FitChars(font_, text, maxExtent);
}

int TextStyle::TextWidth(std::string_view text) const {
  if (text.empty()) return 0;
  return metrics_.TextWidth(font_, text);
}

}  // namespace html
