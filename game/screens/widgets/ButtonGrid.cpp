/*
 * Keeps a button for each cell of the whole list, but a rectangle, text field and label cel only
 * for each cell of the window, so scrolling redraws the same few places with other rows' labels.
 * Setup comes first; ET_Start then brings up the label cels and the background, whose cue starts
 * the buttons and posts ET_Started. The buttons call back for their place and label, and
 * VisibleCell maps their row through top_, the one value that says which rows are in view. Their
 * notices return through HandleEvent, which scrolls, settles radio cells or passes them to the
 * parent.
 */
#include "game/screens/widgets/ButtonGrid.h"

#include <algorithm>
#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/gfx/AnimationList.h"
#include "duvo/gfx/StyledTextFields.h"
#include "duvo/media/SharedConstants.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/presentation/TextFieldAdd.h"
#include "game/screens/widgets/ButtonControl.h"
#include "game/screens/widgets/ButtonStyle.h"

namespace {
constexpr int16_t kBackgroundCel = 0;
constexpr int16_t kDecorationCel = 1;
constexpr int16_t kIndicatorCel = 2;
// Stays the highest of these numbers, because the label faces take the cels from here upward: a
// window of 5 rows and 2 columns uses cels 3 to 12.
constexpr int16_t kFirstFaceCel = 3;
constexpr uint16_t kRepeatedIdle = 0x7FF;
constexpr uint16_t kPlayOnce = 1;
}  // namespace

// The grid owns its buttons, page buttons and layer. The layer goes last because the label
// services the buttons call on the grid draw on it.
ButtonGrid::~ButtonGrid() {
  for (ButtonControl* button : buttons_) delete button;
  buttons_.clear();
  delete pageUp_;
  delete pageDown_;
  delete layer_;
}

// Meant to run once, before ET_Start: it makes a new layer and appends to the cell and button
// lists, and start and stop are ignored while there is no layer.
void ButtonGrid::Setup(int32_t visibleRows, int32_t columns, int32_t totalRows, int32_t pictureId,
                       int32_t firstCellFrame, int32_t cellFrameStep, int32_t firstTextStyleId, int32_t textStyleStep,
                       int32_t backgroundShowFrame, int32_t backgroundHideFrame, int32_t decorationFrame,
                       int32_t cellKind, const char* styleName, int32_t depth) {
  visibleRows_ = std::max(visibleRows, 1);
  columns_ = std::max(columns, 1);
  // Uses the window height already raised to at least 1, so the list is never shorter than the
  // window. With 5 visible rows, a total of 3 becomes 5 and topMax_ is 0; a total of 12 gives
  // topMax_ 7.
  totalRows_ = std::max(totalRows, visibleRows_);
  pictureId_ = pictureId;
  firstCellFrame_ = firstCellFrame;
  cellFrameStep_ = cellFrameStep;
  firstTextStyleId_ = firstTextStyleId;
  textStyleStep_ = textStyleStep;
  backgroundShow_ = backgroundShowFrame;
  backgroundHide_ = backgroundHideFrame;
  decoration_ = decorationFrame;
  depth_ = depth;
  styleName_ = styleName ? styleName : "";
  topMin_ = 0;
  topMax_ = totalRows_ - visibleRows_;
  layer_ = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 0));
  layer_->Load(pictureId_, crectDefaultBounds, 0, nullptr);
  StyledTextFields* fields = GetStyledTextFields();
  // Fields belong to places in the window, not to rows of the list. Cell k takes text style
  // firstTextStyleId + k * textStyleStep, or field -1 if there are no styled text fields.
  for (int32_t k = 0; k < visibleRows_ * columns_; ++k) {
    cellRects_.push_back(xRect());
    const auto id = static_cast<int16_t>(firstTextStyleId_ + k * textStyleStep_);
    cellFields_.push_back(fields ? NewTextField(*fields, id) : -1);
  }
  // Filled row by row, the order GetButton's index relies on. Rows outside the window get buttons
  // too, which hold their labels until they scroll into view.
  for (int32_t r = 0; r < totalRows_; ++r)
    for (int32_t c = 0; c < columns_; ++c) {
      ButtonControl* button = xMadeOrRaise(new (std::nothrow) ButtonControl(this));
      buttons_.push_back(button);
      button->SetupInGrid(r, c, 0, 0, "", styleName_.c_str(), cellKind, depth_ + 5);
    }
  // Needs the buttons in place, since it blanks each label; it also sets the first row AddRow will
  // fill.
  ResetLabels(0);
}

// A frame of 0 means no indicator at that position. The frames are only stored here and take
// effect at the next UpdateIndicator, so set them before the grid is started.
void ButtonGrid::SetScrollFrames(int32_t atBottom, int32_t atTop, int32_t between) {
  atBottomFrame_ = atBottom;
  atTopFrame_ = atTop;
  betweenFrame_ = between;
}

// Call after Setup, which sets depth_. A button added while the grid is up has missed the ET_Start
// that OnCue sends, so it gets its own here; one added earlier waits for OnCue.
ButtonControl* ButtonGrid::AddPageButton(int32_t frame, int32_t labelStyleId, const char* label) {
  ButtonControl* button = xMadeOrRaise(new (std::nothrow) ButtonControl(this));
  button->Setup(frame, labelStyleId, label, "", ButtonControl::kPush, depth_ + 20);
  if (shown_) SendEventCode(button, ET_Start);
  return button;
}

// A second call changes nothing: the first button stays, with its frame and label.
void ButtonGrid::AddPageUpButton(int32_t frame, int32_t labelStyleId, const char* label) {
  if (!pageUp_) pageUp_ = AddPageButton(frame, labelStyleId, label);
}

void ButtonGrid::AddPageDownButton(int32_t frame, int32_t labelStyleId, const char* label) {
  if (!pageDown_) pageDown_ = AddPageButton(frame, labelStyleId, label);
}

// Null for a row or column outside the whole list, whether or not the row is in view. With 2
// columns, row 3, column 1 is button 7.
ButtonControl* ButtonGrid::GetButton(int32_t row, int32_t column) const {
  if (row < 0 || row >= totalRows_ || column < 0 || column >= columns_) return nullptr;
  return buttons_[static_cast<size_t>(row * columns_ + column)];
}

// With top_ 4 and 2 columns, row 6, column 1 is visible cell 5, whose label face is cel 8. The
// cell services treat -1 as nothing to do or an empty answer.
int32_t ButtonGrid::VisibleCell(int32_t row, int32_t column) const {
  if (!IsRowVisible(row) || column < 0 || column >= columns_) return -1;
  return (row - top_) * columns_ + column;
}

// Gives a default rectangle for a row out of view, and also before the first Show, which is what
// measures the cells.
xRect ButtonGrid::CellRect(int32_t row, int32_t column) const {
  const int32_t k = VisibleCell(row, column);
  return k < 0 ? xRect() : cellRects_[static_cast<size_t>(k)];
}

int32_t ButtonGrid::CellTextField(int32_t row, int32_t column) const {
  const int32_t k = VisibleCell(row, column);
  return k < 0 ? -1 : cellFields_[static_cast<size_t>(k)];
}

void ButtonGrid::DrawCellLabel(int32_t row, int32_t column, const char* label, const ButtonStyle* style) {
  const int32_t k = VisibleCell(row, column);
  StyledTextFields* fields = GetStyledTextFields();
  if (k < 0 || !fields || !layer_) return;
  const auto field = static_cast<int16_t>(cellFields_[static_cast<size_t>(k)]);
  // The field served another row before a scroll, perhaps in another style, so the look is set
  // again at each draw. A null style leaves the field as it was last set.
  if (style) {
    const ButtonLabelStyle& look = style->GetLabelStyle();
    fields->SetFamily(field, look.family);
    fields->SetSize(field, look.size);
    fields->SetFirstColor(field, look.colour);
    fields->SetAlignment(field, static_cast<int16_t>(look.alignment));
  }
  layer_->SetText(field, label);
  layer_->RedrawCel(static_cast<int16_t>(kFirstFaceCel + k));
}

// A row that has left the window is ignored, because its former cel now shows the label of another
// row.
void ButtonGrid::HideCellLabel(int32_t row, int32_t column) {
  const int32_t k = VisibleCell(row, column);
  if (k >= 0 && layer_) layer_->HideCel(static_cast<int16_t>(kFirstFaceCel + k));
}

void ButtonGrid::PlaceCellLabel(int32_t row, int32_t column, xPoint offset) {
  const int32_t k = VisibleCell(row, column);
  if (k < 0 || !layer_) return;
  const auto cel = static_cast<int16_t>(kFirstFaceCel + k);
  // A cel held at its end keeps the next run queued behind it, so the old face has to go before
  // the one at the new offset is shown.
  layer_->HideCel(cel);
  layer_->ShowCel(cel, static_cast<int16_t>(CellFace(k)), kEntryHoldAtEnd, static_cast<int16_t>(depth_ + 10),
                  kCelRate, offset);
}

// Filling from the bottom sets nextRow_ to the row count, so AddRow finds the list full from the
// start: each new row enters at the last line and pushes the others up.
void ButtonGrid::ResetLabels(int16_t fillFromBottom) {
  for (ButtonControl* button : buttons_) button->SetLabel("");
  fillFromBottom_ = fillFromBottom;
  if (fillFromBottom) {
    top_ = topMax_;
    nextRow_ = totalRows_;
  } else {
    top_ = 0;
    nextRow_ = 0;
  }
}

void ButtonGrid::WriteRow(int32_t row, const char* const* texts) {
  // Stops at the first null text, the last column or the fifth text, and tests the count before
  // reading the array. Cells after the stop keep their old labels.
  for (int32_t c = 0; c < columns_ && c < kMaxRowTexts && texts[c]; ++c) SetCell(row, c, texts[c]);
}

void ButtonGrid::SetCell(int32_t row, int32_t column, const char* text) {
  if (ButtonControl* button = GetButton(row, column)) button->SetLabel(text);
}

void ButtonGrid::SetRow(int32_t row, const char* t0, const char* t1, const char* t2, const char* t3, const char* t4) {
  const char* const texts[kMaxRowTexts] = {t0, t1, t2, t3, t4};
  WriteRow(row, texts);
}

// Fills rows downward until the list is full; after that the oldest row drops off the top to make
// room. SetRow and SetCell do not move nextRow_.
void ButtonGrid::AddRow(const char* t0, const char* t1, const char* t2, const char* t3, const char* t4) {
  const char* const texts[kMaxRowTexts] = {t0, t1, t2, t3, t4};
  if (nextRow_ < totalRows_) {
    WriteRow(nextRow_++, texts);
    return;
  }
  // Runs from the top down so that each row is copied before it is overwritten.
  for (int32_t r = 0; r + 1 < totalRows_; ++r)
    for (int32_t c = 0; c < columns_; ++c) GetButton(r, c)->SetLabel(GetButton(r + 1, c)->GetLabel());
  // A new row with fewer texts than columns would otherwise keep the old last row's labels in its
  // remaining cells.
  for (int32_t c = 0; c < columns_; ++c) GetButton(totalRows_ - 1, c)->SetLabel("");
  // The texts have moved up one row, so a window in mid-list follows them and the reader sees the
  // same lines. A window at the top or bottom stays there, the latter showing the new row.
  if (top_ != topMin_ && top_ != topMax_) ScrollUp(1);
  WriteRow(totalRows_ - 1, texts);
}

// Sets the redraw flags only and draws nothing itself. The range is inclusive and cut to the list.
void ButtonGrid::MarkRows(int32_t first, int32_t last) {
  last = std::min(last, totalRows_ - 1);
  for (int32_t r = std::max(first, 0); r <= last; ++r)
    for (int32_t c = 0; c < columns_; ++c) {
      ButtonControl* button = GetButton(r, c);
      button->RequestStateRedraw();
      button->RequestLabelRedraw();
    }
}

void ButtonGrid::ScrollUp(int32_t rows) {
  if (rows == 0) return;
  if (rows < 0) {
    ScrollDown(-rows);
    return;
  }
  const int32_t newTop = std::max(top_ - rows, topMin_);
  if (newTop == top_) return;
  const int32_t oldLast = top_ + visibleRows_ - 1;
  top_ = newTop;
  // Covers the old window and the new, so rows that leave are updated as well as rows that enter.
  // With 5 visible rows, going from top 4 to 2 marks rows 2 to 8.
  MarkRows(newTop, oldLast);
  UpdateIndicator();
}

void ButtonGrid::ScrollDown(int32_t rows) {
  if (rows == 0) return;
  if (rows < 0) {
    ScrollUp(-rows);
    return;
  }
  const int32_t newTop = std::min(top_ + rows, topMax_);
  if (newTop == top_) return;
  const int32_t oldTop = top_;
  top_ = newTop;
  // The mirror of ScrollUp: with 5 visible rows, going from top 4 to 6 marks rows 4 to 10.
  MarkRows(oldTop, newTop + visibleRows_ - 1);
  UpdateIndicator();
}

// A frame with a run length of 1 has nothing to animate and is held; a longer run is repeated.
// Needs the layer to exist.
uint16_t ButtonGrid::IdleFlags(int32_t frame) const {
  return layer_->GetFrameRunLength(static_cast<int16_t>(frame)) == 1 ? kEntryHoldAtEnd : kRepeatedIdle;
}

void ButtonGrid::UpdateIndicator() {
  if (totalRows_ <= visibleRows_ || !layer_) return;
  int32_t frame = top_ == topMin_ ? atTopFrame_ : betweenFrame_;
  if (top_ == topMax_) frame = atBottomFrame_;
  // Scrolling between two middle positions keeps the same frame, and returning here lets its
  // animation run on instead of starting over.
  if (frame == indicatorFrame_) return;
  if (indicatorFrame_ != 0) layer_->HideCel(kIndicatorCel);
  indicatorFrame_ = frame;
  if (frame != 0)
    layer_->ShowCel(kIndicatorCel, static_cast<int16_t>(frame), IdleFlags(frame), static_cast<int16_t>(depth_ + 1),
                    kCelRate, xPoint());
}

void ButtonGrid::Show() {
  ready_ = 0;
  // A restart while the background is still leaving cancels the ET_Stopped that its end would have
  // posted.
  hiding_ = 0;
  // The cells take their rectangles as their buttons come up, which a grid
  // without a background does at once: the rectangles come first.
  for (size_t k = 0; k < cellRects_.size(); ++k)
    cellRects_[k] = layer_->GetLargestFrameRect(static_cast<int16_t>(CellFace(static_cast<int32_t>(k))));
  for (int32_t k = 0; k < visibleRows_ * columns_; ++k)
    layer_->ShowCel(static_cast<int16_t>(kFirstFaceCel + k), static_cast<int16_t>(CellFace(k)), kEntryHoldAtEnd,
                    static_cast<int16_t>(depth_ + 10), kCelRate, xPoint());
  if (backgroundShow_) {
    layer_->ShowCel(kBackgroundCel, static_cast<int16_t>(backgroundShow_), kEntryHoldAtEnd,
                    static_cast<int16_t>(depth_), kCelRate, xPoint());
  } else {
    // With no background there is no cue to wait for, so the grid sends itself one and comes up
    // through the same path in HandleEvent.
    Msg cue = EventArgs::MakeCelCue(kBackgroundCel, -1);
    SendEvent(this, cue);
  }
}

// Cues can come more than once; shown_ keeps a grid that is already up from starting its buttons
// and posting ET_Started again.
void ButtonGrid::OnCue() {
  if (shown_ || !ready_) return;
  shown_ = 1;
  for (ButtonControl* button : buttons_) SendEventCode(button, ET_Start);
  if (pageUp_) SendEventCode(pageUp_, ET_Start);
  if (pageDown_) SendEventCode(pageDown_, ET_Start);
  PostEventCode(GetParent(), ET_Started);
}

void ButtonGrid::Hide() {
  shown_ = 0;
  layer_->HideCel(kDecorationCel);
  if (pageUp_) SendEventCode(pageUp_, ET_Stop);
  if (pageDown_) SendEventCode(pageDown_, ET_Stop);
  for (ButtonControl* button : buttons_) SendEventCode(button, ET_Stop);
  if (indicatorFrame_ != 0) {
    layer_->HideCel(kIndicatorCel);
    // Forgetting the frame makes the next Show draw the indicator again, even at the same scroll
    // position.
    indicatorFrame_ = 0;
  }
  if (backgroundShow_) {
    hiding_ = 1;
    // A cel held at its end would keep the leaving run queued behind it.
    layer_->HideCel(kBackgroundCel);
    layer_->ShowCel(kBackgroundCel, static_cast<int16_t>(backgroundHide_), kPlayOnce, static_cast<int16_t>(depth_),
                    kCelRate, xPoint());
  }
}

int ButtonGrid::HandleEvent(Msg& event) {
  const int32_t code = event.GetCode();
  EventHandler* sender = event.GetSender();
  switch (code) {
    case ET_Start:
      if (layer_) Show();
      break;
    case ET_Stop:
      if (layer_) Hide();
      break;
    case ET_CelCue:
      if (sender == layer_ || sender == this) {
        if (EventArgs::CelIndex(event) == kBackgroundCel && !ready_) {
          ready_ = 1;
          // The decoration takes the background's place at the same depth once the background has
          // cued.
          if (decoration_) {
            layer_->HideCel(kBackgroundCel);
            layer_->ShowCel(kDecorationCel, static_cast<int16_t>(decoration_), IdleFlags(decoration_),
                            static_cast<int16_t>(depth_), kCelRate, xPoint());
          }
          UpdateIndicator();
        }
        OnCue();
      }
      break;
    case ET_CelDone:
      // Only the end of the background's leaving animation means the grid
      // has gone; label faces and the background are also hidden and
      // re-shown while the grid is up.
      if (sender == layer_ && hiding_ && EventArgs::CelIndex(event) == kBackgroundCel) {
        hiding_ = 0;
        PostEventCode(GetParent(), ET_Stopped);
      }
      break;
    case ET_ButtonPressed:
      // The null test keeps a notice without a sender from matching a page button that was never
      // added. Presses repeat while the button is held, so holding it scrolls on one row at a
      // time.
      if (sender == pageUp_ && pageUp_) {
        ScrollUp(1);
      } else if (sender == pageDown_ && pageDown_) {
        ScrollDown(1);
      } else {
        PostEvent(GetParent(), event);
      }
      break;
    case ET_ButtonChecked:
      // A check the grid has posted to itself comes round again with the grid as sender and goes
      // straight to the parent. Only radio cells exclude each other; a checked toggle is passed on
      // at once.
      if (sender != this) {
        auto* source = dynamic_cast<ButtonControl*>(sender);
        if (source && source->GetKind() == ButtonControl::kRadio) {
          for (ButtonControl* button : buttons_)
            if (button != source && button->GetKind() == ButtonControl::kRadio) button->SetChecked(0);
          // The unchecks wait in this queue: the check goes behind them, so
          // the parent hears them first.
          PostEvent(this, event);
          break;
        }
      }
      PostEvent(GetParent(), event);
      break;
    case ET_ButtonReleased:
    case ET_ButtonClicked:
    case ET_ButtonUnchecked:
      PostEvent(GetParent(), event);
      break;
    default:
      break;
  }
  return EventHandler::HandleEvent(event);
}
