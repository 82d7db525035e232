#pragma once
// The application object the game thread runs in builds without the game
// client (the core's tests, the test build ZantorRaiseProbe):
// a root of the event tree stepped once per RunStep, and a small surface a
// host can drive through the game thread's queue:
// - the character 'q' in the key queue ends the game by itself (ERR_QUIT);
// - a close request ends the game quietly.
// Nothing posted to the game thread can make it raise an error of the
// caller's choosing: tests that need that build their own application.

#include <cstdint>

#include "duvo/core/EventHandler.h"
#include "game/core/XApplication.h"

class StandInApplication : public XApplication {
 public:
  StandInApplication();
  ~StandInApplication() override;

  void Start() override;
  void RunStep() override;
  void Restart() override;
  void Close() override;
  void Activate(int16_t active) override;
  void Escape() override;

  EventHandler& Root() { return root_; }
  int StartCount() const { return starts_; }
  int EscapeCount() const { return escapes_; }

 private:
  EventHandler root_{nullptr};
  int starts_ = 0;
  int escapes_ = 0;
  bool closeRequested_ = false;
};
