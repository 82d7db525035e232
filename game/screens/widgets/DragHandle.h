#pragma once
// A small invisible region that lets the player drag its parent about the
// screen: while the button is held, every 100 ms the parent moves by the
// distance the pointer travelled (also outside the region, which holds the
// mouse capture), and by the rest of it when the button is let go. Game
// thread only.

#include <cstdint>

#include "duvo/core/EventHandler.h"

class MouseInput;
class xTimerService;

class DragHandle : public EventHandler {
 public:
  static constexpr uint32_t kStepMs = 100;

  explicit DragHandle(EventHandler* movedObject) : EventHandler(movedObject) {}
  ~DragHandle() override;

  int HandleEvent(Msg& event) override;
  // Makes the region over `rect` (the parent's coordinates, priority 0) and the timer.
  void SetRegion(xRect rect);

  int16_t IsHeld() const { return held_; }
  MouseInput* Region() const { return region_; }

 private:
  void ApplyMovement();
  void Let();

  MouseInput* region_ = nullptr;
  xTimerService* timer_ = nullptr;
  int16_t held_ = 0;
  xPoint last_;
  xPoint movement_;
};
