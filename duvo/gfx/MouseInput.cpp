/*
 * Routes mouse events to screen areas through one shared state: a master, a capture holder and a
 * list of areas. Ordinary objects enter the list in their constructor and leave it in their
 * destructor. Dispatch picks one receiver and Deliver posts the event to its parent. The master
 * has to be built first, because building one empties the list and drops the capture.
 */
#include "duvo/gfx/MouseInput.h"

#include <algorithm>

#include "duvo/core/EventCodes.h"
#include "duvo/core/Msg.h"

namespace {

struct MouseState {
  MouseInput* master = nullptr;
  MouseInput* capture = nullptr;
  std::vector<MouseInput*> list;
};

MouseState& state() {
  static MouseState s;
  return s;
}

}  // namespace

MouseInput::MouseInput(EventHandler* parent, bool master) : EventHandler(parent), master_(master) {
  MouseState& s = state();
  if (master) {
    s.capture = nullptr;
    s.master = this;
    s.list.clear();
    return;
  }
  if (s.master) s.master->AddChild(this);
  // The value has to differ from the 0 passed next, or SetPriority would return early and the
  // object would never enter the list.
  priority_ = -1;
  SetPriority(0);
}

MouseInput::~MouseInput() {
  MouseState& s = state();
  if (s.capture == this) s.capture = nullptr;
  if (master_) {
    if (s.master == this) s.master = nullptr;
    s.list.clear();
    return;
  }
  if (s.master) s.master->RemoveChild(this);
  if (auto it = std::find(s.list.begin(), s.list.end(), this); it != s.list.end()) s.list.erase(it);
}

int MouseInput::HandleEvent(Msg&) { return 0; }

void MouseInput::execute() {}

void MouseInput::SetArea(xRect bounds, int32_t priority) {
  SetBounds(bounds);
  SetPriority(priority);
}

void MouseInput::SetPriority(int32_t priority) {
  if (priority == priority_) return;
  priority_ = priority;
  std::vector<MouseInput*>& list = state().list;
  const int n = static_cast<int>(list.size());
  if (auto it = std::find(list.begin(), list.end(), this); it != list.end()) list.erase(it);
  int position = n - 1;
  for (int i = 0; i < n - 1 && i < static_cast<int>(list.size()); ++i) {
    // The object goes in front of the first higher priority: one already registered that changes
    // to 3 among others at 0, 0 and 5 lands at index 2.
    if (list[static_cast<size_t>(i)] && list[static_cast<size_t>(i)]->priority_ > priority) {
      position = i;
      break;
    }
  }
  // The first object of an empty list goes to the front, not before it.
  position = std::clamp(position, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + position, this);
}

void MouseInput::SetCapture(MouseInput* input) { state().capture = input; }
void MouseInput::ReleaseCapture() { state().capture = nullptr; }
MouseInput* MouseInput::GetCapture() { return state().capture; }
MouseInput* MouseInput::Master() { return state().master; }
const std::vector<MouseInput*>& MouseInput::Registered() { return state().list; }

void MouseInput::Deliver(int32_t code, xPoint where) {
  const xRect screen = GetScreenBounds();
  Msg event(code);
  // The point goes out twice, relative to the area and as given: an area at (100, 50) hit at (110,
  // 70) posts 10, 20, 110, 70.
  event.SetParamShort(0, static_cast<int16_t>(where.x - screen.left));
  event.SetParamShort(1, static_cast<int16_t>(where.y - screen.top));
  event.SetParamShort(2, where.x);
  event.SetParamShort(3, where.y);
  if (EventHandler* parent = GetParent()) PostEvent(parent, event);
}

void MouseInput::Dispatch(int kind, xPoint where) {
  int32_t code;
  switch (kind) {
    case kMouseDown:
      code = ET_MouseDown;
      break;
    case kMouseUp:
      code = ET_MouseUp;
      break;
    case kMouseMove:
      code = ET_MouseMove;
      break;
    default:
      return;
  }
  MouseState& s = state();
  // The holder gets the event with no test of its area or of its owner's state.
  if (s.capture) {
    s.capture->Deliver(code, where);
    return;
  }
  // Walks from the end, so of two equal priorities the one later in the list wins.
  for (auto it = s.list.rbegin(); it != s.list.rend(); ++it) {
    MouseInput* input = *it;
    if (input && input->GetScreenBounds().Contains(where) && input->OwnerIsShown()) {
      input->Deliver(code, where);
      return;
    }
  }
}

bool MouseInput::OwnerIsShown() {
  EventHandler* owner = GetParent();
  // An area without a parent counts as shown: it takes the event, though Deliver then has nobody
  // to post to.
  return owner == nullptr || owner->IsActive() != 0;
}

void xMouseEvent(int kind, xPoint where) { MouseInput::Dispatch(kind, where); }
