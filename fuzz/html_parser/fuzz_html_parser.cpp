// The page parser over arbitrary bytes, with a hook of each kind registered
// under the names pages use, and a second page parsed over the first so that
// discarding a document is exercised too. The dump walks everything made.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "html/DetachedDocumentOwner.h"
#include "html/DocumentDump.h"
#include "html/FixedFontMetrics.h"
#include "html/Hook.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view page(reinterpret_cast<const char*>(data), size);
  html::FixedFontMetrics metrics;
  CountingLinkHook link;
  CountingFrameHook frame;
  html::DetachedDocumentOwner owner(metrics, "HTTP://fuzz/dir/page.html");
  owner.Hooks().RegisterHook("ButtonHook", &link);
  owner.Hooks().RegisterHook("GameHook", &frame);
  owner.Parse(page);
  html::DumpDocument(owner.Document());
  owner.Parse(page.substr(size / 2));
  owner.Document().Discard();
  if (link.live != 0 || frame.live != 0) __builtin_trap();  // every Register and Create was undone
  return 0;
}
