#include "vimbo/host/screen_palette.h"

#include "vimbo/host/player_window.h"

namespace vimbo {

plat::HPALETTE SharedScreenPalette() { return nullptr; }

bool RealizeStandardPalette(plat::HWND) { return false; }

void CheckScreenPalette(plat::HWND) {}

void ResetPalettes() {
  PlayerWindow::ForEachLive([](PlayerWindow& player) {
    if (player.window()) plat::invalidateRect(player.window(), nullptr, 0);
    player.DropFrameBuffer();
  });
}

}  // namespace vimbo
