/*
 * Turns a value in a range into a thumb position on a track, and clicks and drags back into scroll
 * events for the parent list. SetupBar comes first, as the buttons take its picture and depth and
 * AddSlider measures the thumb on its layer. After ET_Start the bar counts as started once each
 * part it has answers with ET_Started. SetPosition just marks the thumb for redrawing; execute
 * moves it after a short delay, while a drag moves it directly.
 */
#include "game/screens/widgets/ScrollBarControl.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xTimerService.h"
#include "duvo/gfx/AnimationList.h"
#include "duvo/gfx/MouseInput.h"
#include "duvo/media/SharedConstants.h"
#include "game/screens/presentation/MouseAreas.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/widgets/ButtonControl.h"
#include "game/screens/widgets/ButtonStyle.h"

namespace {
// Every style name a bar makes takes the next number.
int32_t styleCounter = 0;
constexpr int16_t kThumbCel = 0;
}  // namespace

ScrollBarControl::~ScrollBarControl() {
  // Must come before the deletes, since it compares the capture with thumbRegion_.
  StopDragging();
  delete up_;
  delete down_;
  delete slider_;
  delete thumbRegion_;
  delete timer_;
  delete layer_;
}

void ScrollBarControl::SetupBar(int32_t pictureId, int32_t depth) {
  pictureId_ = pictureId;
  depth_ = depth;
  layer_ = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 0));
  layer_->Load(pictureId, crectDefaultBounds, 0, nullptr);
  thumbRegion_ = xMadeOrRaise(new (std::nothrow) MouseInput(this, false));
  // The region gets its real place in execute, when the thumb is first drawn.
  thumbRegion_->SetArea(kNoMouseArea, depth_ + 2);
  timer_ = xMadeOrRaise(new (std::nothrow) xTimerService(this));
}

ButtonControl* ScrollBarControl::MakeButton(const char* baseName, int32_t baseFrame, int32_t labelStyleId,
                                            int32_t offFrame, int32_t onFrame, int32_t pictureId, int32_t depth) {
  char name[40];
  // The counter is shared by all bars, so each button gets a style of its own and setting its
  // frames changes no other button. A first bar might make ScrollUp1, ScrollDown2 and Slider3.
  std::snprintf(name, sizeof name, "%s%ld", baseName, static_cast<long>(++styleCounter));
  ButtonStyle* style = GetButtonStyle(name);
  // A picture id of 0 stands for the bar's own picture.
  style->SetPictureId(pictureId ? pictureId : pictureId_);
  style->SetState3Frame(offFrame);
  style->SetState5Frame(onFrame);
  ButtonControl* button = xMadeOrRaise(new (std::nothrow) ButtonControl(this));
  button->Setup(baseFrame, labelStyleId, "", name, ButtonControl::kPush, depth);
  return button;
}

void ScrollBarControl::AddUpButton(int32_t baseFrame, int32_t labelStyleId, int32_t offFrame, int32_t onFrame,
                                   int32_t pictureId) {
  if (!up_) up_ = MakeButton("ScrollUp", baseFrame, labelStyleId, offFrame, onFrame, pictureId, depth_ + 1);
}

void ScrollBarControl::AddDownButton(int32_t baseFrame, int32_t labelStyleId, int32_t offFrame, int32_t onFrame,
                                     int32_t pictureId) {
  if (!down_) down_ = MakeButton("ScrollDown", baseFrame, labelStyleId, offFrame, onFrame, pictureId, depth_ + 1);
}

void ScrollBarControl::AddSlider(int32_t baseFrame, int32_t labelStyleId, int32_t offFrame, int32_t onFrame,
                                 int32_t thumbFrame, int32_t, int32_t pictureId) {
  if (slider_) return;
  slider_ = MakeButton("Slider", baseFrame, labelStyleId, offFrame, onFrame, pictureId, depth_);
  thumbFrame_ = thumbFrame;
  sliderArea_ = slider_->GetHitRect();
  thumbRect_ = layer_->GetLargestFrameRect(static_cast<int16_t>(thumbFrame_));
  // A slider as high as it is wide counts as vertical.
  vertical_ = sliderArea_.Height() < sliderArea_.Width() ? 0 : 1;
  if (vertical_) {
    trackStart_ = sliderArea_.top;
    // The track holds positions of the thumb's leading edge, so its end lies one thumb length
    // short of the slider's end: a slider from 100 to 300 with a thumb 20 high gives 100 to 280, a
    // travel of 180.
    trackEnd_ = sliderArea_.bottom - thumbRect_.Height();
  } else {
    trackStart_ = sliderArea_.left;
    trackEnd_ = sliderArea_.right - thumbRect_.Width();
  }
  travel_ = trackEnd_ - trackStart_;
  // ValueOfPosition divides by travel_, so a thumb as long as its slider still gets one pixel.
  if (travel_ < 1) {
    travel_ = 1;
    trackEnd_ = trackStart_ + 1;
  }
}

void ScrollBarControl::SetRange(int32_t minimum, int32_t maximum) {
  rangeMin_ = minimum;
  rangeMax_ = maximum;
  rangeSpan_ = maximum - minimum;
  // PositionOfValue divides by the span, so an empty or reversed range is widened until the span
  // is positive. Bounds 0 and 0 become 0 to 1; bounds 0 and -3 become -3 to 1.
  while (rangeSpan_ <= 0) {
    rangeMin_ = rangeSpan_;
    rangeMax_ = rangeMax_ + 1 - rangeSpan_;
    rangeSpan_ = rangeMax_ - rangeMin_;
  }
}

void ScrollBarControl::SetPosition(int32_t value, int16_t force) {
  value = std::clamp(value, rangeMin_, rangeMax_);
  // This return also skips taking over a new range: after SetRange with an unchanged value, force
  // is needed to rescale the thumb.
  if (value == value_ && !force) return;
  if (force || rangeMin_ != shownMin_ || rangeMax_ != shownMax_) {
    // Both conversions use these copies, so a SetRange call does not shift the scale until a
    // position is set.
    shownMin_ = rangeMin_;
    shownMax_ = rangeMax_;
    shownSpan_ = rangeSpan_;
  }
  value_ = value;
  // No longer matches the drawn position, so execute places the thumb and its region anew.
  lastDrawn_ = -1;
  redraw_ = 1;
}

int32_t ScrollBarControl::PositionOfValue(int32_t value) const {
  // With a range of 0 to 50, a track start of 100 and a travel of 180, value 25 lands at 25 * 180
  // / 50 + 100 = 190.
  return static_cast<int32_t>(static_cast<int64_t>(value - shownMin_) * travel_ / shownSpan_) + trackStart_;
}

int32_t ScrollBarControl::ValueOfPosition(int32_t position) const {
  // Both directions cut the fraction, so a round trip can come back one lower: in the example
  // above value 7 sits at 125, which reads back as 25 * 50 / 180 = 6.
  return static_cast<int32_t>(static_cast<int64_t>(position - trackStart_) * shownSpan_ / travel_) + shownMin_;
}

void ScrollBarControl::SendScroll(int32_t code) {
  if (EventHandler* list = GetParent()) SendEventCode(list, code);
}

void ScrollBarControl::CheckReady() {
  // The started_ test keeps a repeated ET_Started from a button from being reported to the parent
  // again.
  if (started_ || !sliderReady_ || !upReady_ || !downReady_) return;
  started_ = 1;
  redraw_ = 1;
  PostEventCode(GetParent(), ET_Started);
}

void ScrollBarControl::ShowThumbAt(xPoint topLeft) {
  const xRect art = layer_->GetLargestFrameRect(static_cast<int16_t>(thumbFrame_));
  // The cel is shown relative to the art's own place: art at 10 that should appear at 60 needs an
  // offset of 50.
  const xPoint offset(static_cast<int16_t>(topLeft.x - art.left), static_cast<int16_t>(topLeft.y - art.top));
  // Shown there already: showing it again would only make it blink.
  if (layer_->GetCelFrame(kThumbCel) == thumbFrame_ && art.OffsetBy(offset) == thumbRect_) return;
  layer_->HideCel(kThumbCel);
  layer_->ShowCel(kThumbCel, static_cast<int16_t>(thumbFrame_), kEntryHoldAtEnd, static_cast<int16_t>(depth_ + 2),
                  kCelRate, offset);
  thumbRect_ = art.OffsetBy(offset);
}

void ScrollBarControl::StopDragging() {
  if (dragging_ && thumbRegion_ && MouseInput::GetCapture() == thumbRegion_) MouseInput::ReleaseCapture();
  dragging_ = 0;
}

void ScrollBarControl::Drag(const Msg& event, bool drop) {
  // Forced with the same value, this takes over a range changed during the drag and leaves a
  // redraw pending for when the drag ends.
  SetPosition(value_, 1);
  const xPoint local = EventArgs::MouseLocal(event);
  const xRect region = thumbRegion_->GetBounds();
  // The pointer is given relative to the region, which stays where the drag began because execute
  // does not run its drawing part while dragging_ is set. Adding the region's corner gives a
  // position on the track.
  int32_t along = (vertical_ ? local.y + region.top : local.x + region.left);
  along = std::clamp(along, trackStart_, trackEnd_);
  const xPoint p = vertical_ ? xPoint(sliderArea_.left, static_cast<int16_t>(along))
                             : xPoint(static_cast<int16_t>(along), sliderArea_.top);
  const int32_t value = ValueOfPosition(along);
  ShowThumbAt(p);
  // The mouse is given back before the list hears of the drop. value_ is still the old one, so the
  // thumb returns there at the next redraw unless the list sets a new position.
  if (drop) StopDragging();
  Msg m = EventArgs::MakeScrollPosition(drop ? ET_ScrollDrop : ET_ScrollDrag, value);
  if (EventHandler* list = GetParent()) SendEvent(list, m);
}

void ScrollBarControl::execute() {
  EventHandler::execute();
  if (!redraw_ || !started_ || !slider_ || dragging_) return;
  // Drawing takes several steps: the first pass arms the timer, its expiry sets due_, and the next
  // pass draws. Positions set in between end in one move to the latest value.
  if (due_) {
    const int32_t position = PositionOfValue(value_);
    if (position != lastDrawn_) {
      ShowThumbAt(vertical_ ? xPoint(sliderArea_.left, static_cast<int16_t>(position))
                            : xPoint(static_cast<int16_t>(position), sliderArea_.top));
      // The mouse region follows the thumb, or presses would be taken at its old place.
      thumbRegion_->SetBounds(thumbRect_);
      lastDrawn_ = position;
    }
    redraw_ = 0;
    due_ = 0;
  } else if (!armed_) {
    timer_->Set(0, kThumbDelayMs, 0);
    armed_ = 1;
  }
}

int ScrollBarControl::HandleEvent(Msg& event) {
  EventHandler* sender = event.GetSender();
  switch (event.GetCode()) {
    case ET_Start:
      // A part the bar does not have counts as ready, so a bar with no parts starts at once.
      upReady_ = up_ ? 0 : 1;
      downReady_ = down_ ? 0 : 1;
      sliderReady_ = slider_ ? 0 : 1;
      if (up_) PostEventCode(up_, ET_Start);
      if (down_) PostEventCode(down_, ET_Start);
      if (slider_) PostEventCode(slider_, ET_Start);
      CheckReady();
      break;
    case ET_Started:
      if (sender && sender == up_) upReady_ = 1;
      if (sender && sender == down_) downReady_ = 1;
      if (sender && sender == slider_) sliderReady_ = 1;
      CheckReady();
      break;
    case ET_Stop:
      started_ = 0;
      // A bar hidden in the middle of a drag gives the mouse back.
      StopDragging();
      if (thumbRegion_) thumbRegion_->SetBounds(kNoMouseArea);
      lastDrawn_ = -1;
      if (layer_) layer_->HideCel(kThumbCel);
      if (up_) PostEventCode(up_, ET_Stop);
      if (down_) PostEventCode(down_, ET_Stop);
      if (slider_) PostEventCode(slider_, ET_Stop);
      PostEventCode(GetParent(), ET_Stopped);
      break;
    case ET_ButtonPressed:
      if (!started_) break;
      if (sender && sender == up_) {
        SendScroll(ET_ScrollLineUp);
      } else if (sender && sender == down_) {
        SendScroll(ET_ScrollLineDown);
      } else if (sender && sender == slider_) {
        const xPoint p = slider_->GetPressPoint();
        // The press point is taken from the slider's own corner, so the track start is added. A
        // press that maps below the current value pages up, one at or above it pages down.
        const int32_t v = ValueOfPosition(trackStart_ + (vertical_ ? p.y : p.x));
        SendScroll(v < value_ ? ET_ScrollPageUp : ET_ScrollPageDown);
      }
      break;
    case ET_MouseDown:
      if (started_ && !dragging_ && slider_ && sender == thumbRegion_) {
        MouseInput::SetCapture(thumbRegion_);
        dragging_ = 1;
        dragStart_ = EventArgs::MouseLocal(event);
        // Brings the shown range up to date before the list is told the value the drag starts
        // from.
        SetPosition(value_, 1);
        Msg set = EventArgs::MakeScrollSet(value_);
        if (EventHandler* list = GetParent()) SendEvent(list, set);
      }
      break;
    case ET_MouseMove:
    case ET_MouseUp:
      if (dragging_ && sender == thumbRegion_) Drag(event, event.GetCode() == ET_MouseUp);
      break;
    case ET_TimerExpired:
      if (sender == timer_) {
        timer_->Clear(0);
        // Disarmed again, so the next change can start a new delay.
        armed_ = 0;
        due_ = 1;
      }
      break;
    default:
      break;
  }
  return EventHandler::HandleEvent(event);
}
