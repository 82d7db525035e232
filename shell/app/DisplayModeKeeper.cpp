/*
 * Changes the screen size for full screen and remembers in one flag whether there is anything to
 * put back.
 */
#include "app/DisplayModeKeeper.h"

#include "plat/display.h"

namespace shell {

DisplayModeKeeper::Result DisplayModeKeeper::Apply(bool fullScreen, int width, int height) {
  if (!fullScreen) return Result::kUnchanged;
  // One zero replaces both sizes: 1024 x 0 becomes 800 x 600, not 1024 x 600.
  if (width == 0 || height == 0) width = kDefaultWidth, height = kDefaultHeight;
  targetWidth_ = width, targetHeight_ = height;
  const plat::DisplayMode current = plat::getDisplayMode();
  if (current.bitsPerPixel < 16) return Result::kDepthTooLow;
  if (current.width == width && current.height == height) return Result::kUnchanged;
  // Only the size changes; depth and frequency stay, and nothing is stored.
  if (!plat::changeDisplayMode(plat::DisplayMode{width, height, current.bitsPerPixel})) return Result::kRefused;
  changed_ = true;
  return Result::kChanged;
}

void DisplayModeKeeper::Restore() {
  // The exchange reads and clears the flag in one step, so of two threads restoring together only
  // one acts.
  if (changed_.exchange(false)) plat::restoreDisplayMode();
}

}  // namespace shell
