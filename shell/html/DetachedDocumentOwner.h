#pragma once
// A document owner without a window, for a page parsed and laid out on its
// own (tools, benchmarks, fuzz targets, tests of layout): font heights of a
// 96-dpi screen, hooks of its own, a fixed page location, frames as plain
// displays that do nothing, images made as stand-ins and requested nowhere
// (a hook may give them a picture when they are asked for).

#include <functional>
#include <string>
#include <string_view>

#include "html/DocumentOwner.h"
#include "html/HTMLDocument.h"
#include "html/HookRegistry.h"
#include "html/StandInImage.h"

namespace html {

class DetachedDocumentOwner : public DocumentOwner {
 public:
  // `metrics` must outlive the owner.
  explicit DetachedDocumentOwner(FontMetrics& metrics, std::string location = "HTTP://localhost/dir/page.html");

  const std::array<int, 8>& FontHeights() const override { return heights_; }
  Hook* FindHook(const std::string& name) override { return hooks_.FindHook(name); }
  std::string PageLocation() const override { return location_; }
  void Clear() override { document_.Discard(); }
  void SetScrolling(bool) override {}
  int FrameDepth() const override { return 0; }
  std::unique_ptr<Display> CreateFrameDisplay(const std::string&, const std::string&, bool, int) override;
  void RequestImage(const std::string&, const std::string&, BaseImage* image) override;

  // Parses a page into the document (replacing what was there).
  HTMLDocument& Parse(std::string_view text);
  HTMLDocument& Document() { return document_; }
  HookRegistry& Hooks() { return hooks_; }
  // Called for every image the page asks for.
  std::function<void(StandInImage&)> onImageRequest;

 private:
  std::array<int, 8> heights_ = MakeFontHeights(96);
  std::string location_;
  HookRegistry hooks_;
  StandInImageFactory factory_;
  HTMLDocument document_;
};

}  // namespace html
