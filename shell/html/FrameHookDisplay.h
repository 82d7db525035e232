#pragma once
// Stands in a frameset for a frame whose content a FrameHook supplies: it
// asks the hook for a handle when made and, while refused, at every SetRect;
// with a handle it moves it; destruction destroys it.

#include <string>

#include "html/Display.h"

namespace html {

class FrameHook;

class FrameHookDisplay : public Display {
 public:
  // Calls FrameHook::Create(hookParam, display, null). `display` is the
  // display that holds the frameset; hook and display must outlive this.
  FrameHookDisplay(FrameHook* hook, const std::string& hookParam, Display* display);
  ~FrameHookDisplay() override;
  FrameHookDisplay(const FrameHookDisplay&) = delete;
  FrameHookDisplay& operator=(const FrameHookDisplay&) = delete;

  void SetRect(const RECT* rectangle) override;
  std::string DebugLabel() const override;

  int GetHandle() const { return handle_; }
  // The frame's place in the holder's window, right and bottom included.
  const RECT& GetRect() const { return rect_; }
  FrameHook* GetHook() const { return hook_; }
  const std::string& GetHookParam() const { return hookParam_; }

 private:
  int handle_ = -1;
  RECT rect_{0, 0, -1, -1};
  FrameHook* hook_;
  std::string hookParam_;
  Display* display_;
};

}  // namespace html
