#pragma once
// The game's main window: the screen canvas inside the shell's window, and
// an event handler (a child of the master picture layer) that hands every
// repaint request to the master at once.


#include "duvo/core/EventHandler.h"
#include "duvo/core/xAllocator.h"
#include "duvo/gfx/WinScreenCanvas.h"

class GameWindow : public WinScreenCanvas, public EventHandler {
 public:
  explicit GameWindow(EventHandler* masterLayer) : EventHandler(masterLayer) {}
  // Destroys the window and unregisters its class.
  ~GameWindow() override;

  // Makes the window (WinScreenCanvas::Create) and keeps its class name.
  void Open(const char* className);

  // Activation repaints the whole window.
  void OnActivate(bool active) override;
  // Sends ET_PaintRect (argument 0: the rectangle) to the master at once.
  void OnPaintRect(const xRect* rect) override;

 private:
  xString className_;
};
