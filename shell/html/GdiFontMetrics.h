#pragma once
// The display's fonts: plat's fonts measured on the screen context. A font
// handle is the plat HFONT itself, so GdiPaintContext selects it directly.

#include "html/FontMetrics.h"
#include "plat/gdi.h"

namespace html {

class GdiFontMetrics : public FontMetrics {
 public:
  GdiFontMetrics();
  ~GdiFontMetrics() override;
  GdiFontMetrics(const GdiFontMetrics&) = delete;
  GdiFontMetrics& operator=(const GdiFontMetrics&) = delete;

  FontHandle CreateFont(const FontRequest& request) override;
  void DeleteFont(FontHandle font) override;
  FontLineMetrics GetMetrics(FontHandle font) override;
  std::string GetFaceName(FontHandle font) override;
  int TextWidth(FontHandle font, std::string_view text) override;
  int FitChars(FontHandle font, std::string_view text, int maxExtent) override;

  // The process's metrics (one screen context, made on first use).
  static GdiFontMetrics& Shared();

 private:
  plat::HDC Select(FontHandle font);
  plat::HDC screen_;
  plat::HGDIOBJ original_ = nullptr;
};

}  // namespace html
