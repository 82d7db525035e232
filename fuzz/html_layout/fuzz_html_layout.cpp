// Layout of fuzzed pages: the first two bytes choose the layout width, the
// rest is the page, parsed with stand-in images that take the sizes the page
// gives them. Framesets are divided over a rectangle of that width.
// Seeds (corpus/html_layout): the display test pages behind a width of 400.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "html/DocumentOwner.h"
#include "html/FixedFontMetrics.h"
#include "html/FrameLayout.h"
#include "html/HTMLDocument.h"
#include "html/HTMLParser.h"
#include "html/PageLayout.h"
#include "html/ScreenElementList.h"
#include "html/StandInImage.h"

namespace {

class Owner : public html::DocumentOwner {
 public:
  Owner() : document_(metrics_) {}
  const std::array<int, 8>& FontHeights() const override { return heights_; }
  html::Hook* FindHook(const std::string&) override { return nullptr; }
  std::string PageLocation() const override { return "HTTP://fuzz/dir/page.html"; }
  void Clear() override { document_.Discard(); }
  void SetScrolling(bool) override {}
  int FrameDepth() const override { return 0; }
  std::unique_ptr<html::Display> CreateFrameDisplay(const std::string&, const std::string&, bool, int) override {
    return std::make_unique<html::Display>();
  }
  void RequestImage(const std::string&, const std::string&, html::BaseImage* image) override {
    static_cast<html::StandInImage*>(image)->SetPicture(17, 9);
  }
  void Parse(std::string_view text) { html::HTMLParser::ParseHTML(text, document_, *this, factory_); }
  html::HTMLDocument& Document() { return document_; }

 private:
  std::array<int, 8> heights_ = MakeFontHeights(96);
  html::FixedFontMetrics metrics_;
  html::StandInImageFactory factory_;
  html::HTMLDocument document_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int width = (data[0] | data[1] << 8) % 3000 - 100;
  Owner owner;
  owner.Parse(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
  html::ScreenElementList screen;
  html::PageExtent extent = html::LayoutPage(owner.Document(), width, screen);
  if (extent.width < 0 || extent.height < owner.Document().topMargin - 1000000) __builtin_trap();
  if (owner.Document().rootFrameSet) html::LayoutFrameSet(*owner.Document().rootFrameSet, html::RECT{0, 0, width, 479});
  return 0;
}
