#pragma once
// The headless display backend: every top-level window is only its
// framebuffer, which tests read and save as PNG; input is injected. It shows
// nothing, reads no outside events and changes no real screen mode (the
// virtual display of display.h records the changes instead).

#include <memory>

#include "plat/display.h"

namespace plat {

std::unique_ptr<DisplayBackend> makeHeadlessDisplayBackend();

}  // namespace plat
