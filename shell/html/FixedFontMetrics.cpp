/*
 * Imitates a font system with integer arithmetic alone, so equal requests measure the same on
 * every machine. CreateFont reduces a request to a face, a pixel size and two flags stored under a
 * handle, and the measuring calls look that record up. An unknown handle measures as zero or an
 * empty name.
 */
#include "html/FixedFontMetrics.h"

#include <cstdlib>
#include <strings.h>

namespace html {

FixedFontMetrics::FixedFontMetrics(std::vector<std::string> installed) : installed_(std::move(installed)) {
  // Keeps the list from being empty, which front() in CreateFont relies on.
  if (installed_.empty()) installed_.push_back("Times New Roman");
}

FontHandle FixedFontMetrics::CreateFont(const FontRequest& request) {
  Font font;
  font.face = installed_.front();
  for (const std::string& face : installed_)
    if (strcasecmp(face.c_str(), request.face.c_str()) == 0) font.face = face;
  int h = std::abs(request.height);
  // Zero asks for a default size, here 16 pixels.
  if (h == 0) h = 16;
  // A positive height is the cell height: the character height is a little less.
  font.pixels = request.height > 0 ? h * 7 / 8 : h;
  // A cell height of 1 gives 1 * 7 / 8 = 0, which is raised to 1.
  if (font.pixels < 1) font.pixels = 1;
  font.bold = request.weight >= 700;
  // Judged by the face really given, so a substituted font gets the substitute's widths.
  font.monospace = strcasecmp(font.face.c_str(), "Courier New") == 0;
  // Handles count up from 1 and are not reused after deletion, so 0 stays free to mean no font.
  FontHandle handle = next_++;
  fonts_[handle] = font;
  ++created_;
  return handle;
}

void FixedFontMetrics::DeleteFont(FontHandle font) { fonts_.erase(font); }

FontLineMetrics FixedFontMetrics::GetMetrics(FontHandle handle) {
  auto it = fonts_.find(handle);
  if (it == fonts_.end()) return {};
  int px = it->second.pixels;
  return {px + px / 8, px * 7 / 8};
}

std::string FixedFontMetrics::GetFaceName(FontHandle handle) {
  auto it = fonts_.find(handle);
  return it == fonts_.end() ? std::string() : it->second.face;
}

int FixedFontMetrics::Advance(const Font& font, unsigned char c) const {
  int tenths;
  if (font.monospace) {
    tenths = 6;
  } else if (c == ' ' || c == 'i' || c == 'l' || c == 'j' || c == '.' || c == ',' || c == '\'' || c == '!' ||
             c == '|') {
    tenths = 3;
  } else if (c == 'm' || c == 'w' || c == 'M' || c == 'W') {
    tenths = 8;
  } else if (c >= 'A' && c <= 'Z') {
    tenths = 7;
  } else {
    tenths = 5;
  }
  // Adding 5 rounds to the nearest pixel: at 16 pixels an 'a' takes (80 + 5) / 10 = 8, or 9 in
  // bold.
  int advance = (font.pixels * tenths + 5) / 10;
  if (font.bold) advance += 1;
  return advance < 1 ? 1 : advance;
}

int FixedFontMetrics::TextWidth(FontHandle handle, std::string_view text) {
  auto it = fonts_.find(handle);
  if (it == fonts_.end()) return 0;
  int width = 0;
  for (char c : text) width += Advance(it->second, static_cast<unsigned char>(c));
  return width;
}

// At 16 pixels "aim" advances 8, 5 and 13, so an extent of 13 fits two characters and 12 fits one.
int FixedFontMetrics::FitChars(FontHandle handle, std::string_view text, int maxExtent) {
  auto it = fonts_.find(handle);
  if (it == fonts_.end() || maxExtent < 0) return 0;
  int width = 0, count = 0;
  for (char c : text) {
    width += Advance(it->second, static_cast<unsigned char>(c));
    if (width > maxExtent) break;
    ++count;
  }
  return count;
}

}  // namespace html
