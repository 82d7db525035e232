#include "game/screens/presentation/GameWindow.h"

#include <string>

#include "duvo/core/EventArgs.h"
#include "duvo/gfx/xCanvasHost.h"
#include "plat/window.h"

GameWindow::~GameWindow() {
  // The window goes with the game and so does its class: a game started
  // again in the same process registers the class anew.
  if (Window()) plat::destroyWindow(Window());
  if (!className_.empty()) (void)plat::unregisterClass(std::string(className_.c_str()), xGetCanvasHost().instance);
}

void GameWindow::Open(const char* className) {
  Create(className);
  className_ = className ? className : "";
}

void GameWindow::OnActivate(bool) {
  const xRect whole = Bounds();
  OnPaintRect(&whole);
}

void GameWindow::OnPaintRect(const xRect* rect) {
  if (!rect) return;
  Msg paint = EventArgs::MakePaintRect(*rect);
  SendEvent(GetParent(), paint);
}
