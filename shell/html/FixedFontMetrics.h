#pragma once
// Deterministic font metrics for tests and goldens: integer advances from a
// small per-character table scaled by the font size, fixed ascent and height.
// Faces not in the installed list are substituted by the first installed one.

#include <map>
#include <string>
#include <vector>

#include "html/FontMetrics.h"

namespace html {

class FixedFontMetrics : public FontMetrics {
 public:
  // `installed`: the faces this "system" has; the first is the substitute.
  explicit FixedFontMetrics(std::vector<std::string> installed = {"Times New Roman", "Arial", "Courier New"});

  FontHandle CreateFont(const FontRequest& request) override;
  void DeleteFont(FontHandle font) override;
  FontLineMetrics GetMetrics(FontHandle font) override;
  std::string GetFaceName(FontHandle font) override;
  int TextWidth(FontHandle font, std::string_view text) override;
  int FitChars(FontHandle font, std::string_view text, int maxExtent) override;

  // Fonts created and not yet deleted.
  size_t LiveFonts() const { return fonts_.size(); }
  // Fonts created in all.
  size_t CreatedFonts() const { return created_; }

 private:
  struct Font {
    std::string face;
    int pixels;  // character height
    bool bold;
    bool monospace;
  };
  int Advance(const Font& font, unsigned char c) const;

  std::vector<std::string> installed_;
  std::map<FontHandle, Font> fonts_;
  FontHandle next_ = 1;
  size_t created_ = 0;
};

}  // namespace html
