#pragma once
// Button cells in rows and columns on one picture layer of the grid's own: a
// window of visible rows over a longer list of rows, two optional page
// buttons that scroll it, a scroll indicator, and exclusive selection among
// radio cells. The grid gives each cell button its rectangle, draws the
// cell labels into text fields of its own and passes the buttons' notices on
// to its parent (the page buttons' ET_ButtonPressed scrolls instead).
//
// Cels of the grid's layer: 0 background, 1 decoration, 2 scroll indicator,
// 3 + k the label face of visible cell k (k = visible row x columns +
// column). Depths: background and decoration at depth, indicator depth + 1,
// cell buttons depth + 5, label faces depth + 10, page buttons depth + 20.
// The button of row r and column c has id r and value c. Game thread only.

#include <cstdint>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xAllocator.h"
#include "game/screens/widgets/ButtonControl.h"

class ButtonStyle;
class PictureLayer;

class ButtonGrid : public EventHandler, public ButtonCells {
 public:
  static constexpr int kMaxRowTexts = 5;

  explicit ButtonGrid(EventHandler* parent) : EventHandler(parent) {}
  ~ButtonGrid() override;

  int HandleEvent(Msg& event) override;

  // Beside the handler's own Setup (flags and bounds), not in place of it.
  using EventHandler::Setup;
  void Setup(int32_t visibleRows, int32_t columns, int32_t totalRows, int32_t pictureId, int32_t firstCellFrame,
             int32_t cellFrameStep, int32_t firstTextStyleId, int32_t textStyleStep, int32_t backgroundShowFrame,
             int32_t backgroundHideFrame, int32_t decorationFrame, int32_t cellKind, const char* styleName,
             int32_t depth);
  void SetScrollFrames(int32_t atBottom, int32_t atTop, int32_t between);
  void AddPageUpButton(int32_t frame, int32_t labelStyleId, const char* label);
  void AddPageDownButton(int32_t frame, int32_t labelStyleId, const char* label);
  void ResetLabels(int16_t fillFromBottom);
  // Up to five texts; a null text ends the list.
  void AddRow(const char* t0, const char* t1 = nullptr, const char* t2 = nullptr, const char* t3 = nullptr,
              const char* t4 = nullptr);
  void SetRow(int32_t row, const char* t0, const char* t1 = nullptr, const char* t2 = nullptr,
              const char* t3 = nullptr, const char* t4 = nullptr);
  void SetCell(int32_t row, int32_t column, const char* text);
  // A negative count scrolls the other way.
  void ScrollUp(int32_t rows);
  void ScrollDown(int32_t rows);
  ButtonControl* GetButton(int32_t row, int32_t column) const;
  void SetButtonStyle(const char* name) { styleName_ = name ? name : ""; }
  const char* GetButtonStyleName() const { return styleName_.c_str(); }

  // Services of the cell buttons.
  xRect CellRect(int32_t row, int32_t column) const override;
  int32_t CellTextField(int32_t row, int32_t column) const override;
  bool IsRowVisible(int32_t row) const override { return row >= top_ && row < top_ + visibleRows_; }
  void DrawCellLabel(int32_t row, int32_t column, const char* label, const ButtonStyle* style) override;
  void HideCellLabel(int32_t row, int32_t column) override;
  void PlaceCellLabel(int32_t row, int32_t column, xPoint offset) override;

  int32_t GetTop() const { return top_; }
  int32_t GetTopMaximum() const { return topMax_; }
  int32_t GetIndicatorFrame() const { return indicatorFrame_; }
  int16_t IsShown() const { return shown_; }
  ButtonControl* GetPageUpButton() const { return pageUp_; }
  ButtonControl* GetPageDownButton() const { return pageDown_; }
  PictureLayer* Layer() const { return layer_; }

 private:
  ButtonControl* AddPageButton(int32_t frame, int32_t labelStyleId, const char* label);
  void WriteRow(int32_t row, const char* const* texts);
  void MarkRows(int32_t first, int32_t last);
  void UpdateIndicator();
  void OnCue();
  void Show();
  void Hide();
  // The visible cell of (row, column), or -1.
  int32_t VisibleCell(int32_t row, int32_t column) const;
  int32_t CellFace(int32_t cell) const { return firstCellFrame_ + cell * cellFrameStep_; }
  uint16_t IdleFlags(int32_t frame) const;

  PictureLayer* layer_ = nullptr;
  int32_t depth_ = 0;
  int16_t shown_ = 0;
  int16_t ready_ = 0;
  int16_t hiding_ = 0;
  xVector<ButtonControl*> buttons_;
  xVector<int32_t> cellFields_;
  xVector<xRect> cellRects_;
  int32_t totalRows_ = 1;
  int32_t columns_ = 1;
  int32_t visibleRows_ = 1;
  int32_t top_ = 0;
  int32_t topMin_ = 0;
  int32_t topMax_ = 0;
  int32_t pictureId_ = 0;
  int32_t firstCellFrame_ = 0;
  int32_t cellFrameStep_ = 0;
  int32_t firstTextStyleId_ = 0;
  int32_t textStyleStep_ = 0;
  int32_t backgroundShow_ = 0;
  int32_t backgroundHide_ = 0;
  int32_t decoration_ = 0;
  int32_t atBottomFrame_ = 0;
  int32_t atTopFrame_ = 0;
  int32_t betweenFrame_ = 0;
  int32_t indicatorFrame_ = 0;
  ButtonControl* pageUp_ = nullptr;
  ButtonControl* pageDown_ = nullptr;
  int16_t fillFromBottom_ = 1;
  int32_t nextRow_ = 0;
  xString styleName_;
};
