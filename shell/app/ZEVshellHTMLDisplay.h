#pragma once
// The shell's HTML control: shows no status text, and a link opened from a
// full-screen shell first minimizes the main window, so the browser is seen.

#include "html/HTMLDisplay.h"

namespace shell {

class ZEVshellHTMLDisplay : public html::HTMLDisplay {
 public:
  ZEVshellHTMLDisplay() = default;
  void ShowStatus(const std::string& text) override {}
  void OpenURL(const std::string& url, bool now) override;
};

}  // namespace shell
