/*
 * Collects pointer travel while the region holds the mouse capture and passes it to the parent in
 * steps. A press starts the timer, moves add to movement_, and both the timer and the release
 * empty it through ApplyMovement. SetRegion must run first, as presses count from its region
 * alone.
 */
#include "game/screens/widgets/DragHandle.h"

#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xTimerService.h"
#include "duvo/gfx/MouseInput.h"
#include "game/screens/presentation/ScreenAlloc.h"

DragHandle::~DragHandle() {
  // Gives the capture back while the region still exists.
  Let();
  delete region_;
  delete timer_;
}

void DragHandle::SetRegion(xRect rect) {
  if (!region_) region_ = xMadeOrRaise(new (std::nothrow) MouseInput(this, false));
  region_->SetArea(rect, 0);
  if (!timer_) timer_ = xMadeOrRaise(new (std::nothrow) xTimerService(this));
}

void DragHandle::ApplyMovement() {
  if (movement_.x == 0 && movement_.y == 0) return;
  if (EventHandler* moved = GetParent()) moved->MoveBy(movement_);
  // Emptied once applied, or the next step would move the parent by the same distance again.
  movement_ = xPoint();
}

void DragHandle::Let() {
  // A capture that has passed to another region is left alone.
  if (held_ && region_ && MouseInput::GetCapture() == region_) MouseInput::ReleaseCapture();
  held_ = 0;
  if (timer_) timer_->Clear(0);
}

int DragHandle::HandleEvent(Msg& event) {
  EventHandler* sender = event.GetSender();
  switch (event.GetCode()) {
    case ET_MouseDown:
      if (sender == region_ && region_) {
        held_ = 1;
        last_ = EventArgs::MouseScreen(event);
        movement_ = xPoint();
        MouseInput::SetCapture(region_);
        timer_->Clear(0);
        timer_->Set(0, kStepMs, -1);
      }
      break;
    case ET_MouseMove:
      if (held_ && sender == region_) {
        const xPoint now = EventArgs::MouseScreen(event);
        // Screen points stay comparable while the parent itself moves. With 3 pending, going from
        // 100 to 104 makes 7.
        movement_ = xPoint(static_cast<int16_t>(movement_.x + now.x - last_.x),
                           static_cast<int16_t>(movement_.y + now.y - last_.y));
        last_ = now;
      }
      break;
    case ET_TimerExpired:
      if (sender == timer_) ApplyMovement();
      break;
    case ET_MouseUp:
      if (sender == region_ && held_) {
        // The way travelled since the last step goes too: the object ends
        // where it was let go, not up to a step short of it.
        ApplyMovement();
        Let();
      }
      break;
    default:
      break;
  }
  return EventHandler::HandleEvent(event);
}
