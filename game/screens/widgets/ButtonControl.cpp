/*
 * Runs one button, alone or as a cell of a ButtonCells grid, as a chain of draw states on a
 * picture layer. States double as cel numbers: 0 is the base, 1 appears, 2 disappears, 3 and 5 are
 * the off and on rest looks, 4 and 6 the turns to on and off. ShowDrawState starts a state, and
 * the cel notice that comes back through HandleEvent to OnCelNotice starts the next. Mouse events
 * choose the look and notify the parent. Setup has to run first, since it makes the layer and the
 * mouse input.
 */
#include "game/screens/widgets/ButtonControl.h"

#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xClock.h"
#include "duvo/gfx/AnimationList.h"
#include "duvo/gfx/MouseInput.h"
#include "duvo/gfx/StyledTextFields.h"
#include "duvo/gfx/xRectOps.h"
#include "duvo/media/SharedConstants.h"
#include "game/screens/presentation/MouseAreas.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/presentation/TextFieldAdd.h"
#include "game/screens/widgets/ButtonStyle.h"

namespace {
constexpr uint16_t kRepeatedIdle = 0x7FF;
constexpr uint16_t kPlayOnce = 1;
constexpr int32_t kBaseDepthStep = 10;
}  // namespace

ButtonControl::ButtonControl(EventHandler* parent)
    : EventHandler(parent), grid_(dynamic_cast<ButtonCells*>(parent)) {}

ButtonControl::~ButtonControl() {
  ReleaseMouse();
  delete mouse_;
  delete layer_;
}

// The layer is asked as well because Hide clears `shown_` at once, while the disappearing cel may
// still be running.
int16_t ButtonControl::GetActive() { return shown_ || (layer_ && layer_->GetActive()) ? 1 : 0; }

int16_t ButtonControl::GetVisible() {
  if (grid_) return grid_->IsRowVisible(id_) ? 1 : 0;
  return 1;
}

const char* ButtonControl::GetStyleName() const { return style_ ? style_->GetName() : ""; }

void ButtonControl::SetupInGrid(int32_t id, int32_t value, int32_t, int32_t, const char* label, const char* styleName,
                                int32_t kind, int32_t depth) {
  id_ = id;
  value_ = value;
  Setup(-1, -1, label, styleName, kind, depth);
}

void ButtonControl::Setup(int32_t baseFrame, int32_t labelStyleId, const char* label, const char* styleName,
                          int32_t kind, int32_t depth) {
  // A negative id names no cell, so the button then works alone even under a grid parent.
  // SetupInGrid stores its id before calling Setup for this reason.
  if (id_ < 0) grid_ = nullptr;
  baseFrame_ = baseFrame;
  labelStyleId_ = labelStyleId;
  label_ = label ? label : "";
  style_ = GetButtonStyle(styleName);
  kind_ = kind;
  depth_ = depth;
  if (!label_.empty()) hasLabel_ = 1;
  if (!layer_) {
    layer_ = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 0));
    layer_->Load(style_->GetPictureId(), crectDefaultBounds, 0, nullptr);
  }
  // A grid button has no area until RefreshHitArea asks the grid for its cell, which Show does.
  hit_ = grid_ ? xRect() : LargestRect(baseFrame_);
  RefreshClickArea();
  if (!mouse_) mouse_ = xMadeOrRaise(new (std::nothrow) MouseInput(this, false));
  mouse_->SetArea(area_, depth_);
  if (!grid_ && labelStyleId_ >= 0) {
    if (StyledTextFields* fields = GetStyledTextFields()) {
      const auto id = static_cast<int16_t>(labelStyleId_);
      labelField_ = fields->FindStyle(id);
      if (labelField_ < 0) labelField_ = NewTextField(*fields, id);
    }
  }
  currentState_ = 0;
  captured_ = checked_ = 0;
  look_ = kOff;
  pressState_ = 0;
}

xRect ButtonControl::LargestRect(int32_t frame) const {
  return layer_ && frame > 0 ? layer_->GetLargestFrameRect(static_cast<int16_t>(frame)) : xRect();
}

int32_t ButtonControl::StateFrame(int32_t state) const {
  if (!style_) return 0;
  const int32_t frame = style_->GetStateFrame(state);
  // A style that reuses a rest frame for appearing or disappearing has no real animation there.
  // With frame 20 for both state 1 and state 3 this returns 0, and ShowDrawState treats state 1 as
  // finished at once.
  if ((state == 1 || state == 2) && (frame == style_->GetState3Frame() || frame == style_->GetState5Frame())) return 0;
  return frame;
}

void ButtonControl::SetLabel(const char* text) {
  label_ = text ? text : "";
  // Never cleared for an empty text, so that emptying a label still makes execute draw, replacing
  // the old words.
  if (!label_.empty()) hasLabel_ = 1;
  labelDirty_ = 1;
}

void ButtonControl::SetStyle(const char* name) {
  style_ = GetButtonStyle(name);
  labelDirty_ = stateDirty_ = 1;
}

void ButtonControl::ReleaseMouse() {
  // Checked against the current capture, so that a capture held by another mouse input is left
  // alone.
  if (mouse_ && MouseInput::GetCapture() == mouse_) MouseInput::ReleaseCapture();
  captured_ = 0;
}

void ButtonControl::Notify(int32_t code) {
  Msg m = EventArgs::MakeButton(code, id_, value_);
  PostEvent(GetParent(), m);
}

void ButtonControl::NotifyCheck(int32_t code, int32_t byUser) {
  Msg m = EventArgs::MakeButtonCheck(code, id_, value_, byUser);
  PostEvent(GetParent(), m);
}

void ButtonControl::RefreshHitArea() {
  // The grid is asked again each time, before every label or state redraw, so the button follows a
  // cell that has moved.
  if (grid_) {
    labelField_ = grid_->CellTextField(id_, value_);
    hit_ = grid_->CellRect(id_, value_);
  } else {
    hit_ = LargestRect(baseFrame_);
  }
  RefreshClickArea();
  if (mouse_) mouse_->SetBounds(area_);
}

void ButtonControl::SetClickFrame(int32_t frame) {
  clickFrame_ = frame;
  RefreshClickArea();
}

void ButtonControl::RefreshClickArea() {
  area_ = hit_;
  // The click frame widens only the mouse area; `hit_` stays as it is because ShowDrawState
  // positions the art by it.
  if (!grid_ && clickFrame_ > 0) RectUnionWith(&area_, LargestRect(clickFrame_));
}

void ButtonControl::Show() {
  // A capture left from before the button was last hidden belongs to no press.
  ReleaseMouse();
  shown_ = labelDirty_ = stateDirty_ = 0;
  look_ = checked_ ? kOn : kOff;
  pressState_ = 0;
  RefreshHitArea();
  // The base goes first: state 0 is never hidden by the next state, so its cel stays while the
  // appearing one runs. In a grid this draws nothing.
  ShowDrawState(0);
  ShowDrawState(1);
}

void ButtonControl::Hide() {
  if (!shown_) return;
  if (mouse_) mouse_->SetBounds(kNoMouseArea);
  if (grid_) {
    grid_->HideCellLabel(id_, value_);
  } else if (layer_) {
    layer_->HideCel(0);
  }
  // A button hidden while held lets the mouse go, so the next click reaches
  // whatever lies under the pointer.
  ReleaseMouse();
  // The parent gets ET_Stopped only when this state ends, in OnCelNotice, not when Hide returns.
  ShowDrawState(2);
  shown_ = 0;
  // Hiding unchecks the button without a notice to the parent.
  checked_ = 0;
  look_ = kOff;
  pressState_ = 0;
}

void ButtonControl::ShowDrawState(int32_t state) {
  if (!layer_) return;
  if (currentState_ != 0) layer_->HideCel(static_cast<int16_t>(currentState_));
  // Set before anything is shown, because OnCelNotice accepts only the cel of the current state
  // and the notice may be sent from within this call.
  currentState_ = state;
  int32_t frame = 0;
  uint16_t flags = kEntryHoldAtEnd;
  int32_t depth = depth_;
  switch (state) {
    case 0:
      if (grid_) return;
      frame = baseFrame_;
      depth = depth_ + kBaseDepthStep;
      break;
    case 1:
    case 4:
    case 6:
      frame = StateFrame(state);
      break;
    case 2:
      frame = StateFrame(state);
      flags = kPlayOnce;
      break;
    case 3:
    case 5:
      frame = StateFrame(state);
      // Rest looks whose run is not exactly one frame get the repeating flags; a single still is
      // held.
      if (frame > 0 && layer_->GetFrameRunLength(static_cast<int16_t>(frame)) != 1) flags = kRepeatedIdle;
      break;
    default:
      return;
  }
  if (state == 3) look_ = kOff;
  if (state == 4) look_ = kTurningOn;
  if (state == 5) look_ = kOn;
  if (state == 6) look_ = kTurningOff;
  const xRect art = LargestRect(frame);
  // Shifts the art so that its corner meets that of the hit area: a hit left of 120 and an art
  // left of 20 give an offset of 100.
  const xPoint offset(static_cast<int16_t>(hit_.left - art.left), static_cast<int16_t>(hit_.top - art.top));
  if (GetVisible() && frame > 0) {
    layer_->ShowCel(static_cast<int16_t>(state), static_cast<int16_t>(frame), flags, static_cast<int16_t>(depth),
                    kCelRate, offset);
    if (state == 3 || state == 5) PlaceLabel(state);
  } else {
    // With nothing to show, the button reports the cel as done to itself, so the sequence goes on.
    // Turning on without a frame for state 4 thus reaches state 5 before this call returns.
    Msg done = EventArgs::MakeCelDone(static_cast<int16_t>(state));
    SendEvent(this, done);
  }
}

void ButtonControl::PlaceLabel(int32_t state) {
  if (!style_ || !layer_) return;
  xPoint offset = state == 3 ? style_->GetState3LabelOffset() : style_->GetState5LabelOffset();
  const int32_t h = LargestRect(baseFrame_).Height();
  // Adds a ninth of the base height, rounded to the nearest whole: a height of 40 gives 4 and 41
  // gives 5.
  offset.y = static_cast<int16_t>(offset.y + (h + 4) / 9);
  if (grid_) {
    grid_->PlaceCellLabel(id_, value_, offset);
    return;
  }
  // Cel 0 carries both the base picture and the label, so it is shown again at the new offset.
  layer_->HideCel(0);
  layer_->ShowCel(0, static_cast<int16_t>(baseFrame_), kEntryHoldAtEnd, static_cast<int16_t>(depth_ + kBaseDepthStep),
                  kCelRate, offset);
}

void ButtonControl::DrawLabel() {
  if (grid_) {
    grid_->DrawCellLabel(id_, value_, label_.c_str(), style_);
    return;
  }
  StyledTextFields* fields = GetStyledTextFields();
  if (!fields || !style_ || !layer_) return;
  const auto field = static_cast<int16_t>(labelField_);
  const ButtonLabelStyle& look = style_->GetLabelStyle();
  fields->SetFamily(field, look.family);
  fields->SetSize(field, look.size);
  fields->SetFirstColor(field, look.colour);
  fields->SetTextColor(field, look.colour);
  fields->SetAlignment(field, static_cast<int16_t>(look.alignment));
  layer_->SetText(field, label_.c_str());
  layer_->RedrawCel(0);
}

void ButtonControl::execute() {
  EventHandler::execute();
  if (pressState_ == 1 && xTimeIsLaterThan(repeatTime_)) {
    if (kind_ == kPush || kind_ == kRadio) Notify(ET_ButtonPressed);
    // `checked_` changes only on release, so a held toggle keeps repeating the notice for the
    // state it is turning to.
    if (kind_ == kToggle) Notify(checked_ ? ET_ButtonReleased : ET_ButtonPressed);
    repeatTime_ = xGetMilliseconds() + kRepeatMs;
  }
  if (shown_ && (labelDirty_ || stateDirty_)) RefreshHitArea();
  if (labelDirty_ && shown_ && hasLabel_) {
    // Cleared even when nothing can be drawn, so a button without a visible label does not try
    // again at every step.
    labelDirty_ = 0;
    if (GetVisible() && labelField_ > 0) DrawLabel();
  }
  if (stateDirty_ && shown_) {
    stateDirty_ = 0;
    // Turns the look back into its draw state, so a new style replays the current look:
    // kTurningOn, for example, gives state 4.
    static constexpr int32_t kStateOfLook[4] = {3, 4, 5, 6};
    ShowDrawState(kStateOfLook[look_ >= 0 && look_ < 4 ? look_ : 0]);
  }
}

void ButtonControl::TurnOn() {
  // A button already on or turning on is left alone, so the parent gets one notice for each
  // change. Reversing an unfinished turn off is allowed.
  if (look_ != kOff && look_ != kTurningOff) return;
  ShowDrawState(4);
  Notify(ET_ButtonPressed);
}

void ButtonControl::TurnOff() {
  if (look_ != kOn && look_ != kTurningOn) return;
  ShowDrawState(6);
  Notify(ET_ButtonReleased);
}

void ButtonControl::SetChecked(int16_t checked) {
  const int16_t flag = checked ? 1 : 0;
  // An unchanged value sends no notice. A real change is reported with `byUser` 0, where OnRelease
  // reports 1.
  if (flag == checked_) return;
  checked_ = flag;
  // Art only while shown: a button that is still coming up shows the checked
  // look when its appear animation ends, which a turning cel would cut off.
  if (shown_) ShowDrawState(flag ? 4 : 6);
  NotifyCheck(flag ? ET_ButtonChecked : ET_ButtonUnchecked, 0);
}

void ButtonControl::OnPress(xPoint point, xPoint regionPoint) {
  const bool inside = area_.Contains(point);
  pressState_ = inside ? 1 : 2;
  if (kind_ == kInert) return;
  if (!captured_ && mouse_) {
    // With the capture held, moves and the release still arrive when the pointer has left the
    // button.
    MouseInput::SetCapture(mouse_);
    captured_ = 1;
  }
  if (inside) pressPoint_ = regionPoint;
  // A toggle previews the opposite of its checked state while held; `checked_` itself waits for
  // the release.
  Turn(kind_ == kToggle ? !checked_ : true);
  repeatTime_ = xGetMilliseconds() + kFirstRepeatMs;
}

void ButtonControl::OnMove(xPoint point) {
  if (!captured_) return;
  const bool inside = area_.Contains(point);
  const bool wasInside = pressState_ == 1;
  pressState_ = inside ? 1 : 2;
  // Only crossing the edge changes the look; moves that stay on one side end here.
  if (inside == wasInside) return;
  bool target = inside;
  // Dragging out restores the resting look: a checked toggle is off while the pointer is inside
  // and on again outside. A checked radio button stays on either way.
  if (kind_ == kToggle) target = inside ? !checked_ : checked_ != 0;
  if (kind_ == kRadio) target = checked_ || inside;
  Turn(target);
}

void ButtonControl::OnRelease(xPoint point) {
  pressState_ = 0;
  // Without a capture no press is pending, as when the button was hidden while held.
  if (!captured_ || kind_ == kInert) return;
  ReleaseMouse();
  const bool inside = area_.Contains(point);
  int16_t newChecked = 0;
  bool target = false;
  if (kind_ == kToggle) {
    newChecked = inside ? !checked_ : checked_;
    target = newChecked != 0;
  } else if (kind_ == kRadio) {
    newChecked = inside ? 1 : checked_;
    target = newChecked != 0;
  }
  Turn(target);
  if (inside) Notify(ET_ButtonClicked);
  // Compared with the old state, so releasing on a radio button that is already checked sends the
  // click but no check notice. The click goes out first.
  if (newChecked != checked_) NotifyCheck(newChecked ? ET_ButtonChecked : ET_ButtonUnchecked, 1);
  checked_ = newChecked;
}

void ButtonControl::OnCelNotice(int16_t cel) {
  // The layer also reports the end of a cel the button has moved on from;
  // only the cel of the current draw state drives the sequence.
  if (cel != currentState_) return;
  switch (cel) {
    case 1:
      // Reached when the appearing cel ends; only from here on do SetChecked and execute draw. The
      // label waits for the next execute.
      if (!shown_) {
        shown_ = 1;
        SendEventCode(GetParent(), ET_Started);
        labelDirty_ = 1;
      }
      ShowDrawState(checked_ ? 5 : 3);
      break;
    case 2:
      PostEventCode(GetParent(), ET_Stopped);
      break;
    case 4:
      if (shown_) ShowDrawState(5);
      break;
    case 6:
      if (shown_) ShowDrawState(3);
      break;
    default:
      break;
  }
}

int ButtonControl::HandleEvent(Msg& event) {
  const xRect screen = EventHandler::GetScreenBounds();
  const xPoint at = EventArgs::MouseScreen(event);
  // Makes the position relative to the screen bounds, the coordinates in which `area_` is tested:
  // x 500 with a left bound of 100 becomes 400.
  const xPoint point(static_cast<int16_t>(at.x - screen.left), static_cast<int16_t>(at.y - screen.top));
  switch (event.GetCode()) {
    case ET_Start:
      Show();
      break;
    case ET_Stop:
      Hide();
      break;
    case ET_MouseDown:
      OnPress(point, EventArgs::MouseLocal(event));
      break;
    case ET_MouseMove:
      OnMove(point);
      break;
    case ET_MouseUp:
      OnRelease(point);
      break;
    case ET_CelDone:
    case ET_CelCue:
      // The button itself counts as a sender because ShowDrawState sends the notice when a state
      // has no picture.
      if (event.GetSender() == layer_ || event.GetSender() == this) OnCelNotice(EventArgs::CelIndex(event));
      break;
    default:
      break;
  }
  return EventHandler::HandleEvent(event);
}
