#include "game/core/Desktop.h"

#include <cstddef>

#include "plat/queue.h"
#include "plat/window.h"

namespace {
// Low word of the outside window's answer to the start notice.
unsigned storedAnswer = 0;
}  // namespace

// Thread priorities are best effort on this platform and the screen saver is
// the desktop's business, so only the outside window's notices remain.
void xSuspendDesktop() {
  plat::HWND outside = plat::findWindow(kAdControlClass, "");
  storedAnswer = 0;
  if (outside) storedAnswer = plat::loWord(static_cast<uintptr_t>(plat::sendMessage(outside, kAdControlNotice, 0, 0)));
}

void xResumeDesktop() {
  if (storedAnswer == 0) return;
  if (plat::HWND outside = plat::findWindow(kAdControlClass, "")) plat::sendMessage(outside, kAdControlNotice, 1, 0);
  storedAnswer = 0;
}

int xLowResources() { return 0; }
