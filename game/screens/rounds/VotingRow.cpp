/*
 * Turns a row index into the frame, field and label numbers of one voting row, and draws that
 * row's text, count and colours through a picture layer it is given. Init must run before the
 * drawing calls, since they use the layer and numbers it stores. Fill sets the texts and clears
 * the results, and ShowRow then puts the row up.
 */
#include "game/screens/rounds/VotingRow.h"

#include <cstdio>
#include <new>

#include "duvo/core/xText.h"
#include "duvo/gfx/StyledTextFields.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/widgets/ButtonControl.h"

namespace {
constexpr size_t kMaxName = 63;
constexpr uint16_t kOnce = 1;
}  // namespace

VotingRow::~VotingRow() { delete button_; }

void VotingRow::Init(EventHandler* panel, PictureLayer* layer, SoundEffectSet* effects, int16_t index,
                     xPoint rowOffset) {
  layer_ = layer;
  effects_ = effects;
  index_ = index;
  // Each number is a base plus a stride times the index: index 3 gives button frame 44 + 15 = 59
  // and name, count and answer fields 135, 134 and 133.
  buttonFrame_ = static_cast<int16_t>(44 + 5 * index);
  winnerFrame_ = static_cast<int16_t>(258 + 9 * index);
  secondFrame_ = static_cast<int16_t>(384 + 2 * index);
  secondMarkFrame_ = static_cast<int16_t>(412 + 11 * index);
  finalFrame_ = static_cast<int16_t>(618 + 2 * index);
  nameField_ = static_cast<int16_t>(126 + 3 * index);
  countField_ = static_cast<int16_t>(125 + 3 * index);
  answerField_ = static_cast<int16_t>(124 + 3 * index);
  const xRect mine = layer->GetFrameRect(buttonFrame_);
  const xRect first = layer->GetFrameRect(44);
  // The distance from row 0's button frame to this one, plus rowOffset, moves a mark drawn for row
  // 0 to this row.
  markOffset_ = xPoint(static_cast<int16_t>(mine.left - first.left + rowOffset.x),
                       static_cast<int16_t>(mine.top - first.top + rowOffset.y));
  button_ = xMadeOrRaise(new (std::nothrow) ButtonControl(panel));
  char label[8];
  std::snprintf(label, sizeof label, "%d", index + 1);
  button_->Setup(114 + 2 * index, 3710 + 10 * index, label, "VotingUI", ButtonControl::kRadio, 10);
  // The number box is drawn at the row's start, but the whole row is the vote:
  // a player clicks the phrase they like.
  button_->SetClickFrame(buttonFrame_);
}

void VotingRow::Fill(const char* nick, const char* name, const char* answer, bool own) {
  nick_ = nick ? nick : "";
  char shown[kMaxName + 1];
  xUnescapeQuotes(name ? name : "", shown, sizeof shown);
  layer_->SetText(nameField_, shown);
  layer_->SetText(answerField_, answer ? answer : "");
  layer_->SetText(countField_, "");
  // A refilled row must not keep results of an earlier round.
  votes = 0;
  keepsVotes = 1;
  extraPoint = 0;
  SetColours(0, own ? 2 : 0);
}

// Selects colours without redrawing; callers that change a row already on screen follow with
// Redraw.
void VotingRow::SetColours(int nameColour, int answerColour) {
  if (StyledTextFields* fields = GetStyledTextFields()) {
    fields->SelectTextColor(nameField_, nameColour);
    fields->SelectTextColor(answerField_, answerColour);
  }
}

void VotingRow::ShowCount(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  layer_->SetText(countField_, text);
  Redraw();
}

void VotingRow::ClearCount() {
  layer_->SetText(countField_, "");
  Redraw();
}

void VotingRow::ShowRow() { layer_->ShowCel(index_, buttonFrame_, kOnce, kRowDepth, kCelRate, xPoint()); }

void VotingRow::Redraw() { layer_->RedrawCel(index_); }
