#pragma once
// A list of text rows shown through a fixed block of text fields of the
// global StyledTextFields: each visible cell is one text field, and the list
// scrolls by drawing other rows into the same fields. It keeps more rows
// than it shows (extra rows of history), adds rows at the bottom and drops
// the oldest when full, wraps long texts over several rows, gives marked
// rows and rows with a value their own look, lets the player click a row
// (ET_ListSelect to the parent) and can own a ScrollBarControl.
//
// Cels of the list's layer: 0 background, 1-4 text cels (when their frames
// are set), 5 the text cel used when cel 1 has no frame. Depths: background
// at depth, cel 5 at depth + 1, cels 1-4 at depth + 2. The list posts
// ET_Started once background, text cel and scroll bar are up (and 250 ms
// more have passed), ET_Stopped when the background's leaving animation has
// ended. Game thread only.

#include <cstdint>
#include <initializer_list>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xAllocator.h"
#include "duvo/core/xColor.h"

class MouseInput;
class PictureLayer;
class ScrollBarControl;
class xTimerService;

// A cell's font: family and size (the third value is carried, not drawn).
struct ListFont {
  int16_t family = 0;
  int16_t size = 0;
  int16_t third = 0;
  constexpr bool operator==(const ListFont&) const = default;
};

class ScrollingListBox : public EventHandler {
 public:
  static constexpr int kMaxTexts = 5;
  static constexpr int32_t kDefaultWrapWidth = 450;
  static constexpr int32_t kHeadCut = 50;
  static constexpr int32_t kContinuationCut = 25;
  static constexpr const char* kContinuationIndent = "     ";
  static constexpr uint32_t kShowDelayMs = 250;
  using Texts = std::initializer_list<const char*>;

  explicit ScrollingListBox(EventHandler* parent);
  ~ScrollingListBox() override;

  void execute() override;
  int HandleEvent(Msg& event) override;

  virtual void Create(int32_t firstField, int32_t lastField, int32_t pictureId, int32_t backgroundShowFrame,
                      int32_t backgroundHideFrame, int32_t textCelFrame, int32_t extraRows, int32_t columns,
                      int32_t depth, int16_t fillFromBottom);
  virtual void SetTextCelFrames(int32_t f1, int32_t f2, int32_t f3, int32_t f4);
  // Values: base frame, label text style id, off frame, on frame.
  virtual void AddScrollButtons(int32_t barPictureId, int32_t up0, int32_t up1, int32_t up2, int32_t up3,
                                int32_t down0, int32_t down1, int32_t down2, int32_t down3);
  // Values: base frame, label text style id, off frame, on frame, thumb frame, a kept value.
  virtual void AddSlider(int32_t barPictureId, int32_t v0, int32_t v1, int32_t v2, int32_t v3, int32_t v4,
                         int32_t v5);
  // The looks are kept by pointer (null: none); each part may be null.
  virtual void SetMarkedLook(const xColor* colour, const ListFont* font);
  virtual void SetValueLook(const xColor* colour, const ListFont* font);
  virtual void SelectByRegion(const MouseInput* region);
  virtual void SetSelection(int32_t row);
  virtual int32_t GetSelection() const { return selection_; }
  virtual int32_t GetTop() const { return top_; }
  virtual void SetTop(int32_t row);
  virtual void SetDirty() { dirty_ = 1; }
  virtual void EnableCellClicks(int16_t flag);
  virtual void DisableCellClicks(int16_t flag);
  virtual void UnmarkRow(int32_t row);
  virtual void MarkRow(int32_t row);
  virtual void SetRowValue(int32_t row, int16_t value);
  // Up to five texts (a null text ends the list; the first is always used).
  virtual void AddRow(const xColor* colour, const ListFont* font, Texts texts);
  void AddRow(const xColor* colour, Texts texts) { AddRow(colour, &defaultFont_, texts); }
  void AddRow(Texts texts) { AddRow(&defaultColour_, &defaultFont_, texts); }
  // Adds the text over as many rows as it needs; width 0 is the text cel's width.
  virtual void AddWrappedText(const xColor* colour, const ListFont* font, const char* text, int32_t width);
  void AddWrappedText(const xColor* colour, const char* text, int32_t width) {
    AddWrappedText(colour, &defaultFont_, text, width);
  }
  void AddWrappedText(const char* text, int32_t width) { AddWrappedText(&defaultColour_, &defaultFont_, text, width); }
  void SetRow(int32_t row, Texts texts) { SetRow(row, &defaultColour_, &defaultFont_, texts); }
  virtual void SetRow(int32_t row, const xColor* colour, const ListFont* font, Texts texts);
  void SetCell(int32_t row, int32_t column, const xColor* colour, const char* text) {
    SetCell(row, column, colour, &defaultFont_, text);
  }
  void SetCell(int32_t row, int32_t column, const char* text) {
    SetCell(row, column, &defaultColour_, &defaultFont_, text);
  }
  virtual void SetCell(int32_t row, int32_t column, const xColor* colour, const ListFont* font, const char* text);
  virtual const char* GetCell(int32_t row, int32_t column) const;
  // First row of the whole capacity whose cell equals the text exactly, or -1.
  virtual int32_t FindRow(int32_t column, const char* text) const;
  // One line per row whose first column is not empty; nothing for handle 0.
  virtual void SaveToFile(unsigned short file) const;
  virtual void Clear();
  virtual void ScrollTo(int32_t row);
  virtual void ScrollUp(int32_t rows);
  virtual void ScrollDown(int32_t rows);
  virtual void ShowWhenReady();
  virtual void CopyCell(int32_t to, int32_t from);
  virtual void SetCellRaw(int32_t cell, const char* text, const xColor* colour, const ListFont* font);

  // Inspection.
  int32_t GetRowCount() const { return rowCount_; }
  int32_t GetCapacity() const { return capacity_; }
  int32_t GetVisibleRows() const { return visibleRows_; }
  int32_t GetColumns() const { return columns_; }
  int32_t GetTopMinimum() const { return topMin_; }
  int32_t GetTopMaximum() const { return topMax_; }
  int32_t GetFirstTextField() const { return firstField_; }
  int32_t GetLastAddedCell() const { return lastAddedCell_; }
  xColor GetCellColour(int32_t cell) const;
  ListFont GetCellFont(int32_t cell) const;
  int16_t IsRowMarked(int32_t row) const;
  int16_t IsShown() const { return shown_; }
  int16_t IsClickable() const { return clickable_; }
  const xColor& DefaultColour() const { return defaultColour_; }
  const ListFont& DefaultFont() const { return defaultFont_; }
  ScrollBarControl* ScrollBar() const { return scrollBar_; }
  PictureLayer* Layer() const { return layer_; }
  const xVector<MouseInput*>& CellRegions() const { return regions_; }

 protected:
  struct Cell {
    xString text;
    xColor colour;
    ListFont font;
  };
  int32_t CellCount() const { return capacity_ * columns_; }
  Cell& CellAt(int32_t cell) { return cells_[static_cast<size_t>(cell)]; }
  bool ValidCell(int32_t cell) const { return cell >= 0 && cell < CellCount(); }
  int32_t WrapWidth() const;

 private:
  struct Row {
    int16_t marked = 0;
    int16_t value = 0;
  };
  void MakeScrollBar(int32_t pictureId);
  void TellScrollBarRange();
  void TellScrollBarPosition(int16_t force);
  void Draw();
  void RedrawTextCels();
  void Start();
  void Stop();
  void ReleasePress();
  void WriteTexts(int32_t row, const xColor* colour, const ListFont* font, Texts texts);
  bool ValidRow(int32_t row) const { return row >= 0 && row < capacity_; }

  PictureLayer* layer_ = nullptr;
  xTimerService* timer_ = nullptr;
  int32_t depth_ = 0;
  xVector<Cell> cells_;
  xVector<Row> rows_;
  xVector<MouseInput*> regions_;
  xColor defaultColour_;
  ListFont defaultFont_;
  int32_t capacity_ = 0;
  int32_t columns_ = 1;
  int32_t visibleRows_ = 0;
  int32_t firstField_ = 0;
  int32_t top_ = 0;
  int32_t topMin_ = 0;
  int32_t topMax_ = 0;
  int32_t lowestTop_ = 0;
  int32_t extraRows_ = 0;
  int32_t backgroundShow_ = 0;
  int32_t backgroundHide_ = 0;
  int32_t textCelFrame_ = 0;
  int32_t textCelFrames_[4] = {};
  int32_t rowCount_ = 0;
  int32_t lastAddedCell_ = 0;
  int16_t dirty_ = 0;
  int16_t backgroundReady_ = 0;
  int16_t textCelReady_ = 0;
  int16_t scrollBarReady_ = 1;
  int16_t shown_ = 0;
  int16_t showing_ = 0;  // the 250 ms before ET_Started
  int16_t hiding_ = 0;
  int16_t clickable_ = 0;
  int16_t pressed_ = 0;
  int16_t fillFromBottom_ = 0;
  const xColor* markedColour_ = nullptr;
  const ListFont* markedFont_ = nullptr;
  const xColor* valueColour_ = nullptr;
  const ListFont* valueFont_ = nullptr;
  int32_t selection_ = -1;
  MouseInput* pressedRegion_ = nullptr;
  ScrollBarControl* scrollBar_ = nullptr;
};
