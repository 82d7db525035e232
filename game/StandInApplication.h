#pragma once
// The application object the game thread runs until the game client exists:
// a root of the event tree stepped once per RunStep, and a small surface a
// host can drive through the game thread's queue:
// - the character 'q' in the key queue ends the game by itself (ERR_QUIT);
// - a thread message STANDIN_RAISE with wParam = code raises that code from
//   inside the hook window's procedure (as an error deep in a window
//   procedure would);
// - a close request ends the game quietly.

#include <cstdint>

#include "duvo/core/EventHandler.h"
#include "game/XApplication.h"
#include "plat/types.h"

constexpr plat::UINT STANDIN_RAISE = 0x8000 + 0x101;  // WM_APP + 0x101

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
  static plat::LRESULT hookProc(plat::HWND, plat::UINT, plat::WPARAM, plat::LPARAM);

  EventHandler root_{nullptr};
  plat::HWND hook_ = nullptr;
  int starts_ = 0;
  int escapes_ = 0;
  bool closeRequested_ = false;
};
