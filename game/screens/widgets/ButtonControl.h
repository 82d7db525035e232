#pragma once
// Every clickable control of the game screens: a push button, check box or
// radio button drawn from the cels of its own picture layer (cel n shows
// draw state n), with an optional label in a text field, and a mouse region
// over its hit rectangle. How it looks comes from its named ButtonStyle.
// The same code serves the cells of a container such as ButtonGrid: a
// parent that is ButtonCells supplies the cell's rectangle, label drawing
// and visibility, so the button needs to know nothing more of it.
//
// Draw states: 0 base (label art, at depth + 10), 1 appear, 2 disappear,
// 3 off, 4 turning on, 5 on, 6 turning off. The look is 0 off, 1 turning on,
// 2 on, 3 turning off. Notices go to the parent: ET_Started (sent) once the
// appear animation ended, ET_Stopped (posted) once the disappear animation
// ended, and, posted with the id and value, ET_ButtonPressed (repeated while
// held: after 300 ms, then every 50 ms), ET_ButtonReleased, ET_ButtonClicked,
// ET_ButtonChecked and ET_ButtonUnchecked (third argument 1 by the user, 0
// by code). Game thread only.

#include <cstdint>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xAllocator.h"

class ButtonStyle;
class MouseInput;
class PictureLayer;

// What a parent whose buttons are its cells does for them; the button of row
// r and column c has id r and value c.
class ButtonCells {
 public:
  virtual xRect CellRect(int32_t row, int32_t column) const = 0;
  virtual int32_t CellTextField(int32_t row, int32_t column) const = 0;
  virtual bool IsRowVisible(int32_t row) const = 0;
  virtual void DrawCellLabel(int32_t row, int32_t column, const char* label, const ButtonStyle* style) = 0;
  virtual void HideCellLabel(int32_t row, int32_t column) = 0;
  virtual void PlaceCellLabel(int32_t row, int32_t column, xPoint offset) = 0;

 protected:
  ~ButtonCells() = default;
};

class ButtonControl : public EventHandler {
 public:
  enum Kind : int32_t { kInert = 0, kPush = 1, kToggle = 2, kRadio = 3 };
  enum Look : int32_t { kOff = 0, kTurningOn = 1, kOn = 2, kTurningOff = 3 };
  static constexpr uint32_t kFirstRepeatMs = 300;
  static constexpr uint32_t kRepeatMs = 50;

  explicit ButtonControl(EventHandler* parent);
  ~ButtonControl() override;

  void execute() override;
  int HandleEvent(Msg& event) override;
  // Shown, or still showing art (coming up or going): the layer must run.
  int16_t GetActive() override;
  // A grid cell: whether its row is in the grid's window; any other: 1.
  int16_t GetVisible() override;

  // Beside the handler's own Setup (flags and bounds), not in place of it.
  using EventHandler::Setup;
  void Setup(int32_t baseFrame, int32_t labelStyleId, const char* label, const char* styleName, int32_t kind,
             int32_t depth);
  void SetupInGrid(int32_t id, int32_t value, int32_t unused1, int32_t unused2, const char* label,
                   const char* styleName, int32_t kind, int32_t depth);

  void SetChecked(int16_t checked);
  void SetLabel(const char* text);
  void SetStyle(const char* name);
  void SetKind(int32_t kind) { kind_ = kind; }
  int32_t GetKind() const { return kind_; }
  const char* GetStyleName() const;
  bool InGrid() const { return grid_ != nullptr; }
  void RequestStateRedraw() { stateDirty_ = 1; }
  void RequestLabelRedraw() { labelDirty_ = 1; }

  int16_t IsChecked() const { return checked_; }
  int16_t IsShown() const { return shown_; }
  int32_t GetLook() const { return look_; }
  int32_t GetDrawState() const { return currentState_; }
  int32_t GetId() const { return id_; }
  int32_t GetValue() const { return value_; }
  int32_t GetDepth() const { return depth_; }
  int32_t GetBaseFrame() const { return baseFrame_; }
  const char* GetLabel() const { return label_.c_str(); }
  ButtonStyle* GetStyle() const { return style_; }
  xRect GetHitRect() const { return hit_; }
  // A button that stands for a whole line (a voting row): a click anywhere on
  // the frame's rectangle presses it, while its art stays where it is drawn.
  void SetClickFrame(int32_t frame);
  xRect GetClickArea() const { return area_; }
  // Where the last press inside began, relative to the hit rectangle.
  xPoint GetPressPoint() const { return pressPoint_; }
  PictureLayer* Layer() const { return layer_; }

 private:
  void Show();
  void Hide();
  void ShowDrawState(int32_t state);
  void RefreshHitArea();
  void RefreshClickArea();
  void PlaceLabel(int32_t state);
  void DrawLabel();
  void OnCelNotice(int16_t cel);
  void TurnOn();
  void TurnOff();
  void Turn(bool on) { on ? TurnOn() : TurnOff(); }
  void Notify(int32_t code);
  void NotifyCheck(int32_t code, int32_t byUser);
  void ReleaseMouse();
  void OnPress(xPoint point, xPoint regionPoint);
  void OnMove(xPoint point);
  void OnRelease(xPoint point);
  xRect LargestRect(int32_t frame) const;
  int32_t StateFrame(int32_t state) const;

  PictureLayer* layer_ = nullptr;
  MouseInput* mouse_ = nullptr;
  ButtonCells* grid_ = nullptr;
  ButtonStyle* style_ = nullptr;
  int32_t depth_ = 0;
  int32_t id_ = -1;
  int32_t value_ = -1;
  int16_t shown_ = 0;
  int16_t hasLabel_ = 0;
  int16_t labelDirty_ = 0;
  int16_t stateDirty_ = 0;
  int32_t labelStyleId_ = -1;
  int32_t baseFrame_ = -1;
  int32_t labelField_ = -1;
  xRect hit_;
  int32_t clickFrame_ = -1;
  xRect area_;  // where a click lands on the button: the hit rectangle, or the click frame's with it
  int32_t kind_ = kInert;
  xString label_;
  int16_t captured_ = 0;
  xPoint pressPoint_;
  int16_t checked_ = 0;
  int32_t look_ = kOff;
  int32_t pressState_ = 0;  // 0 not pressed, 1 pressed inside, 2 pressed outside
  int32_t currentState_ = 0;
  uint32_t repeatTime_ = 0;
};
