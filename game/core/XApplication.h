#pragma once
// The application object the game thread drives: Start once per pass of the
// run loop, RunStep after every pump, and the window-system notices.

#include <cstdint>

class XApplication {
 public:
  virtual ~XApplication() = default;
  virtual void Start() = 0;
  virtual void RunStep() = 0;
  virtual void Restart() = 0;
  virtual void Close() = 0;
  virtual void Activate(int16_t active) = 0;
  virtual void Escape() = 0;
};

// Makes the game's application object (null when it cannot).
XApplication* CreateGameClient();

// Seam for tests that run the game thread in their own process: the factory
// the game thread uses instead of CreateGameClient (null restores it).
using ApplicationFactory = XApplication* (*)();
void xSetApplicationFactory(ApplicationFactory factory);
XApplication* xCreateApplication();
