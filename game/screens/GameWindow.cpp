/*
 * Turns activation, in either direction, and paint requests into a paint event for the parent.
 */
#include "game/screens/GameWindow.h"

#include "duvo/core/EventArgs.h"

void GameWindow::OnActivate(bool) {
  const xRect whole = Bounds();
  OnPaintRect(&whole);
}

void GameWindow::OnPaintRect(const xRect* rect) {
  if (!rect) return;
  Msg paint = EventArgs::MakePaintRect(*rect);
  SendEvent(GetParent(), paint);
}
