#pragma once
// The clock of the round screens: a framed picture with the seconds left as
// two digits, an optional progress animation that runs down with the time,
// an optional caption, an optional ticking sound, alarms at chosen elapsed
// times and a notice when the time is up. Each countdown starts with a
// one-second lead-in in which the digits count up from 0 to the full number
// of seconds while the progress animation plays through once. A 10 x 10
// drag handle on the progress art lets the player move the timer.
//
// Cels: 0 body (depth), 1 ring (depth), 2 progress (depth + 1), 3 caption
// (depth + 2). Posted to the parent: ET_Started, ET_Stopped,
// ET_CountdownStarted (the lead-in ended), ET_CountdownAlarm (0: the alarm
// time), ET_TimerExpired (0: short 0, 1: the duration). Game thread only.

#include <cstdint>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xAllocator.h"
#include "duvo/core/xColor.h"

class DragHandle;
class PictureLayer;
class SoundEffectSet;

class CountdownTimer : public EventHandler {
 public:
  static constexpr int32_t kDefaultPicture = 24200;
  static constexpr uint32_t kLeadInMs = 1000;
  static constexpr int32_t kTickEffect = 11;
  static constexpr int16_t kDragSquare = 10;

  explicit CountdownTimer(EventHandler* parent) : EventHandler(parent) {}
  ~CountdownTimer() override;

  void execute() override;
  int HandleEvent(Msg& event) override;

  // A picture id of -1 takes the game's own timer art (picture 24200) and
  // ignores the frame and field arguments.
  virtual void Create(int32_t depth, int16_t animated, int32_t pictureId, int32_t ringShowFrame,
                      int32_t ringHideFrame, int32_t bodyShowFrame, int32_t bodyHideFrame, int32_t progressFrame,
                      int32_t digitsField, int32_t narrowCaptionFrame, int32_t wideCaptionFrame, int32_t captionFieldA,
                      int32_t captionFieldB);
  virtual void Start(uint32_t milliseconds);
  virtual uint32_t GetElapsed() const;
  virtual void ShowCaption(const char* text);
  // With repeat 0 one alarm at `every`; otherwise every, 2 x every, ... up to
  // the duration of the last Start (nothing for an interval of 0).
  virtual void AddAlarms(uint32_t every, int16_t repeat);
  virtual void SetTickSound(int16_t on) { tick_ = on; }
  virtual void SetDigitColor(xColor colour);
  virtual void SelectDigitColor(int n);

  // The play rate of the progress animation over the countdown proper, in
  // hundredths of a frame per second.
  static uint16_t ProgressRate(int32_t frames, uint32_t durationMs);

  int16_t IsShown() const { return shown_; }
  int16_t IsRunning() const { return running_; }
  int16_t InLeadIn() const { return leadIn_; }
  int32_t GetShownSeconds() const { return lastShown_; }
  int32_t GetProgressFrameCount() const { return progressFrames_; }
  size_t GetAlarmCount() const { return alarms_.size(); }
  uint32_t GetAlarm(size_t i) const { return i < alarms_.size() ? alarms_[i] : 0; }
  uint32_t GetDuration() const { return duration_; }
  int32_t GetDigitsField() const { return digitsField_; }
  PictureLayer* Layer() const { return layer_; }
  DragHandle* Handle() const { return handle_; }

 private:
  void ShowOn(int16_t cel, int32_t frame, uint16_t flags, int32_t depthStep, uint16_t rate, xPoint offset);
  void SetDigits(const char* text);
  void ShowProgress();

  PictureLayer* layer_ = nullptr;
  DragHandle* handle_ = nullptr;
  SoundEffectSet* effects_ = nullptr;
  int32_t ringShow_ = 0, ringHide_ = 0, bodyShow_ = 0, bodyHide_ = 0, progress_ = 0;
  int32_t digitsField_ = -1;
  int32_t narrowCaption_ = -1, wideCaption_ = -1;
  int32_t captionA_ = -1, captionB_ = -1;
  int16_t depth_ = 0;
  int16_t animated_ = 0;
  uint32_t start_ = 0;
  uint32_t duration_ = 0;
  int32_t lastShown_ = 0;
  int32_t progressFrames_ = 0;
  int16_t shown_ = 0, running_ = 0, leadIn_ = 0, progressRedraw_ = 0;
  xVector<uint32_t> alarms_;
  int16_t tick_ = 0;
};
