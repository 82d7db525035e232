// Palette messages of a palette screen: the window about to be active may
// realise its palette, and every top-level window hears of a change of the
// system palette.

#include "gfx/SystemPalette.h"
#include "plat/queue.h"
#include "plat/thread.h"
#include "windows/window_system.h"

namespace plat::detail {

void sendQueryNewPalette(HWND hwnd) {
  if (!gfx::screenIsPaletted() || !isWindow(hwnd)) return;
  sendNotifyMessage(hwnd, WM_QUERYNEWPALETTE, 0, 0);
}

void broadcastPaletteChanged(HWND changedBy) {
  if (!gfx::screenIsPaletted()) return;
  std::vector<std::pair<HWND, ThreadId>> targets;
  {
    auto& system = WindowSystem::instance();
    std::lock_guard guard(system.lock);
    for (HWND hwnd : system.topLevels)
      if (WindowRecord* window = system.find(hwnd); window && !window->destroying)
        targets.emplace_back(hwnd, window->owner);
  }
  const ThreadId self = currentThreadId();
  const auto wParam = reinterpret_cast<WPARAM>(changedBy);
  for (const auto& target : targets) {
    const HWND hwnd = target.first;
    const ThreadId owner = target.second;
    if (owner == self) {
      sendMessage(hwnd, WM_PALETTECHANGED, wParam, 0);
    } else {
      // Other threads hear of it without this one waiting for them, so a
      // thread that realises its palette never blocks on a busy one.
      postTaskToThread(owner, [hwnd, wParam] {
        if (isWindow(hwnd)) sendMessage(hwnd, WM_PALETTECHANGED, wParam, 0);
      });
    }
  }
}

}  // namespace plat::detail
