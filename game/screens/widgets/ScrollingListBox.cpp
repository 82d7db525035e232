/*
 * Keeps a table of text rows that can be larger than the block of text fields showing it, and maps
 * the window of rows beginning at top_ onto those fields. Adding, scrolling and selecting update
 * the stored state and set dirty_; execute() turns that into one Draw() while the list is shown.
 * Create() must run first, because it makes the tables, layer and timer the rest works on.
 * ET_Start waits for background, text cel and scroll bar, then ShowWhenReady() starts a delay
 * whose end sets shown_; ET_Stop plays the leaving animation. Scroll bar events and clicks enter
 * through HandleEvent() and end in the same scrolling and selection methods.
 */
#include "game/screens/widgets/ScrollingListBox.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xTimerService.h"
#include "duvo/gfx/AnimationList.h"
#include "duvo/gfx/MouseInput.h"
#include "duvo/gfx/StyledTextFields.h"
#include "duvo/io/xFile.h"
#include "duvo/media/SharedConstants.h"
#include "game/screens/presentation/MouseAreas.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/presentation/ScreenTextWidth.h"
#include "game/screens/presentation/TextWrap.h"
#include "game/screens/widgets/ScrollBarControl.h"

namespace {
constexpr int16_t kBackgroundCel = 0;
constexpr int16_t kTextCel = 5;
constexpr uint16_t kPlayOnce = 1;
// Second colours of the style (SelectSecondColor): no box, the selection's box.
constexpr int kPlainBox = 0;
constexpr int kSelectedBox = 1;

// Lets WrapCut measure part of a longer text: ScreenTextWidth wants a terminated string, so the
// piece is copied into piece_ first. It holds a reference, so the ScreenTextWidth must outlive it.
class ListTextMeasure : public TextMeasure {
 public:
  explicit ListTextMeasure(ScreenTextWidth& screen) : screen_(screen) {}
  int32_t Width(const char* text, size_t length) override {
    piece_.assign(text, length);
    return screen_.Width(piece_.c_str());
  }

 private:
  ScreenTextWidth& screen_;
  xString piece_;
};
}  // namespace

// Until Create() has run there is no layer, and ET_Start and ET_Stop do nothing to the list.
ScrollingListBox::ScrollingListBox(EventHandler* parent) : EventHandler(parent) {}

ScrollingListBox::~ScrollingListBox() {
  // This comes before the regions are deleted, or the mouse capture could stay with a region that
  // no longer exists.
  ReleasePress();
  for (MouseInput* region : regions_) delete region;
  regions_.clear();
  delete scrollBar_;
  delete timer_;
  delete layer_;
}

// Sizes the tables from the field range and makes the layer and timer. The two field numbers may
// come in either order.
void ScrollingListBox::Create(int32_t firstField, int32_t lastField, int32_t pictureId, int32_t backgroundShowFrame,
                              int32_t backgroundHideFrame, int32_t textCelFrame, int32_t extraRows, int32_t columns,
                              int32_t depth, int16_t fillFromBottom) {
  firstField_ = std::min(firstField, lastField);
  columns_ = std::max(columns, 1);
  // Both ends count. Fields 100 to 119 are 20 cells, so two columns give 10 visible rows, and with
  // 30 extra rows capacity_ becomes 40. Fields left over by an uneven division are not used.
  visibleRows_ = std::abs(lastField - firstField) + 1;
  if (columns_ > 1) visibleRows_ /= columns_;
  visibleRows_ = std::max(visibleRows_, 1);
  extraRows_ = std::max(extraRows, 0);
  capacity_ = visibleRows_ + extraRows_;
  backgroundShow_ = backgroundShowFrame;
  backgroundHide_ = backgroundHideFrame;
  textCelFrame_ = textCelFrame;
  depth_ = depth;
  fillFromBottom_ = fillFromBottom;
  topMin_ = topMax_ = lowestTop_ = 0;
  top_ = 0;
  // Capacity less the visible rows is extraRows_, so this window covers the last rows of the
  // table. Equal limits mean there is nothing to scroll to yet.
  if (fillFromBottom_) top_ = topMin_ = topMax_ = extraRows_;
  rows_.assign(static_cast<size_t>(capacity_), Row{});
  cells_.assign(static_cast<size_t>(CellCount()), Cell{});
  layer_ = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 0));
  layer_->Load(pictureId, crectDefaultBounds, 0, nullptr);
  timer_ = xMadeOrRaise(new (std::nothrow) xTimerService(this));
  // The first field's own colour and font become the defaults for cells given none. Its third font
  // value is set to 0.
  if (StyledTextFields* fields = GetStyledTextFields()) {
    const auto f = static_cast<int16_t>(firstField_);
    defaultColour_ = fields->GetFirstColor(f);
    defaultFont_ = ListFont{fields->GetFamily(f), fields->GetSize(f), 0};
  }
  // Has to follow the defaults above, because it copies them into every cell.
  Clear();
}

void ScrollingListBox::SetTextCelFrames(int32_t f1, int32_t f2, int32_t f3, int32_t f4) {
  textCelFrames_[0] = f1;
  textCelFrames_[1] = f2;
  textCelFrames_[2] = f3;
  textCelFrames_[3] = f4;
}

void ScrollingListBox::MakeScrollBar(int32_t pictureId) {
  // The bar is made once, so buttons and slider can be added in either order and share it. The
  // picture of the first call stays.
  if (scrollBar_) return;
  scrollBar_ = xMadeOrRaise(new (std::nothrow) ScrollBarControl(this));
  scrollBar_->SetupBar(pictureId, 0);
}

void ScrollingListBox::AddScrollButtons(int32_t barPictureId, int32_t up0, int32_t up1, int32_t up2, int32_t up3,
                                        int32_t down0, int32_t down1, int32_t down2, int32_t down3) {
  MakeScrollBar(barPictureId);
  scrollBar_->AddUpButton(up0, up1, up2, up3, 0);
  scrollBar_->AddDownButton(down0, down1, down2, down3, 0);
}

void ScrollingListBox::AddSlider(int32_t barPictureId, int32_t v0, int32_t v1, int32_t v2, int32_t v3, int32_t v4,
                                 int32_t v5) {
  MakeScrollBar(barPictureId);
  scrollBar_->AddSlider(v0, v1, v2, v3, v4, v5, 0);
  // A new bar starts with a range of 0 to 100, so it needs the list's own limits here.
  TellScrollBarRange();
}

void ScrollingListBox::TellScrollBarRange() {
  if (scrollBar_) scrollBar_->SetRange(topMin_, topMax_);
}

void ScrollingListBox::TellScrollBarPosition(int16_t force) {
  if (scrollBar_) scrollBar_->SetPosition(top_, force);
}

// Draw() reads through these pointers each time, so the colour and font must live as long as they
// are set here. Neither this nor the marking methods below ask for a redraw; SetDirty() does.
void ScrollingListBox::SetMarkedLook(const xColor* colour, const ListFont* font) {
  markedColour_ = colour;
  markedFont_ = font;
}

void ScrollingListBox::SetValueLook(const xColor* colour, const ListFont* font) {
  valueColour_ = colour;
  valueFont_ = font;
}

void ScrollingListBox::UnmarkRow(int32_t row) {
  if (ValidRow(row)) rows_[static_cast<size_t>(row)].marked = 0;
}

void ScrollingListBox::MarkRow(int32_t row) {
  if (ValidRow(row)) rows_[static_cast<size_t>(row)].marked = 1;
}

void ScrollingListBox::SetRowValue(int32_t row, int16_t value) {
  if (ValidRow(row)) rows_[static_cast<size_t>(row)].value = value;
}

int16_t ScrollingListBox::IsRowMarked(int32_t row) const { return ValidRow(row) ? rows_[size_t(row)].marked : 0; }

xColor ScrollingListBox::GetCellColour(int32_t cell) const {
  return ValidCell(cell) ? cells_[static_cast<size_t>(cell)].colour : xColor();
}

ListFont ScrollingListBox::GetCellFont(int32_t cell) const {
  return ValidCell(cell) ? cells_[static_cast<size_t>(cell)].font : ListFont{};
}

// Works on a flat cell index, row times columns_ plus column. Null text is stored as empty, null
// colour or font as the default. It leaves dirty_ alone, which the callers SetCell() and
// WriteTexts() set.
void ScrollingListBox::SetCellRaw(int32_t cell, const char* text, const xColor* colour, const ListFont* font) {
  if (!ValidCell(cell)) return;
  Cell& c = CellAt(cell);
  c.text = text ? text : "";
  c.colour = colour ? *colour : defaultColour_;
  c.font = font ? *font : defaultFont_;
}

void ScrollingListBox::CopyCell(int32_t to, int32_t from) {
  if (!ValidCell(to) || !ValidCell(from)) return;
  CellAt(to) = CellAt(from);
}

void ScrollingListBox::SetCell(int32_t row, int32_t column, const xColor* colour, const ListFont* font,
                               const char* text) {
  if (!ValidRow(row) || column < 0 || column >= columns_) return;
  SetCellRaw(row * columns_ + column, text, colour, font);
  dirty_ = 1;
}

// The pointer leads into the cell's own text, so it holds only until that cell is changed. A
// position out of range gives an empty string, not null.
const char* ScrollingListBox::GetCell(int32_t row, int32_t column) const {
  if (!ValidRow(row) || column < 0 || column >= columns_) return "";
  return cells_[static_cast<size_t>(row * columns_ + column)].text.c_str();
}

// Fills the row from the first column. Columns past the last text given keep what they had, so
// SetRow() with one text on a two-column row changes only the first cell. The caller has checked
// the row.
void ScrollingListBox::WriteTexts(int32_t row, const xColor* colour, const ListFont* font, Texts texts) {
  int32_t column = 0;
  for (const char* text : texts) {
    if (column >= columns_ || column >= kMaxTexts) break;
    // A null in the first column is let through and stored as empty text; later it ends the row.
    if (!text && column > 0) break;
    SetCellRaw(row * columns_ + column, text, colour, font);
    ++column;
  }
  if (texts.size() == 0) SetCellRaw(row * columns_, "", colour, font);
  dirty_ = 1;
}

void ScrollingListBox::SetRow(int32_t row, const xColor* colour, const ListFont* font, Texts texts) {
  if (ValidRow(row)) WriteTexts(row, colour, font, texts);
}

// While there is room the new row goes below the others and top_ stays. When the table is full,
// all rows move up by one, the oldest is lost and the last row is reused.
void ScrollingListBox::AddRow(const xColor* colour, const ListFont* font, Texts texts) {
  if (capacity_ <= 0) return;
  int32_t row;
  if (rowCount_ < capacity_) {
    row = rowCount_++;
    // The last useful top row grows with the content: 12 rows with 10 visible give 1 step past the
    // first more than 11 rows do, namely 2. It stops at extraRows_, where the window reaches the
    // table's end.
    topMax_ = std::min(std::max(rowCount_ - visibleRows_, 1), extraRows_);
  } else {
    // Copying goes from low to high cells, so each source is read before it is overwritten.
    for (int32_t cell = 0; cell + columns_ < CellCount(); ++cell) CopyCell(cell, cell + columns_);
    // The old last row was only copied, and WriteTexts() may fill fewer columns than it had, so
    // its cells are emptied first.
    for (int32_t c = 0; c < columns_; ++c) SetCellRaw((capacity_ - 1) * columns_ + c, "", nullptr, nullptr);
    // In a list filled from the bottom topMin_ starts at extraRows_, so each added row opens one
    // more row of history, down to lowestTop_.
    topMin_ = std::max(lowestTop_, topMin_ - 1);
    // A window in the middle moves with its rows, so the player keeps reading the same text: top
    // 12 becomes 11. At the bottom it stays put and shows the new row; at the very top it cannot
    // move further.
    if (top_ != extraRows_ && top_ != lowestTop_) --top_;
    row = capacity_ - 1;
  }
  TellScrollBarRange();
  TellScrollBarPosition(0);
  lastAddedCell_ = row * columns_;
  WriteTexts(row, colour, font, texts);
}

// Takes the width of cel 5's frame, or of cel 1's when there is none. With no frame, no layer or
// an empty rectangle it returns 450.
int32_t ScrollingListBox::WrapWidth() const {
  int32_t frame = textCelFrame_ ? textCelFrame_ : textCelFrames_[0];
  int32_t width = frame > 0 && layer_ ? layer_->GetFrameRect(static_cast<int16_t>(frame)).Width() : 0;
  return width > 0 ? width : kDefaultWrapWidth;
}

// Each piece becomes a row of its own with text in the first column. Empty text still adds one
// empty row, null adds none.
void ScrollingListBox::AddWrappedText(const xColor* colour, const ListFont* font, const char* text, int32_t width) {
  if (!text) return;
  if (width == 0) width = WrapWidth();
  // The same fallback as in SetCellRaw(), so the text is measured in the font the cell will store.
  const ListFont& f = font ? *font : defaultFont_;
  ScreenTextWidth screen(f.family, f.size);
  ListTextMeasure measure(screen);
  // One wide letter is kept free at the right edge.
  int32_t limit = width - screen.Width("W");
  size_t cut = WrapCut(text, limit, kHeadCut, measure);
  xString head(text, cut);
  AddRow(colour, font, {head.c_str()});
  const char* rest = text + cut;
  // Later rows begin with the indent, so its width comes off their limit too.
  limit -= screen.Width(kContinuationIndent);
  // Ends only because each cut moves rest forward; WrapCut must return at least one character for
  // text that is not empty.
  while (*rest) {
    cut = WrapCut(rest, limit, kContinuationCut, measure);
    xString line = kContinuationIndent;
    line.append(rest, cut);
    AddRow(colour, font, {line.c_str()});
    rest += cut;
  }
}

// Unused rows are searched too, so looking for an empty text finds the first blank row.
int32_t ScrollingListBox::FindRow(int32_t column, const char* text) const {
  if (column < 0 || column >= columns_ || !text) return -1;
  for (int32_t row = 0; row < capacity_; ++row)
    if (cells_[static_cast<size_t>(row * columns_ + column)].text == text) return row;
  return -1;
}

// Only the first column is written; other columns do not reach the file.
void ScrollingListBox::SaveToFile(unsigned short file) const {
  if (!file) return;
  for (int32_t row = 0; row < capacity_; ++row) {
    const xString& text = cells_[static_cast<size_t>(row * columns_)].text;
    if (!text.empty()) xFileWriteLine(file, text.c_str());
  }
}

void ScrollingListBox::Clear() {
  for (Cell& c : cells_) c = Cell{"", defaultColour_, defaultFont_};
  if (fillFromBottom_) {
    // Counting the table as full sends the very first AddRow() down its shifting branch, so text
    // enters at the bottom and climbs.
    rowCount_ = capacity_;
    top_ = topMin_ = topMax_ = extraRows_;
  } else {
    rowCount_ = 0;
    top_ = topMin_ = topMax_ = 0;
  }
  dirty_ = 1;
  TellScrollBarRange();
  TellScrollBarPosition(0);
  for (Row& r : rows_) r = Row{};
}

// The inner max keeps the upper limit from falling below the lower one, which std::clamp requires.
// It changes top_ alone; ScrollTo() and SetSelection() add the redraw and the scroll bar update.
void ScrollingListBox::SetTop(int32_t row) { top_ = std::clamp(row, topMin_, std::max(topMin_, topMax_)); }

void ScrollingListBox::ScrollTo(int32_t row) {
  if (row < 0) return;
  SetTop(row);
  dirty_ = 1;
  TellScrollBarPosition(1);
}

void ScrollingListBox::ScrollUp(int32_t rows) {
  if (rows < 0) {
    ScrollDown(-rows);
    return;
  }
  top_ = std::max(top_ - rows, topMin_);
  dirty_ = 1;
  TellScrollBarPosition(1);
}

void ScrollingListBox::ScrollDown(int32_t rows) {
  if (rows < 0) {
    ScrollUp(-rows);
    return;
  }
  top_ = std::min(top_ + rows, topMax_);
  dirty_ = 1;
  TellScrollBarPosition(1);
}

// The row is held within the rows in use, or 0 for an empty list, and the window moves just far
// enough to show it. With 10 visible rows and top 0, selecting row 14 asks for top 5.
void ScrollingListBox::SetSelection(int32_t row) {
  selection_ = std::clamp(row, 0, std::max(rowCount_ - 1, 0));
  if (selection_ < top_) SetTop(selection_);
  if (selection_ >= top_ + visibleRows_) SetTop(selection_ - visibleRows_ + 1);
  TellScrollBarPosition(1);
  dirty_ = 1;
}

void ScrollingListBox::SelectByRegion(const MouseInput* region) {
  for (size_t i = 0; i < regions_.size(); ++i)
    if (regions_[i] == region) {
      // Regions lie row by row like the fields. With two columns and top 12, region 7 is in
      // visible row 3 and selects row 15. A region that is not in the list selects nothing.
      SetSelection(static_cast<int32_t>(i) / columns_ + top_);
      return;
    }
}

// Regions are made on first use and reused later, one per visible cell in field order, which
// SelectByRegion() relies on. A flag of 0 means the opposite call, here and in
// DisableCellClicks().
void ScrollingListBox::EnableCellClicks(int16_t flag) {
  if (!flag) {
    DisableCellClicks(1);
    return;
  }
  StyledTextFields* fields = GetStyledTextFields();
  const xRect screen = EventHandler::GetScreenBounds();
  const int32_t count = visibleRows_ * columns_;
  for (int32_t k = 0; k < count; ++k) {
    xRect rect = fields ? fields->GetFieldRect(static_cast<int16_t>(firstField_ + k)) : xRect();
    // Field rectangles are shifted by the screen's origin, so the regions count from the screen's
    // top left corner.
    rect = rect.OffsetBy(xPoint(static_cast<int16_t>(-screen.left), static_cast<int16_t>(-screen.top)));
    if (static_cast<int32_t>(regions_.size()) <= k) {
      MouseInput* region = xMadeOrRaise(new (std::nothrow) MouseInput(this, false));
      regions_.push_back(region);
    }
    regions_[static_cast<size_t>(k)]->SetArea(rect, 0);
  }
  clickable_ = 1;
  dirty_ = 1;
}

void ScrollingListBox::DisableCellClicks(int16_t flag) {
  if (!flag) {
    EnableCellClicks(1);
    return;
  }
  ReleasePress();
  // The regions are kept and only given an area for no mouse, ready for the next
  // EnableCellClicks().
  for (MouseInput* region : regions_) region->SetBounds(kNoMouseArea);
  clickable_ = 0;
  dirty_ = 1;
}

void ScrollingListBox::ReleasePress() {
  // The capture is released only if this list's region still holds it, so one taken since by
  // another control is left alone.
  if (pressed_ && pressedRegion_ && MouseInput::GetCapture() == pressedRegion_) MouseInput::ReleaseCapture();
  pressed_ = 0;
  pressedRegion_ = nullptr;
}

void ScrollingListBox::RedrawTextCels() {
  if (!layer_) return;
  for (int i = 0; i < 4; ++i)
    if (textCelFrames_[i]) layer_->RedrawCel(static_cast<int16_t>(1 + i));
  if (!textCelFrames_[0]) layer_->RedrawCel(kTextCel);
}

void ScrollingListBox::Draw() {
  TellScrollBarPosition(1);
  StyledTextFields* fields = GetStyledTextFields();
  if (fields && layer_) {
    for (int32_t i = 0; i < visibleRows_; ++i) {
      const int32_t r = top_ + i;
      if (!ValidRow(r)) continue;
      const Row& row = rows_[static_cast<size_t>(r)];
      for (int32_t j = 0; j < columns_; ++j) {
        const Cell& cell = cells_[static_cast<size_t>(r * columns_ + j)];
        // Fields follow the window, not the table: with first field 100 and two columns, the
        // second cell of the fourth visible row is field 107 whatever top_ is.
        const auto f = static_cast<int16_t>(firstField_ + i * columns_ + j);
        xColor colour = cell.colour;
        ListFont font = cell.font;
        // A mark wins over a value. A marked row falls through to the value look when no marked
        // look is set, and a part of a look that is null leaves the cell's own colour or font.
        if (row.marked && (markedColour_ || markedFont_)) {
          if (markedColour_) colour = *markedColour_;
          if (markedFont_) font = *markedFont_;
        } else if (row.value && (valueColour_ || valueFont_)) {
          if (valueColour_) colour = *valueColour_;
          if (valueFont_) font = *valueFont_;
        }
        fields->SelectSecondColor(f, clickable_ && r == selection_ ? kSelectedBox : kPlainBox);
        fields->SetTextColor(f, colour);
        fields->SetFamily(f, font.family);
        fields->SetSize(f, font.size);
        layer_->SetText(f, cell.text.c_str());
      }
    }
  }
  RedrawTextCels();
  dirty_ = 0;
}

void ScrollingListBox::execute() {
  EventHandler::execute();
  // Several changes between two calls cost one drawing. While the list is not shown dirty_ stays
  // set.
  if (dirty_ && shown_) Draw();
}

void ScrollingListBox::Start() {
  // A list that is up (or about to report so) stays up: its cels hold their
  // last frame, so showing them again brings no new cue and the list would
  // wait for ever, never drawing a row again. The game room starts its score
  // board both from the wait screen and from the first round screen.
  if (shown_ || showing_) return;
  shown_ = showing_ = hiding_ = 0;
  // Cleared before the bar is started, because its ET_Started leads to ShowWhenReady(), which must
  // not see readiness left from an earlier showing.
  backgroundReady_ = textCelReady_ = 0;
  scrollBarReady_ = scrollBar_ ? 0 : 1;
  if (scrollBar_) {
    Msg start(ET_Start);
    SendEvent(scrollBar_, start);
    TellScrollBarPosition(0);
  }
  StyledTextFields* fields = GetStyledTextFields();
  for (int32_t k = 0; fields && k < visibleRows_ * columns_; ++k)
    fields->SelectSecondColor(static_cast<int16_t>(firstField_ + k), kPlainBox);
  if (backgroundShow_) {
    layer_->ShowCel(kBackgroundCel, static_cast<int16_t>(backgroundShow_), kEntryHoldAtEnd,
                    static_cast<int16_t>(depth_), kCelRate, xPoint());
  } else {
    // Without a background frame no cue will come for it, so it counts as ready at once.
    backgroundReady_ = 1;
  }
  // Showing does not wait for these four cels; only background, cel 5 and scroll bar hold it back.
  for (int i = 0; i < 4; ++i)
    if (textCelFrames_[i])
      layer_->ShowCel(static_cast<int16_t>(1 + i), static_cast<int16_t>(textCelFrames_[i]), kEntryHoldAtEnd,
                      static_cast<int16_t>(depth_ + 2), kCelRate, xPoint());
  if (textCelFrame_) {
    layer_->ShowCel(kTextCel, static_cast<int16_t>(textCelFrame_), kEntryHoldAtEnd, static_cast<int16_t>(depth_ + 1),
                    kCelRate, xPoint());
  } else {
    textCelReady_ = 1;
    // With no background and no bar either, nothing further would report, so the check is made
    // here directly.
    ShowWhenReady();
  }
}

void ScrollingListBox::ShowWhenReady() {
  if (!backgroundReady_ || !textCelReady_ || !scrollBarReady_ || shown_ || showing_) return;
  showing_ = 1;
  // Blanks the fields so that old text does not stand there during the delay; the rows are drawn
  // after the timer has expired.
  for (int32_t k = 0; k < visibleRows_ * columns_; ++k) layer_->SetText(static_cast<int16_t>(firstField_ + k), " ");
  RedrawTextCels();
  timer_->Clear(0);
  timer_->Set(0, kShowDelayMs, 0);
}

void ScrollingListBox::Stop() {
  shown_ = showing_ = 0;
  // Cues that still arrive while leaving must not start the showing again; the ET_CelCue case
  // checks this flag.
  hiding_ = 1;
  // A list hidden while a row is pressed lets the mouse go.
  ReleasePress();
  timer_->Clear(0);
  layer_->HideCel(kTextCel);
  for (int i = 0; i < 4; ++i)
    if (textCelFrames_[i]) layer_->HideCel(static_cast<int16_t>(1 + i));
  // The background holds at its end: its leaving run replaces it.
  layer_->HideCel(kBackgroundCel);
  // Played once instead of held, so that it reaches an end, and that end leads to ET_Stopped.
  layer_->ShowCel(kBackgroundCel, static_cast<int16_t>(backgroundHide_), kPlayOnce, static_cast<int16_t>(depth_),
                  kCelRate, xPoint());
  if (scrollBar_) {
    Msg stop(ET_Stop);
    SendEvent(scrollBar_, stop);
  }
}

int ScrollingListBox::HandleEvent(Msg& event) {
  EventHandler* sender = event.GetSender();
  switch (event.GetCode()) {
    case ET_Start:
      if (layer_) Start();
      break;
    case ET_Started:
      if (scrollBar_ && sender == scrollBar_) {
        scrollBarReady_ = 1;
        ShowWhenReady();
      }
      break;
    case ET_Stop:
      if (layer_) Stop();
      break;
    case ET_TimerExpired:
      // Checking showing_ ignores an expiry that arrives after Stop() has called the showing off.
      if (sender == timer_ && showing_) {
        timer_->Clear(0);
        showing_ = 0;
        shown_ = 1;
        dirty_ = 1;
        PostEventCode(GetParent(), ET_Started);
      }
      break;
    case ET_CelCue:
      if (sender == layer_) {
        const int16_t cel = EventArgs::CelIndex(event);
        if (cel == kBackgroundCel) backgroundReady_ = 1;
        if (cel == kTextCel) textCelReady_ = 1;
        if (!hiding_) ShowWhenReady();
      }
      break;
    case ET_CelDone:
      // The end of the background's leaving run means the list has gone;
      // the text cels hidden on the way report their end as well.
      if (sender == layer_ && hiding_ && EventArgs::CelIndex(event) == kBackgroundCel) {
        hiding_ = 0;
        PostEventCode(GetParent(), ET_Stopped);
      }
      break;
    case ET_MouseDown:
      if (shown_ && !pressed_) {
        if (auto* region = dynamic_cast<MouseInput*>(sender)) {
          pressedRegion_ = region;
          // With the capture the region also gets the release when the mouse has left it, so a
          // press is always finished.
          MouseInput::SetCapture(region);
          pressed_ = 1;
        }
      }
      break;
    case ET_MouseUp:
      if (shown_ && pressed_) {
        // Copied first, because ReleasePress() clears pressedRegion_.
        MouseInput* region = pressedRegion_;
        ReleasePress();
        // The region holds the capture, so the release always comes through
        // it: it counts as its own only over the region.
        const xPoint local = EventArgs::MouseLocal(event);
        const xRect bounds = region ? region->GetBounds() : xRect();
        // The position is compared from 0 up to the region's size, both edges included.
        const bool over = sender == region && local.x >= 0 && local.y >= 0 && local.x <= bounds.Width() &&
                          local.y <= bounds.Height();
        if (over) {
          PostEventCode(GetParent(), ET_ListSelect);
          SelectByRegion(region);
        }
      }
      break;
    case ET_ScrollLineUp:
      ScrollUp(1);
      break;
    case ET_ScrollLineDown:
      ScrollDown(1);
      break;
    case ET_ScrollPageUp:
      // A page is one row less than the window, so one row stays in view as a link: 10 visible
      // rows move by 9. A window of one row still moves by 1.
      ScrollUp(std::max(visibleRows_ - 1, 1));
      break;
    case ET_ScrollPageDown:
      ScrollDown(std::max(visibleRows_ - 1, 1));
      break;
    case ET_ScrollDrag:
    case ET_ScrollDrop:
      // Dragging and dropping are treated alike, so the rows follow the thumb while it moves.
      ScrollTo(EventArgs::ScrollPosition(event));
      break;
    default:
      break;
  }
  return EventHandler::HandleEvent(event);
}
