#pragma once
// The record of one A tag. Owned by its document; elements and hit regions
// only point to it.

#include <string>

namespace html {

class DocumentOwner;
class HyperlinkHook;

class LinkInfo {
 public:
  explicit LinkInfo(const std::string& href) : href_(href) {}

  const std::string& GetHref() const { return href_; }
  // A hook may replace the target (an ad link writes the advertiser's address).
  void SetHref(const std::string& href) { href_ = href; }
  HyperlinkHook* GetHook() const { return hook_; }
  void SetHook(HyperlinkHook* hook) { hook_ = hook; }
  std::string GetHookParam() const { return hookParam_; }
  void SetHookParam(const std::string& param) { hookParam_ = param; }
  DocumentOwner* GetDisplay() const { return display_; }
  void SetDisplay(DocumentOwner* display) { display_ = display; }

 private:
  std::string href_;
  HyperlinkHook* hook_ = nullptr;
  std::string hookParam_;
  DocumentOwner* display_ = nullptr;
};

}  // namespace html
