/*
 * Keeps a hook's frame alive for as long as this display lives, with a handle of -1 meaning that
 * the hook has not supplied one.
 */
#include "html/FrameHookDisplay.h"

#include "html/Hook.h"

namespace html {

FrameHookDisplay::FrameHookDisplay(FrameHook* hook, const std::string& hookParam, Display* display)
    : hook_(hook), hookParam_(hookParam), display_(display) {
  handle_ = hook_->Create(hookParam_, display_, nullptr);
}

FrameHookDisplay::~FrameHookDisplay() {
  if (handle_ != -1) hook_->Destroy(handle_);
}

void FrameHookDisplay::SetRect(const RECT* rectangle) {
  rect_ = *rectangle;
  // Retries a refused creation, now with a real rectangle; a success is still followed by Move.
  if (handle_ == -1) handle_ = hook_->Create(hookParam_, display_, rectangle);
  if (handle_ != -1) hook_->Move(handle_, rectangle);
}

std::string FrameHookDisplay::DebugLabel() const {
  return "hook-frame param=\"" + hookParam_ + "\" handle=" + std::to_string(handle_);
}

}  // namespace html
