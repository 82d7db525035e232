// The screen's mode: the desktop's own mode and the session's changes.

#include <mutex>

#include "plat/display.h"
#include "display/virtual_display.h"
#include "plat/trace.h"

namespace plat {
namespace {

// current equal to desktop means the session has no change in force. history lists the applied
// modes in order, restores included, until setVirtualDisplay clears it.
struct VirtualDisplay {
  std::mutex lock;
  DisplayMode desktop;
  DisplayMode current;
  std::vector<DisplayMode> history;
  bool refused = false;
};

VirtualDisplay& display() {
  static VirtualDisplay* state = new VirtualDisplay();
  return *state;
}

bool supported(const DisplayMode& mode) {
  const bool depthOk = mode.bitsPerPixel == 8 || mode.bitsPerPixel == 16 || mode.bitsPerPixel == 24 ||
                       mode.bitsPerPixel == 32;
  return depthOk && mode.width >= 320 && mode.width <= 8192 && mode.height >= 200 && mode.height <= 8192;
}

}  // namespace

bool operator==(const DisplayMode& a, const DisplayMode& b) {
  return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel;
}

DisplayMode getDisplayMode() {
  // The backend, once chosen, reports the real desktop's mode.
  activeDisplayBackend();
  // Locked after the backend is chosen, as choosing it can lead to setDesktopMode, which takes
  // this lock.
  auto& state = display();
  std::lock_guard guard(state.lock);
  return state.current;
}

bool changeDisplayMode(const DisplayMode& mode) {
  auto& state = display();
  {
    // Let go before the backend is called, so that the backend can call setDesktopMode from there.
    std::lock_guard guard(state.lock);
    if (state.refused || !supported(mode)) return false;
  }
  if (!activeDisplayBackend().applyDisplayMode(mode)) return false;
  std::lock_guard guard(state.lock);
  // Recorded only once the backend has accepted the mode.
  state.current = mode;
  state.history.push_back(mode);
  debugTracef("plat: display mode %dx%dx%d", mode.width, mode.height, mode.bitsPerPixel);
  return true;
}

void restoreDisplayMode() {
  auto& state = display();
  DisplayMode desktop;
  {
    std::lock_guard guard(state.lock);
    // Already at the desktop's mode: a second call, as at exit, does nothing.
    if (state.current == state.desktop) return;
    desktop = state.desktop;
  }
  activeDisplayBackend().applyDisplayMode(desktop);
  std::lock_guard guard(state.lock);
  state.current = desktop;
  state.history.push_back(desktop);
}

void detail::setDesktopMode(const DisplayMode& desktop) {
  auto& state = display();
  std::lock_guard guard(state.lock);
  // Compared before desktop is overwritten. With both at 800x600, a report of 1920x1080 moves
  // both; with current changed to 640x480, only desktop moves.
  const bool unchanged = state.current == state.desktop;
  state.desktop = desktop;
  if (unchanged) state.current = desktop;
}

// Resets the whole state, without asking the backend to change anything.
void setVirtualDisplay(const DisplayMode& desktop) {
  auto& state = display();
  std::lock_guard guard(state.lock);
  state.desktop = desktop;
  state.current = desktop;
  state.history.clear();
  state.refused = false;
}

std::vector<DisplayMode> displayModeHistory() {
  auto& state = display();
  std::lock_guard guard(state.lock);
  return state.history;
}

void setDisplayModeChangesRefused(bool refused) {
  auto& state = display();
  std::lock_guard guard(state.lock);
  // Affects changeDisplayMode only; restoreDisplayMode does not look at it.
  state.refused = refused;
}

}  // namespace plat
