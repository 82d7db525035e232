#include "html/GdiFontMetrics.h"

#include "plat/font.h"
#include "plat/text.h"

namespace html {
namespace {

plat::HFONT ToFont(FontHandle font) { return reinterpret_cast<plat::HFONT>(font); }

}  // namespace

// A memory context like the screen: it measures as the screen does and
// belongs to no window, so it may live as long as the metrics.
GdiFontMetrics::GdiFontMetrics() : screen_(plat::createCompatibleDC(nullptr)) {}

GdiFontMetrics::~GdiFontMetrics() {
  if (original_) plat::selectObject(screen_, original_);
  plat::deleteDC(screen_);
}

GdiFontMetrics& GdiFontMetrics::Shared() {
  static GdiFontMetrics* metrics = new GdiFontMetrics();  // lives as long as the process's fonts
  return *metrics;
}

plat::HDC GdiFontMetrics::Select(FontHandle font) {
  plat::HGDIOBJ previous = plat::selectObject(screen_, reinterpret_cast<plat::HGDIOBJ>(ToFont(font)));
  if (!original_) original_ = previous;
  return screen_;
}

FontHandle GdiFontMetrics::CreateFont(const FontRequest& r) {
  plat::HFONT font = plat::createFont(r.height, 0, 0, 0, r.weight, r.italic, r.underline, r.strikeout,
                                      plat::DEFAULT_CHARSET, 0, 0, 0, 0, r.face.c_str());
  return reinterpret_cast<FontHandle>(font);
}

void GdiFontMetrics::DeleteFont(FontHandle font) {
  // Never leave a deleted font selected.
  if (original_) plat::selectObject(screen_, original_);
  plat::deleteObject(reinterpret_cast<plat::HGDIOBJ>(ToFont(font)));
}

FontLineMetrics GdiFontMetrics::GetMetrics(FontHandle font) {
  plat::TEXTMETRIC tm;
  if (!plat::getTextMetrics(Select(font), &tm)) return {};
  return {tm.tmHeight, tm.tmAscent};
}

std::string GdiFontMetrics::GetFaceName(FontHandle font) {
  char name[65] = {};
  plat::getTextFace(Select(font), sizeof name, name);
  return name;
}

int GdiFontMetrics::TextWidth(FontHandle font, std::string_view text) {
  if (text.empty()) return 0;
  plat::SIZE size{};
  plat::getTextExtentPoint32(Select(font), text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

int GdiFontMetrics::FitChars(FontHandle font, std::string_view text, int maxExtent) {
  if (text.empty() || maxExtent < 0) return 0;
  int fit = 0;
  plat::SIZE size{};
  plat::getTextExtentExPoint(Select(font), text.data(), static_cast<int>(text.size()), maxExtent, &fit, nullptr,
                             &size);
  return fit;
}

}  // namespace html
