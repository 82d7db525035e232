#pragma once
// A font: the request, the file that serves it, its metrics and glyph cache.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gfx/DeviceContext.h"
#include "plat/text.h"
#include "text/FtLibrary.h"

namespace plat::text {

struct Glyph {
  int advance = 0;
  // Coverage 0..255 per pixel (monochrome glyphs use 0 and 255).
  int width = 0, height = 0, left = 0, top = 0;
  std::vector<uint8_t> coverage;
};

class FontObject : public gfx::GdiObject {
 public:
  explicit FontObject(const LOGFONT& request);
  ~FontObject() override;
  FontObject(const FontObject&) = delete;
  FontObject& operator=(const FontObject&) = delete;

  const LOGFONT& request() const { return request_; }
  const TEXTMETRIC& metrics();
  const std::string& faceName();
  int advance(char32_t cp);
  // The glyph image, monochrome or smooth; null when the font has no file.
  const Glyph* glyph(char32_t cp, bool smooth);
  bool wantsSmooth() const {
    return request_.lfQuality == ANTIALIASED_QUALITY || request_.lfQuality == CLEARTYPE_QUALITY;
  }
  // Underline and strike-out bars: offset above the baseline (negative: below) and thickness.
  int underlineOffset() { return load(), underlineOffset_; }
  int underlineThickness() { return load(), underlineThickness_; }
  int strikeOffset() { return load(), strikeOffset_; }
  int strikeThickness() { return load(), strikeThickness_; }

 private:
  void load();
  FT_UInt glyphIndex(char32_t cp);
  bool render(FT_UInt index, bool smooth, Glyph& out);

  LOGFONT request_;
  bool loaded_ = false;
  std::shared_ptr<const std::vector<uint8_t>> file_;  // outlives face_
  FT_Face face_ = nullptr;
  bool syntheticBold_ = false;
  bool syntheticItalic_ = false;
  std::string faceName_;
  TEXTMETRIC metrics_;
  int ppem_ = 0;
  int underlineOffset_ = 0, underlineThickness_ = 1, strikeOffset_ = 0, strikeThickness_ = 1;
  std::unordered_map<char32_t, int> advances_;
  std::unordered_map<char32_t, Glyph> mono_, smooth_;
};

// The font selected into a context (the stock font when none).
FontObject* fontOf(const gfx::DcState& state);

}  // namespace plat::text
