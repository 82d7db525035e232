// The page parser over arbitrary bytes, with a hook of each kind registered
// under the names pages use, and a second page parsed over the first so that
// discarding a document is exercised too. The dump walks everything made.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "html/DocumentDump.h"
#include "html/DocumentOwner.h"
#include "html/FixedFontMetrics.h"
#include "html/HTMLDocument.h"
#include "html/HTMLParser.h"
#include "html/Hook.h"
#include "html/HookRegistry.h"
#include "html/StandInImage.h"

namespace {

class CountingLinkHook : public html::HyperlinkHook {
 public:
  int Register(html::DocumentHyperlinkElement*, html::DocumentOwner*, const std::string&) override { return live++; }
  void Unregister(int, html::DocumentHyperlinkElement*, html::DocumentOwner*) override { --live; }
  int live = 0;
};

class CountingFrameHook : public html::FrameHook {
 public:
  int Create(const std::string&, html::Display*, const html::RECT*) override { return ++live; }
  void Destroy(int) override { --live; }
  int live = 0;
};

class Owner : public html::DocumentOwner {
 public:
  Owner() : document_(metrics_) {
    hooks_.RegisterHook("ButtonHook", &link_);
    hooks_.RegisterHook("GameHook", &frame_);
  }
  const std::array<int, 8>& FontHeights() const override { return heights_; }
  html::Hook* FindHook(const std::string& name) override { return hooks_.FindHook(name); }
  std::string PageLocation() const override { return "HTTP://fuzz/dir/page.html"; }
  void Clear() override { document_.Discard(); }
  void SetScrolling(bool) override {}
  int FrameDepth() const override { return 0; }
  std::unique_ptr<html::Display> CreateFrameDisplay(const std::string&, const std::string&, bool, int) override {
    return std::make_unique<html::Display>();
  }
  void RequestImage(const std::string&, const std::string&, html::BaseImage*) override {}

  void Parse(std::string_view text) { html::HTMLParser::ParseHTML(text, document_, *this, factory_); }
  html::HTMLDocument& Document() { return document_; }
  bool Balanced() const { return link_.live == 0 && frame_.live == 0; }

 private:
  std::array<int, 8> heights_ = MakeFontHeights(96);
  html::HookRegistry hooks_;
  CountingLinkHook link_;
  CountingFrameHook frame_;
  html::FixedFontMetrics metrics_;
  html::StandInImageFactory factory_;
  html::HTMLDocument document_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view page(reinterpret_cast<const char*>(data), size);
  Owner owner;
  owner.Parse(page);
  html::DumpDocument(owner.Document());
  owner.Parse(page.substr(size / 2));
  owner.Document().Discard();
  if (!owner.Balanced()) __builtin_trap();  // every Register and Create was undone
  return 0;
}
