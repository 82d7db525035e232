// The modal loop shared by message boxes and dialogs.

#include "plat/msgbox.h"
#include "plat/queue.h"

namespace plat {

bool runModalLoop(const std::function<bool()>& finished, const std::function<bool(MSG&)>& preTranslate) {
  while (!finished()) {
    MSG msg;
    if (!peekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      waitForMessage(0xFFFFFFFFu);
      continue;
    }
    if (msg.message == WM_QUIT) {
      // The outer pump must see it too.
      postQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    if (preTranslate && preTranslate(msg)) continue;
    translateMessage(&msg);
    dispatchMessage(&msg);
  }
  return true;
}

}  // namespace plat
