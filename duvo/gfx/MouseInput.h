#pragma once
// Mouse events of the game window for the event tree. One master keeps every
// other MouseInput in a list ordered by priority; an event goes to the object
// holding the capture, else to the highest-priority object whose screen area
// contains the point (edges included) and whose widget is up (it and every
// widget above it active), and is posted to that object's parent. A hidden
// panel keeps its buttons' areas; the click goes to what is shown under them.
// Game thread only.

#include <cstdint>
#include <vector>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xPoint.h"
#include "duvo/core/xRect.h"

// Mouse kinds handed in by the window procedure.
constexpr int kMouseDown = 1;
constexpr int kMouseUp = 2;
constexpr int kMouseMove = 3;

class MouseInput : public EventHandler {
 public:
  MouseInput(EventHandler* parent, bool master);
  // Also releases the capture when this object holds it, so no event goes
  // to a destroyed object.
  ~MouseInput() override;

  int HandleEvent(Msg& event) override;
  void execute() override;

  void SetArea(xRect bounds, int32_t priority);
  void SetPriority(int32_t priority);
  int32_t GetPriority() const { return priority_; }

  static void SetCapture(MouseInput* input);
  static void ReleaseCapture();
  static MouseInput* GetCapture();
  static MouseInput* Master();
  // The registered objects, lowest priority first.
  static const std::vector<MouseInput*>& Registered();
  static void Dispatch(int kind, xPoint where);

 private:
  void Deliver(int32_t code, xPoint where);
  // The widget owning this area, and every widget above it, is active.
  bool OwnerIsShown();

  int32_t priority_ = -1;
  bool master_ = false;
};

// The entry point of the window procedure: 1 left button down, 2 up, 3 move.
void xMouseEvent(int kind, xPoint where);
