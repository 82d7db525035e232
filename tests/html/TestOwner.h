/*
 * Gives the parser a complete owner without a window: fonts, hooks, images and frames all have
 * local answers. Parse passes the page text together with the owner, its document and its image
 * factory, and the parser calls back through the DocumentOwner methods. Those calls either change
 * the document or are recorded for the test to read. Owners can be chained through a parent, which
 * the test must keep alive.
 */
#pragma once
// A document owner with fixed answers for parser tests: 96 dpi font heights,
// its own hooks and an optional parent, recorded frame displays and image
// requests.

#include <memory>
#include <string>
#include <vector>

#include "html/DocumentOwner.h"
#include "html/FixedFontMetrics.h"
#include "html/HTMLDocument.h"
#include "html/HTMLParser.h"
#include "html/HookRegistry.h"
#include "html/StandInImage.h"

namespace html::test {

// A frame display made for a FRAME with a source.
class RecordedFrame : public Display {
 public:
  // Just stores the arguments it was made with, so they can be read back through the debug label,
  // where scrolling appears as 0 or 1.
  RecordedFrame(std::string host, std::string path, bool scrolling, int minWidth)
      : host_(std::move(host)), path_(std::move(path)), scrolling_(scrolling), minWidth_(minWidth) {}
  std::string DebugLabel() const override {
    return "frame host=" + host_ + " path=" + path_ + " scrolling=" + std::to_string(scrolling_) +
           " minwidth=" + std::to_string(minWidth_);
  }

 private:
  std::string host_, path_;
  bool scrolling_;
  int minWidth_;
};

class TestOwner : public DocumentOwner {
 public:
  explicit TestOwner(std::string location = "HTTP://www.test/dir/page.html", TestOwner* parent = nullptr)
      : location_(std::move(location)), parent_(parent), document_(metrics_) {}

  const std::array<int, 8>& FontHeights() const override { return heights_; }
  // Looks in its own registry first and then up the chain of parents, so a frame can use hooks
  // registered at the top level and may override them.
  Hook* FindHook(const std::string& name) override {
    if (Hook* hook = hooks_.FindHook(name)) return hook;
    return parent_ ? parent_->FindHook(name) : nullptr;
  }
  std::string PageLocation() const override { return location_; }
  void Clear() override {
    ++clears_;
    document_.Discard();
  }
  void SetScrolling(bool scrolling) override { scrolling_ = scrolling; }
  // Counts the parents: 0 for a top-level owner, 1 for a frame inside it.
  int FrameDepth() const override { return parent_ ? parent_->FrameDepth() + 1 : 0; }
  std::unique_ptr<Display> CreateFrameDisplay(const std::string& host, const std::string& path, bool scrolling,
                                              int minWidth) override {
    return std::make_unique<RecordedFrame>(host, path, scrolling, minWidth);
  }
  void RequestImage(const std::string& host, const std::string& path, BaseImage* image) override {
    imageRequests_.push_back(host + path);
  }

  void Parse(std::string_view text) { HTMLParser::ParseHTML(text, document_, *this, factory_); }

  HookRegistry& Hooks() { return hooks_; }
  HTMLDocument& Document() { return document_; }
  FixedFontMetrics& Metrics() { return metrics_; }
  const std::vector<std::string>& ImageRequests() const { return imageRequests_; }
  bool Scrolling() const { return scrolling_; }
  int Clears() const { return clears_; }

 private:
  std::array<int, 8> heights_ = MakeFontHeights(96);
  std::string location_;
  TestOwner* parent_;
  HookRegistry hooks_;
  FixedFontMetrics metrics_;
  StandInImageFactory factory_;
  // Constructed with the metrics, so it must stay declared after them. The order also destroys the
  // document before the metrics and hooks.
  HTMLDocument document_;
  std::vector<std::string> imageRequests_;
  // Starts as true so that a test can see the parser switch it off.
  bool scrolling_ = true;
  int clears_ = 0;
};

}  // namespace html::test
