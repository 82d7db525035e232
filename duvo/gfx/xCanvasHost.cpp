#include "duvo/gfx/xCanvasHost.h"

#include "duvo/gfx/SharedFonts.h"
#include "plat/gdi.h"
#include "plat/queue.h"

namespace {
xCanvasHost& host() {
  static xCanvasHost current;
  return current;
}
}  // namespace

void xSetCanvasHost(const xCanvasHost& h) {
  // A new host is a new game, whose fonts may be other files.
  xClearSharedFonts();
  host() = h;
}

const xCanvasHost& xGetCanvasHost() { return host(); }

void xCanvasHostPumpOnce() {
  if (host().pumpOnce) {
    host().pumpOnce();
    return;
  }
  plat::MSG msg;
  if (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
    // The quit message belongs to the thread's own loop: put it back.
    if (msg.message == plat::WM_QUIT) {
      plat::postQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    plat::translateMessage(&msg);
    plat::dispatchMessage(&msg);
  } else {
    plat::msgWaitForMultipleObjects(0, nullptr, 10);
  }
}

void xCanvasFlush() {
  if (host().flushAfterDrawing) plat::gdiFlush();
}
