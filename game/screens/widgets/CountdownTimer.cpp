/*
 * Runs a countdown by polling the clock in execute, which counts only while the timer is both
 * shown (ET_Start) and running (Start). Create comes first, as it makes the layer that the other
 * methods draw on. Start opens the lead-in; when that is over, execute stamps the clock again and
 * counts the real duration, posting alarms and the expiry to the parent. ET_Stop plays the leaving
 * pictures, and the end of the body's run then reports ET_Stopped.
 */
#include "game/screens/widgets/CountdownTimer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xClock.h"
#include "duvo/gfx/AnimationList.h"
#include "duvo/gfx/StyledTextFields.h"
#include "duvo/media/SharedConstants.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/sound/SoundEffectSet.h"
#include "game/screens/sound/SoundPlayer.h"
#include "game/screens/widgets/DragHandle.h"

namespace {
constexpr int16_t kBodyCel = 0;
constexpr int16_t kRingCel = 1;
constexpr int16_t kProgressCel = 2;
constexpr int16_t kCaptionCel = 3;
constexpr uint16_t kReportEnd = 0;
constexpr uint16_t kBackwardsOnce = kEntryHoldAtEnd | kEntryBackwards;
constexpr int16_t kUpRight = 1;
}  // namespace

CountdownTimer::~CountdownTimer() {
  delete handle_;
  delete effects_;
  delete layer_;
}

void CountdownTimer::Create(int32_t depth, int16_t animated, int32_t pictureId, int32_t ringShowFrame,
                            int32_t ringHideFrame, int32_t bodyShowFrame, int32_t bodyHideFrame, int32_t progressFrame,
                            int32_t digitsField, int32_t narrowCaptionFrame, int32_t wideCaptionFrame,
                            int32_t captionFieldA, int32_t captionFieldB) {
  depth_ = static_cast<int16_t>(depth);
  animated_ = animated;
  if (pictureId == -1) {
    pictureId = kDefaultPicture;
    ringShowFrame = 1;
    ringHideFrame = 3;
    bodyShowFrame = 5;
    bodyHideFrame = 7;
    progressFrame = 9;
    digitsField = 1;
    narrowCaptionFrame = 251;
    wideCaptionFrame = 253;
    captionFieldA = 3;
    captionFieldB = 2;
  }
  ringShow_ = ringShowFrame;
  ringHide_ = ringHideFrame;
  bodyShow_ = bodyShowFrame;
  bodyHide_ = bodyHideFrame;
  progress_ = progressFrame;
  digitsField_ = digitsField;
  narrowCaption_ = narrowCaptionFrame;
  wideCaption_ = wideCaptionFrame;
  captionA_ = captionFieldA;
  captionB_ = captionFieldB;
  layer_ = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 0));
  layer_->Load(pictureId, crectDefaultBounds, 0, nullptr);
  MoveBy(GetMarginOffset(kUpRight));
  effects_ = xMadeOrRaise(new (std::nothrow) SoundEffectSet(this, 0));
  effects_->Attach();
  progressFrames_ = layer_->GetFrameRunLength(static_cast<int16_t>(progress_));
  const xRect art = layer_->GetFrameRect(static_cast<int16_t>(progress_));
  handle_ = xMadeOrRaise(new (std::nothrow) DragHandle(this));
  // The handle covers the top left corner of the progress art: art at (40, 20) gives the square
  // from (40, 20) to (50, 30).
  handle_->SetRegion(xRect(art.left, art.top, static_cast<int16_t>(art.left + kDragSquare),
                           static_cast<int16_t>(art.top + kDragSquare)));
}

// Repeating alarms are worked out from duration_, so AddAlarms with repeat belongs after this
// call. Alarms already in the list are kept.
void CountdownTimer::Start(uint32_t milliseconds) {
  start_ = xGetMilliseconds();
  duration_ = milliseconds;
  running_ = leadIn_ = progressRedraw_ = 1;
}

// Unsigned subtraction stays right when the millisecond count wraps past its 32-bit end.
uint32_t CountdownTimer::GetElapsed() const { return xGetMilliseconds() - start_; }

void CountdownTimer::AddAlarms(uint32_t every, int16_t repeat) {
  if (!repeat) {
    alarms_.push_back(every);
    return;
  }
  // A repeated alarm needs an interval: the duration is divided by it.
  if (every == 0) return;
  // A duration of 30000 with an interval of 7000 gives n = 4: alarms at 7000, 14000, 21000 and
  // 28000. The product stays within duration_, so it cannot overflow.
  const uint32_t n = duration_ / every;
  for (uint32_t k = 1; k <= n; ++k) alarms_.push_back(k * every);
}

void CountdownTimer::SetDigitColor(xColor colour) {
  if (StyledTextFields* fields = GetStyledTextFields()) fields->SetTextColor(static_cast<int16_t>(digitsField_), colour);
}

void CountdownTimer::SelectDigitColor(int n) {
  if (StyledTextFields* fields = GetStyledTextFields()) fields->SelectTextColor(static_cast<int16_t>(digitsField_), n);
}

void CountdownTimer::ShowOn(int16_t cel, int32_t frame, uint16_t flags, int32_t depthStep, uint16_t rate,
                            xPoint offset) {
  layer_->ShowCel(cel, static_cast<int16_t>(frame), flags, static_cast<int16_t>(depth_ + depthStep), rate, offset);
}

void CountdownTimer::SetDigits(const char* text) {
  layer_->SetText(static_cast<int16_t>(digitsField_), text);
  layer_->RedrawCel(kBodyCel);
}

uint16_t CountdownTimer::ProgressRate(int32_t frames, uint32_t durationMs) {
  // A countdown shorter than a second (a phase time of 0 from the bot) is
  // played as one second, not divided by zero; the slowest rate is 1, as 0
  // would mean a frame every step.
  const uint32_t seconds = std::max<uint32_t>(durationMs / 1000, 1);
  // 60 frames over 30000 ms give 100 * 60 / 30 = 200, which is two frames per second.
  const int64_t rate = 100LL * std::max(frames, 0) / seconds;
  return static_cast<uint16_t>(std::clamp<int64_t>(rate, 1, 0xFFFF));
}

void CountdownTimer::ShowProgress() {
  layer_->HideCel(kProgressCel);
  if (leadIn_) {
    // Fits the whole run into the one-second lead-in: 60 frames give a rate of 6000. From 656
    // frames on, the 16-bit limit holds it at 65535.
    const int64_t rate = std::clamp<int64_t>(100LL * progressFrames_, 1, 0xFFFF);
    ShowOn(kProgressCel, progress_, kBackwardsOnce, 1, static_cast<uint16_t>(rate), xPoint());
  } else {
    ShowOn(kProgressCel, progress_, kEntryHoldAtEnd, 1, ProgressRate(progressFrames_, duration_), xPoint());
  }
  // Each phase starts its run once; left set, the flag would make execute restart the animation at
  // every step.
  progressRedraw_ = 0;
}

void CountdownTimer::execute() {
  EventHandler::execute();
  if (!shown_ || !running_ || !layer_) return;
  uint32_t elapsed = GetElapsed();
  int32_t seconds = 0;
  if (leadIn_) {
    if (elapsed <= kLeadInMs) {
      // 500 ms into the lead-in of a 30000 ms countdown this is 15 + 0.5, cut to 15; at 1000 ms it
      // reaches 30.
      seconds = static_cast<int32_t>(std::trunc(elapsed / 1000.0 * duration_ / 1000.0 + 0.5));
    } else {
      // The countdown proper is timed from this step, so a late end of the lead-in does not
      // shorten it. With elapsed at 0 the same pass goes on into the branch below.
      leadIn_ = 0;
      progressRedraw_ = 1;
      start_ = xGetMilliseconds();
      elapsed = 0;
      PostEventCode(GetParent(), ET_CountdownStarted);
    }
  }
  if (!leadIn_) {
    const float duration = static_cast<float>(duration_);
    // Cutting toward zero and adding one makes a begun second count in full: with 30000 ms, 400 ms
    // gives 1 + 29 = 30 and 29500 ms gives 1 + 0 = 1.
    seconds = 1 - static_cast<int32_t>(std::trunc((static_cast<float>(elapsed) - duration) / 1000.0f));
  }
  if (seconds != lastShown_) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(std::max(seconds, 0)));
    SetDigits(digits);
    // A tick needs a falling count. One fall uses the flag up, even the silent one to 0, so
    // SetTickSound must be called again for the next tick. A negative count from a very late step
    // turns into a huge unsigned number and does not pass as a fall from 0 or more.
    if (tick_ && static_cast<uint32_t>(seconds) < static_cast<uint32_t>(lastShown_)) {
      if (seconds > 0) effects_->Play(kTickEffect, seconds, kSecondEffectsChannel);
      tick_ = 0;
    }
    lastShown_ = seconds;
  }
  if (animated_ && progressRedraw_) ShowProgress();
  // Alarms and the expiry are measured from the end of the lead-in.
  if (leadIn_) return;
  for (auto it = alarms_.begin(); it != alarms_.end();) {
    // A posted alarm leaves the list, so it is not sent twice; a late step can post several in one
    // pass. An alarm equal to the duration is posted ahead of ET_TimerExpired.
    if (*it <= elapsed) {
      Msg alarm = EventArgs::MakeCountdownAlarm(*it);
      PostEvent(GetParent(), alarm);
      it = alarms_.erase(it);
    } else {
      ++it;
    }
  }
  if (elapsed >= duration_) {
    Msg expired(ET_TimerExpired);
    expired.SetParamShort(0, 0);
    expired.SetParamULong(1, duration_);
    PostEvent(GetParent(), expired);
    // Written without touching lastShown_, so GetShownSeconds still gives the last computed count,
    // which is 1 when this step is less than a second late.
    SetDigits("00");
    if (animated_) layer_->FinishCel(kProgressCel);
    running_ = 0;
  }
}

void CountdownTimer::ShowCaption(const char* text) {
  const int16_t shownFrame = layer_->GetCelFrame(kProgressCel);
  const xRect wide = layer_->GetFrameRect(static_cast<int16_t>(wideCaption_));
  // How far the shown progress frame starts to the right of the wide caption: left edges of 50 and
  // 10 give 40, and the caption is shifted by that much. A wide caption 100 across is used while
  // this distance is below 100, the narrow one from there on.
  const int32_t d = layer_->GetFrameRect(shownFrame).left - wide.left;
  // Null keeps the old text and just places the caption again.
  if (text) {
    if (captionB_ != -1) layer_->SetText(static_cast<int16_t>(captionB_), text);
    if (captionA_ != -1) layer_->SetText(static_cast<int16_t>(captionA_), text);
  }
  const int32_t frame = wide.Width() > d ? wideCaption_ : narrowCaption_;
  // With no frame for the chosen width, a caption already up stays as it is.
  if (frame == -1) return;
  layer_->HideCel(kCaptionCel);
  ShowOn(kCaptionCel, frame, kEntryHoldAtEnd, 2, kCelRate, xPoint(static_cast<int16_t>(d), 0));
}

int CountdownTimer::HandleEvent(Msg& event) {
  switch (event.GetCode()) {
    case ET_Start:
      if (!layer_) break;
      shown_ = 1;
      layer_->SetText(static_cast<int16_t>(digitsField_), animated_ ? "00" : "");
      layer_->HideCel(kBodyCel);
      ShowOn(kBodyCel, bodyShow_, kEntryHoldAtEnd, 0, kCelRate, xPoint());
      if (animated_) {
        layer_->HideCel(kRingCel);
        ShowOn(kRingCel, ringShow_, kEntryHoldAtEnd, 0, kCelRate, xPoint());
      }
      tick_ = 0;
      break;
    case ET_Stop:
      if (!layer_) break;
      if (shown_) {
        // Halts the counting in execute at once and lets the ET_CelDone case below take the end of
        // the body's run as the end of the stop.
        shown_ = 0;
        layer_->HideCel(-1);
        ShowOn(kBodyCel, bodyHide_, kReportEnd, 0, kCelRate, xPoint());
        if (animated_) ShowOn(kRingCel, ringHide_, kReportEnd, 0, kCelRate, xPoint());
        SelectDigitColor(0);
      } else {
        // No leaving run is started here whose end could report the stop, so the answer goes out
        // at once.
        PostEventCode(GetParent(), ET_Stopped);
      }
      break;
    case ET_CelCue:
      if (event.GetSender() == layer_ && EventArgs::CelIndex(event) == kBodyCel && shown_)
        PostEventCode(GetParent(), ET_Started);
      break;
    case ET_CelDone:
      // While shown the body holds; its end comes from the leaving run.
      if (event.GetSender() == layer_ && EventArgs::CelIndex(event) == kBodyCel && !shown_) {
        running_ = 0;
        PostEventCode(GetParent(), ET_Stopped);
        layer_->HideCel(-1);
      }
      break;
    default:
      break;
  }
  return EventHandler::HandleEvent(event);
}
