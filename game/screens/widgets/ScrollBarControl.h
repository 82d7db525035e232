#pragma once
// The scroll bar a ScrollingListBox makes for itself: an up button, a down
// button and a slider (ButtonControl objects) and a thumb drawn on cel 0 of
// the bar's own picture layer, which the player can drag. Button presses
// and thumb movements become the list's scroll events, sent at once:
// ET_ScrollLineUp, ET_ScrollLineDown, ET_ScrollPageUp, ET_ScrollPageDown,
// ET_ScrollSet (argument 1 = value), ET_ScrollDrag and ET_ScrollDrop
// (argument 0 = value). A thumb move is drawn at most one 100 ms timer
// period after it was asked for.
//
// Depths: up and down buttons depth + 1, slider depth, thumb and its
// region depth + 2. Each bar names its button styles "ScrollUp", "ScrollDown"
// and "Slider" followed by a running number, so no two bars share one.
// Game thread only.

#include <cstdint>

#include "duvo/core/EventHandler.h"

class ButtonControl;
class MouseInput;
class PictureLayer;
class xTimerService;

class ScrollBarControl : public EventHandler {
 public:
  static constexpr uint32_t kThumbDelayMs = 100;

  explicit ScrollBarControl(EventHandler* list) : EventHandler(list) {}
  ~ScrollBarControl() override;

  void execute() override;
  int HandleEvent(Msg& event) override;

  void SetupBar(int32_t pictureId, int32_t depth);
  void AddUpButton(int32_t baseFrame, int32_t labelStyleId, int32_t offFrame, int32_t onFrame, int32_t pictureId);
  void AddDownButton(int32_t baseFrame, int32_t labelStyleId, int32_t offFrame, int32_t onFrame, int32_t pictureId);
  void AddSlider(int32_t baseFrame, int32_t labelStyleId, int32_t offFrame, int32_t onFrame, int32_t thumbFrame,
                 int32_t unused, int32_t pictureId);
  void SetRange(int32_t minimum, int32_t maximum);
  void SetPosition(int32_t value, int16_t force);

  // Coordinates along the bar and values, through the shown range.
  int32_t PositionOfValue(int32_t value) const;
  int32_t ValueOfPosition(int32_t position) const;

  int32_t GetValue() const { return value_; }
  int32_t GetRangeMinimum() const { return rangeMin_; }
  int32_t GetRangeMaximum() const { return rangeMax_; }
  int32_t GetTrackStart() const { return trackStart_; }
  int32_t GetTrackEnd() const { return trackEnd_; }
  int16_t IsVertical() const { return vertical_; }
  int16_t IsStarted() const { return started_; }
  int16_t IsDragging() const { return dragging_; }
  xRect GetThumbRect() const { return thumbRect_; }
  xRect GetSliderArea() const { return sliderArea_; }
  ButtonControl* UpButton() const { return up_; }
  ButtonControl* DownButton() const { return down_; }
  ButtonControl* Slider() const { return slider_; }
  PictureLayer* Layer() const { return layer_; }

 private:
  ButtonControl* MakeButton(const char* baseName, int32_t baseFrame, int32_t labelStyleId, int32_t offFrame,
                            int32_t onFrame, int32_t pictureId, int32_t depth);
  void CheckReady();
  void ShowThumbAt(xPoint topLeft);
  void Drag(const Msg& event, bool drop);
  void StopDragging();
  void SendScroll(int32_t code);

  PictureLayer* layer_ = nullptr;
  int32_t depth_ = 0;
  int32_t pictureId_ = 0;
  ButtonControl* slider_ = nullptr;
  ButtonControl* up_ = nullptr;
  ButtonControl* down_ = nullptr;
  MouseInput* thumbRegion_ = nullptr;
  xTimerService* timer_ = nullptr;
  int32_t rangeMin_ = 0, rangeMax_ = 100, rangeSpan_ = 100;
  int32_t shownMin_ = 0, shownMax_ = 100, shownSpan_ = 100;
  int32_t value_ = 0;
  xRect sliderArea_;
  int32_t thumbFrame_ = 0;
  xRect thumbRect_;
  int16_t vertical_ = 1;
  int32_t trackStart_ = 0, trackEnd_ = 1, travel_ = 1;
  int32_t lastDrawn_ = -1;
  int16_t redraw_ = 0, armed_ = 0, due_ = 0, started_ = 0;
  int16_t sliderReady_ = 1, upReady_ = 1, downReady_ = 1, dragging_ = 0;
  xPoint dragStart_;
};
