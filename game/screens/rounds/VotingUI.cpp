/*
 * Runs the voting panel as a state machine fed by events: list messages fill rows, cel cues pace
 * the filling and hiding, timer steps change the numbers, and clip or effect starts resume
 * counting after an award is announced. Build comes first, then BeginRows opens the filling.
 * SetResults stores the real values, and a later call with the display values leads through
 * hiding, counting, the awards, extra points and striking. StartTransfer hands the points to the
 * parent and ends in Finish. The stages share the rows' votes, countValue_ and one step timer, so
 * each must leave them ready for the next.
 */
#include "game/screens/rounds/VotingUI.h"

#include <cstring>
#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xTimerService.h"
#include "duvo/gfx/AnimationList.h"
#include "duvo/media/SharedConstants.h"
#include "game/net/GameProtocol.h"
#include "game/net/PlayerDBService.h"
#include "game/screens/presentation/ClipSequencer.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/presentation/ScreenClock.h"
#include "game/screens/sound/SoundEffectSet.h"
#include "game/screens/sound/SoundPlayer.h"
#include "game/screens/widgets/ButtonControl.h"
#include "game/screens/widgets/ButtonStyle.h"

namespace {
// The results run from kHidingButtons upwards in the order listed, except that kStriking and
// kStrikingCount alternate for each struck row. kTransfer is entered only through StartTransfer.
enum State : int32_t {
  kIdle = 0,
  kFilling = 1,
  kHidingButtons = 2,
  kCounting = 3,
  kWinnerAward = 4,
  kSecondAward = 5,
  kBeforeExtra = 6,
  kExtraPoints = 7,
  kBeforeStriking = 8,
  kStriking = 9,
  kStrikingCount = 10,
  kTransfer = 12,
};
constexpr int32_t kWinnerSequence = 0, kTieSequence = 1;
constexpr int32_t kSecondSequence = 1212, kNoSecondSequence = 1232, kExtraSequence = 1250, kStrikeSequence = 1227;
constexpr int32_t kRowSound = 3, kExtraSound = 6, kCountSound = 7, kRefusedSound = 17, kAwardSound = 20;
constexpr int32_t kMaxDraws = 1000;
constexpr uint16_t kOnce = 1, kLoop = 2047;
constexpr int16_t kRowMarkDepth = 3;
constexpr const char* kNoPlayer = "ip0";

bool IsAnswerList(const Msg& m) {
  const int32_t code = m.GetCode();
  return (code == ET_StartList || code == ET_ListItem || code == ET_EndList) &&
         EventArgs::IntArg(m) == LIST_ANSWER;
}
const char* OwnNick() {
  GameProtocol* master = GameProtocol::GetMaster();
  return master ? master->GetOwnNick() : "";
}
// Keeps a row count usable as a sound's count argument: 0 becomes 1 and 20 becomes 14.
int32_t Bounded(int32_t n) { return n < 1 ? 1 : (n > VotingUI::kRows ? VotingUI::kRows : n); }
}  // namespace

// The sound effects are passed in to Build and stay with their owner, so they are not deleted
// here. Each row deletes its own button.
VotingUI::~VotingUI() {
  delete step_;
  delete players_;
  delete layer_;
  delete clips_;
}

void VotingUI::Build(SoundEffectSet* effects) {
  effects_ = effects;
  clips_ = xMadeOrRaise(new (std::nothrow) ClipSequencer(this));
  clips_->Init();
  for (int32_t clip : {kSecondSequence, kNoSecondSequence, kExtraSequence, kStrikeSequence})
    clips_->AddClip(static_cast<int16_t>(clip));
  clips_->AddSequence(kWinnerSequence, 1213, -1, 1214, -3, -3);
  clips_->AddSequence(kTieSequence, 1228, -1, 1214, -3, -3);
  layer_ = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 0));
  layer_->Load(kPicture, crectDefaultBounds, 0, nullptr);
  players_ = xMadeOrRaise(new (std::nothrow) PlayerDBService(this, false));
  step_ = xMadeOrRaise(new (std::nothrow) xTimerService(this));
  // The style is filled in before the rows are initialised, because each row's button names it in
  // Setup.
  ButtonStyle* style = GetButtonStyle("VotingUI");
  style->SetPictureId(kPicture);
  style->SetStateFrames(254, 256, -1, -1, -1, -1);
  style->SetState5LabelOffset(xPoint(1, 1));
  style->SetLabelStyle(5, 14, 0, xColor(221, 221, 221), 1);
  // Needs the loaded picture, and must be known before the rows' Init, which adds it to their mark
  // offsets. Only the horizontal distance between the two frames counts.
  rowOffset_ = xPoint(static_cast<int16_t>(layer_->GetFrameRect(384).left - layer_->GetFrameRect(581).left), 0);
  for (int16_t j = 0; j < kRows; ++j) rows_[j].Init(this, layer_, effects_, j, rowOffset_);
}

void VotingUI::execute() {
  // One list message per pass, and only while a row may be filled.
  if (ready_ && !deferred_.empty()) {
    // Both go to the head of the queue, so the one inserted last comes out first: the list message
    // is handled, then the end of the batch. ready_ is cleared by a filled row and set again by
    // that row's cue.
    InsertHeadEventQueue(Msg(ET_EndOfBatch));
    InsertHeadEventQueue(deferred_.front());
    deferred_.pop_front();
  }
  EventHandler::execute();
}

int VotingUI::ReceiveEvent(Msg& event) {
  // Answer-list messages from others are taken out of the normal flow here and wait in deferred_
  // until execute hands them in. Other messages, the vote counts among them, go straight to the
  // base class.
  if (IsAnswerList(event) && event.GetSender() != this) {
    deferred_.push_back(event);
    return 1;
  }
  return EventHandler::ReceiveEvent(event);
}

void VotingUI::Step(uint32_t intervalMs, bool repeat) {
  // Timer 0 is the only one used, so clearing it first means a new pace or pause replaces the old
  // one instead of running beside it.
  step_->Clear(0);
  step_->Set(0, intervalMs, repeat ? -1 : 0);
}

void VotingUI::StopStepping() { step_->Clear(0); }

void VotingUI::BeginRows() {
  // A second call does nothing until ClearResultsBegun, so rows already filled are not marked free
  // in mid-round.
  if (resultsBegun_) return;
  state_ = kFilling;
  // Lets execute hand in the first held message; no row has been shown yet whose cue could do it.
  ready_ = 1;
  firstWinnerStep_ = firstSecondStep_ = 1;
  for (int16_t& used : rowUsed_) used = 0;
  resultsBegun_ = 1;
}

void VotingUI::SetResults(const char* winnerNick, int32_t winnerPoints, const char* secondNick,
                          int32_t secondPoints) {
  winnerNick = winnerNick ? winnerNick : "";
  secondNick = secondNick ? secondNick : "";
  // The display values are a command, not a result. This branch returns before the assignments
  // below, so the names and points stored by the earlier call survive for the award steps.
  if (std::strcmp(winnerNick, kDisplay) == 0 && winnerPoints == -1 && std::strcmp(secondNick, kDisplay) == 0 &&
      secondPoints == -1) {
    state_ = kHidingButtons;
    hideIndex_ = 0;
    takingDown_ = 0;
    countSoundPlayed_ = 0;
    // No cel has finished anything yet, so the panel posts itself the cue that starts HideNextRow,
    // by the same path the layer's cues take.
    Msg cue = EventArgs::MakeCelCue(0, -1);
    PostEvent(this, cue);
    return;
  }
  winnerNick_ = winnerNick;
  winnerPoints_ = winnerPoints;
  secondNick_ = secondNick;
  secondPoints_ = secondPoints;
  // Without a winner there are no points to put into the two winner sequences.
  if (winnerNick_ != kNoPlayer) {
    clips_->SetNumber(kWinnerSequence, winnerPoints);
    clips_->SetNumber(kTieSequence, winnerPoints);
  }
}

void VotingUI::StartTransfer(const char* finalWinnerNick) {
  finalWinnerNick_ = finalWinnerNick ? finalWinnerNick : "";
  // CountRows left this index at kRows, so it must go back to 0 or the transfer would end on its
  // first step.
  countIndex_ = 0;
  state_ = kTransfer;
  Step(kStepMs, true);
}

void VotingUI::Finish() {
  // Lets the parent be told only once, until ClearFinished permits another end.
  if (finished_) return;
  finished_ = 1;
  Msg changes(ET_ShowScoreChanges);
  changes.SetParamLong(0, 0);
  SendEvent(GetParent(), changes);
  for (VotingRow& row : rows_) PostEventCode(row.Button(), ET_Stop);
  // With the state idle, the buttons' ET_Stopped answers to the stops above are ignored by
  // OnButtonStopped.
  state_ = kIdle;
  StopStepping();
  layer_->HideCel(-1);
  effects_->StopChannel(kEffectsChannel);
  effects_->StopChannel(kSecondEffectsChannel);
  clips_->StopAll();
  PostEventCode(GetParent(), ET_Stopped);
}

int32_t VotingUI::RowOf(const char* nick) const {
  if (!nick) return -1;
  for (int32_t j = 0; j < kRows; ++j)
    if (rowUsed_[j] && std::strcmp(rows_[j].Nick(), nick) == 0) return j;
  return -1;
}

bool VotingUI::IsOwnRow(int32_t row) const {
  return IsRowUsed(row) && std::strcmp(rows_[row].Nick(), OwnNick()) == 0;
}

int32_t VotingUI::RowOfButton(const EventHandler* button) const {
  for (int32_t j = 0; j < kRows; ++j)
    if (rows_[j].Button() == button) return j;
  return -1;
}

// Picks a random free row below rowsInUse_. With three rows and 0 and 2 taken, it draws until 1
// comes up; after 1000 failed draws a plain scan decides. Returns -1 when the rows in use are full
// or none are announced.
int32_t VotingUI::FreeRow() {
  if (rowsInUse_ <= 0) return -1;
  int32_t row = -1;
  for (int32_t draw = 0; draw < kMaxDraws; ++draw) {
    // The screens' generator, which a test or a replay can set.
    row = xScreenRandom() % rowsInUse_;
    if (!rowUsed_[row]) return row;
  }
  // Chance found no free row: take the first one. A used row is never
  // taken again, since its vote button stands for its author.
  for (row = 0; row < rowsInUse_; ++row)
    if (!rowUsed_[row]) return row;
  return -1;
}

void VotingUI::FillRow(Msg& item) {
  int32_t row = FreeRow();
  // More answers than the list announced take the rows left over, up to
  // fourteen; an answer beyond them has no row and is not shown.
  if (row < 0 && rowsInUse_ < kRows) row = rowsInUse_++;
  if (row < 0) return;
  const char* nick = EventArgs::TextArg(item, 2);
  rowUsed_[row] = 1;
  char name[64];
  PlayerDBService::GetName(nick, name, sizeof name);
  rows_[row].Fill(nick, name, EventArgs::TextArg(item, 3), std::strcmp(nick, OwnNick()) == 0);
  rows_[row].ShowRow();
  PostEventCode(rows_[row].Button(), ET_Start);
  // Holds back the next answer until this row's cue reaches OnRowCue. An answer that got no row
  // returns earlier and leaves ready_ set, since no cue would follow.
  ready_ = 0;
}

void VotingUI::OnAnswerList(Msg& event) {
  switch (event.GetCode()) {
    case ET_StartList: {
      // The panel has fourteen rows: a larger count is cut to them.
      const int32_t count = EventArgs::UShortArg(event, 1);
      rowsInUse_ = count > kRows ? kRows : count;
      votingAllowed_ = 1;
      break;
    }
    case ET_ListItem:
      FillRow(event);
      break;
    case ET_EndList:
      // Leaving kFilling stops later row cues from setting ready_ again.
      state_ = kIdle;
      ready_ = 0;
      PostEventCode(GetParent(), ET_Started);
      break;
    default:
      break;
  }
}

void VotingUI::OnVoteCounts(Msg& event) {
  if (event.GetCode() == ET_StartList) {
    // These flags sum up the list: OnStep reads them to decide whether the extra-point and
    // striking clips are played at all, so they start afresh with each list.
    someStruck_ = someExtra_ = 0;
  } else if (event.GetCode() == ET_ListItem) {
    const int32_t row = RowOf(EventArgs::TextArg(event, 2));
    // A count for an author who has no row is skipped; RowOf looks only at rows in use.
    if (row < 0) return;
    rows_[row].votes = event.GetParamShort(3);
    rows_[row].keepsVotes = event.GetParamShort(4);
    rows_[row].extraPoint = event.GetParamShort(5);
    if (rows_[row].keepsVotes == 0) someStruck_ = 1;
    if (rows_[row].extraPoint == 1) someExtra_ = 1;
  }
}

void VotingUI::OnVoteClick(int32_t row, int32_t byUser, Msg& event) {
  ButtonControl* button = rows_[row].Button();
  if (!votingAllowed_) {
    effects_->Play(kRefusedSound, 1, kEffectsChannel);
    // The click has already checked the button, so a refused vote is unchecked again. The parent
    // still gets the original event, which lets it react to the attempt.
    button->SetChecked(0);
    PostEvent(GetParent(), event);
    return;
  }
  Msg vote = EventArgs::MakeButtonCheck(ET_ButtonChecked, row, 0, byUser);
  PostEvent(GetParent(), vote);
  // A click on the player's own row is reported like a vote, but the button does not stay checked
  // and the earlier choice keeps its mark.
  if (IsOwnRow(row)) {
    button->SetChecked(0);
    return;
  }
  rows_[row].SetColours(0, 1);
  rows_[row].Redraw();
  for (int32_t j = 0; j < kRows; ++j) {
    // The player's own row is passed over so that its answer keeps colour 2 instead of falling
    // back to 0.
    if (j == row || !rowUsed_[j] || IsOwnRow(j)) continue;
    rows_[j].Button()->SetChecked(0);
    rows_[j].SetColours(0, 0);
    rows_[j].Redraw();
  }
}

void VotingUI::OnRowCue(int16_t cel) {
  // The same cue means two things: while filling, the last row is up and the next may come; while
  // hiding, the last row is gone.
  if (state_ == kFilling) {
    ready_ = 1;
  } else if (state_ == kHidingButtons) {
    HideNextRow();
  }
}

// Takes down the button of the next used row and waits for its ET_Stopped, which OnButtonStopped
// turns into a release of the row and a new cue. Past the last row it resets the indexes and
// starts the counting timer.
void VotingUI::HideNextRow() {
  if (takingDown_) return;  // one row at a time: its button's end moves on
  while (hideIndex_ < kRows && !rowUsed_[hideIndex_]) ++hideIndex_;
  if (hideIndex_ >= kRows) {
    lastSoundedRow_ = -1;
    // Set before the stops are posted, so the answers to them no longer count as rows being
    // hidden.
    state_ = kCounting;
    hideIndex_ = countIndex_ = extraIndex_ = strikeIndex_ = 0;
    countValue_ = 0;
    Step(kStepMs, true);
    for (VotingRow& row : rows_) PostEventCode(row.Button(), ET_Stop);
    return;
  }
  // One sound covers the whole run of rows, so it is started with the first row only.
  if (!countSoundPlayed_) {
    countSoundPlayed_ = 1;
    effects_->Play(kRowSound, Bounded(rowsInUse_), kEffectsChannel);
  }
  ButtonControl* button = rows_[hideIndex_].Button();
  if (button->IsShown()) {
    takingDown_ = 1;
    PostEventCode(button, ET_Stop);
  } else {
    // A button that is not up has nothing to take down and tells no end.
    OnButtonStopped(hideIndex_);
  }
}

void VotingUI::OnButtonStopped(int32_t row) {
  // Only the button now being taken down may move the hiding on; a late or repeated end from
  // another row would skip one.
  if (state_ != kHidingButtons || row != hideIndex_) return;
  takingDown_ = 0;
  rows_[row].ClearCount();
  layer_->ReleaseCel(rows_[row].Cel());
  ++hideIndex_;
  // The row's cue after its release moves the hiding on; a row whose art
  // holds nowhere further is passed at once.
  if (!layer_->IsCelShown(rows_[row].Cel())) {
    Msg cue = EventArgs::MakeCelCue(0, -1);
    PostEvent(this, cue);
  }
}

// Shows one number per step. A row with 2 votes shows 0, 1 and 2, and a fourth step resets the
// value and moves to the next row. When no used row is left, a single pause leads to WinnerStep.
void VotingUI::CountRows() {
  while (countIndex_ < kRows && !rowUsed_[countIndex_]) ++countIndex_;
  if (countIndex_ >= kRows) {
    state_ = kWinnerAward;
    Step(kPauseAfterCountingMs, false);
    return;
  }
  VotingRow& row = rows_[countIndex_];
  if (countValue_ > row.votes) {
    countValue_ = 0;
    ++countIndex_;
    return;
  }
  // The sound starts with the row's first number and is given the number of votes, so it must not
  // start again on the following steps.
  if (row.votes > 0 && lastSoundedRow_ != countIndex_) {
    lastSoundedRow_ = countIndex_;
    effects_->Play(kCountSound, row.votes, kEffectsChannel);
  }
  row.ShowCount(countValue_);
  ++countValue_;
}

// The first call looks up the winner and plays a clip with the timer stopped; OnEffectStarted
// restarts it once the points are added. Later calls count up by one: from 3 votes with 2 points
// the row shows 4, then 5, and the next step passes on to the second award.
void VotingUI::WinnerStep() {
  if (firstWinnerStep_) {
    firstWinnerStep_ = 0;
    winnerRow_ = RowOf(winnerNick_.c_str());
    if (winnerRow_ < 0) {
      // With no winner row, -1 makes the next step skip the counting and go on; the timer must
      // repeat, since no clip will restart it.
      countValue_ = -1;
      Step(kStepMs, true);
      return;
    }
    bool tie = false;
    for (int32_t j = 0; j < kRows; ++j)
      if (j != winnerRow_ && rowUsed_[j] && rows_[j].votes >= rows_[winnerRow_].votes) tie = true;
    StopStepping();
    clips_->Play(tie ? kTieSequence : kWinnerSequence);
    return;
  }
  if (countValue_ != -1 && winnerRow_ >= 0 && countValue_ < rows_[winnerRow_].votes) {
    ++countValue_;
    rows_[winnerRow_].ShowCount(countValue_);
    return;
  }
  // The timer is still repeating, so the next step enters SecondStep.
  state_ = kSecondAward;
}

// Works like WinnerStep, but its counting is armed by the clip's start in OnSequenceStarted. If
// the same player took both awards, the row's votes already include the winner's points and the
// count goes on from there.
void VotingUI::SecondStep() {
  if (firstSecondStep_) {
    firstSecondStep_ = 0;
    secondRow_ = secondNick_ == kNoPlayer ? -1 : RowOf(secondNick_.c_str());
    if (secondRow_ < 0) {
      countValue_ = -1;
      Step(kStepMs, true);
      return;
    }
    StopStepping();
    clips_->Play(secondPoints_ < 1 ? kNoSecondSequence : kSecondSequence);
    return;
  }
  if (countValue_ != -1 && secondRow_ >= 0 && countValue_ < rows_[secondRow_].votes) {
    ++countValue_;
    rows_[secondRow_].ShowCount(countValue_);
    return;
  }
  Step(kPauseAfterSecondMs, false);
  state_ = kBeforeExtra;
}

void VotingUI::ExtraStep() {
  // Steps that arrive before the effect has started are dropped, otherwise the index would pass to
  // another row before this one got its mark.
  if (waitingEffect_) return;
  while (extraIndex_ < kRows && !(rowUsed_[extraIndex_] && rows_[extraIndex_].extraPoint == 1)) ++extraIndex_;
  if (extraIndex_ >= kRows) {
    awardPhase_ = 0;
    state_ = kBeforeStriking;
    Step(kPauseBeforeStrikingMs, false);
    return;
  }
  // Moved on before the effect starts, so ShowExtraMark uses extraIndex_ - 1 for the row being
  // marked.
  ++extraIndex_;
  awardPhase_ = 3;
  waitingEffect_ = 1;
  effects_->Play(kExtraSound, 1, kEffectsChannel);
}

void VotingUI::StrikeStep() {
  if (state_ == kStrikingCount) {
    // The index already points past the struck row, hence the - 1 below. From 3 votes the steps
    // show 2, 1 and 0, and the one after returns to kStriking to look for another row. The row's
    // stored votes stay as they were until TransferStep clears them.
    if (--strikeValue_ < 0) {
      state_ = kStriking;
    } else {
      rows_[strikeIndex_ - 1].ShowCount(strikeValue_);
    }
    return;
  }
  while (strikeIndex_ < kRows && !(rowUsed_[strikeIndex_] && rows_[strikeIndex_].keepsVotes == 0)) ++strikeIndex_;
  if (strikeIndex_ >= kRows) {
    state_ = kIdle;
    StopStepping();
    return;
  }
  VotingRow& row = rows_[strikeIndex_];
  // A row that loses its votes also loses the marks of the awards it had won.
  if (strikeIndex_ == secondRow_) layer_->HideCel(row.SecondMarkCel());
  if (strikeIndex_ == winnerRow_) layer_->HideCel(row.WinnerMarkCel());
  row.SetColours(3, 3);
  row.Redraw();
  strikeValue_ = row.votes;
  ++strikeIndex_;
  state_ = kStrikingCount;
}

// Moves one point per step. A row with 2 votes shows 1, then 0, with a score gain sent each time;
// a third step removes its marks and goes to the next row. Struck rows are set to 0 first and so
// hand over nothing.
void VotingUI::TransferStep() {
  while (countIndex_ < kRows && !rowUsed_[countIndex_]) ++countIndex_;
  if (countIndex_ >= kRows) {
    Finish();
    return;
  }
  VotingRow& row = rows_[countIndex_];
  if (row.keepsVotes == 0) row.votes = 0;
  if (row.votes < 1) {
    layer_->HideCel(row.SecondMarkCel());
    layer_->HideCel(row.WinnerMarkCel());
    layer_->HideCel(row.ExtraMarkCel());
    // The final winner's row stays up in its final frame while the others disappear as their turn
    // comes.
    if (finalWinnerNick_ == row.Nick()) {
      layer_->ShowCel(row.Cel(), row.FinalFrame(), kEntryHoldAtEnd, VotingRow::kRowDepth, kCelRate, xPoint());
    } else {
      layer_->HideCel(row.Cel());
    }
    ++countIndex_;
    return;
  }
  --row.votes;
  row.ShowCount(row.votes);
  Msg gain = EventArgs::MakeScoreGain(row.Nick(), row.votes);
  SendEvent(GetParent(), gain);
}

void VotingUI::OnStep() {
  switch (state_) {
    case kCounting:
      CountRows();
      break;
    case kWinnerAward:
      WinnerStep();
      break;
    case kSecondAward:
      SecondStep();
      break;
    case kBeforeExtra:
      // The timer stops while the clip is awaited; OnSequenceStarted sets the next state and
      // starts the steps again.
      if (someExtra_) {
        StopStepping();
        clips_->Play(kExtraSequence);
      } else {
        state_ = kBeforeStriking;
        Step(kPauseBeforeStrikingMs, false);
      }
      break;
    case kExtraPoints:
      ExtraStep();
      break;
    case kBeforeStriking:
      // If no row is struck, nothing is armed again: the single pause has run out and the panel
      // rests until StartTransfer or another event.
      if (someStruck_) {
        StopStepping();
        clips_->Play(kStrikeSequence);
      }
      break;
    case kStriking:
    case kStrikingCount:
      StrikeStep();
      break;
    case kTransfer:
      TransferStep();
      break;
    default:
      break;
  }
}

int16_t VotingUI::Width412() { return layer_->GetFrameRect(412).Width(); }

void VotingUI::ShowWinnerMark() {
  VotingRow& row = rows_[winnerRow_];
  layer_->ShowCel(row.Cel(), row.WinnerFrame(), kLoop, kRowMarkDepth, kCelRate, xPoint());
  xPoint at = row.MarkOffset();
  // When one player holds both awards the winner's mark moves right by two mark widths, which
  // leaves room for the second-place mark on the same row.
  if (winnerNick_ == secondNick_) at.x = static_cast<int16_t>(at.x + 2 * Width412());
  layer_->ShowCel(row.WinnerMarkCel(), 566, kOnce, VotingRow::kMarkDepth, kCelRate, at);
  layer_->ShowCel(row.WinnerMarkCel(), 581, kLoop, VotingRow::kMarkDepth, kCelRate, at);
}

void VotingUI::ShowExtraMark() {
  const int32_t j = extraIndex_ - 1;
  if (j < 0 || j >= kRows) return;
  VotingRow& row = rows_[j];
  xPoint at = row.MarkOffset();
  const int16_t w = Width412();
  // The horizontal place is set anew and only the vertical offset is kept. With frame 412 at left
  // 100 and 20 wide, the mark's x is 80, or 120 on the second-place row.
  at.x = static_cast<int16_t>(layer_->GetFrameRect(412).left - w + (j == secondRow_ ? 2 * w : 0));
  layer_->ShowCel(row.ExtraMarkCel(), 594, kOnce, VotingRow::kMarkDepth, kCelRate, at);
  layer_->ShowCel(row.ExtraMarkCel(), 601, kLoop, VotingRow::kMarkDepth, kCelRate, at);
  ++row.votes;
  row.ShowCount(row.votes);
}

// awardPhase_ tells which effect was awaited: 2 is the award sound, which shows the mark and
// starts the count sound; 1 is that count sound, which adds the points; 3 is the extra-point
// sound. Effects that start in phase 0 change nothing.
void VotingUI::OnEffectStarted() {
  switch (awardPhase_) {
    case 2:
      if (winnerRow_ < 0) break;
      ShowWinnerMark();
      if (winnerPoints_ > 0) {
        effects_->Play(kCountSound, winnerPoints_, kEffectsChannel);
        awardPhase_ = 1;
      } else {
        // With no points to add the count goes straight on to the second
        // award instead of waiting for a step that nothing would arm.
        awardPhase_ = 0;
        countValue_ = rows_[winnerRow_].votes;
        Step(kStepMs, true);
      }
      break;
    case 1:
      awardPhase_ = 0;
      if (winnerRow_ < 0) break;
      // The old total is kept before the points are added, because WinnerStep counts from
      // countValue_ up to the new votes.
      countValue_ = rows_[winnerRow_].votes;
      rows_[winnerRow_].votes += winnerPoints_;
      Step(kStepMs, true);
      break;
    case 3:
      awardPhase_ = 0;
      ShowExtraMark();
      waitingEffect_ = 0;
      break;
    default:
      break;
  }
}

// Each clip's start is checked against the state that asked for it, so a start arriving after a
// stop or a move to another stage does nothing.
void VotingUI::OnSequenceStarted(int32_t number) {
  switch (number) {
    case kWinnerSequence:
    case kTieSequence:
      if (state_ != kWinnerAward) break;
      effects_->Play(kAwardSound, 1, kEffectsChannel);
      awardPhase_ = 2;
      break;
    case kSecondSequence:
    case kNoSecondSequence: {
      if (state_ != kSecondAward || secondRow_ < 0) break;
      VotingRow& row = rows_[secondRow_];
      if (secondPoints_ > 0) effects_->Play(kCountSound, secondPoints_, kEffectsChannel);
      // If the winner is also second, the row already shows the winner's frame, which must not be
      // replaced.
      if (winnerNick_ != secondNick_)
        layer_->ShowCel(row.Cel(), row.SecondFrame(), kLoop, kRowMarkDepth, kCelRate, xPoint());
      // Each row has second-mark frames of its own, drawn at the row: no offset.
      layer_->ShowCel(row.SecondMarkCel(), row.SecondMarkFrame(), kLoop, VotingRow::kMarkDepth, kCelRate, xPoint());
      // With 0 points both values are equal, so the next step finds nothing to count and moves on.
      countValue_ = row.votes;
      row.votes += secondPoints_;
      Step(kStepMs, true);
      break;
    }
    case kExtraSequence:
      if (state_ != kBeforeExtra) break;
      state_ = kExtraPoints;
      Step(kStepMs, true);
      break;
    case kStrikeSequence:
      if (state_ != kBeforeStriking) break;
      state_ = kStriking;
      Step(kStepMs, true);
      break;
    default:
      break;
  }
}

int VotingUI::HandleEvent(Msg& event) {
  EventHandler* from = event.GetSender();
  const int32_t code = event.GetCode();
  switch (code) {
    case ET_Start:
      state_ = kIdle;
      awardPhase_ = 0;
      break;
    case ET_Stop:
      // Both queued events and held answers are dropped, so nothing left from the stopped round
      // can fill a row later.
      ClearEventQueue();
      deferred_.clear();
      layer_->HideCel(-1);
      StopStepping();
      state_ = kIdle;
      ready_ = 0;
      break;
    case ET_StartList:
    case ET_ListItem:
    case ET_EndList:
      // The same three codes carry both lists; only the first argument tells answers from vote
      // counts.
      if (EventArgs::IntArg(event) == LIST_ANSWER) OnAnswerList(event);
      if (EventArgs::IntArg(event) == LIST_VOTE_COUNT) OnVoteCounts(event);
      break;
    case ET_ButtonChecked: {
      const int32_t row = RowOfButton(from);
      if (row >= 0) OnVoteClick(row, EventArgs::ButtonByUser(event), event);
      break;
    }
    case ET_Stopped: {
      const int32_t row = RowOfButton(from);
      if (row >= 0) OnButtonStopped(row);
      break;
    }
    case ET_CelCue: {
      const int16_t cel = EventArgs::CelIndex(event);
      // Accepts cues from the layer and those the panel posts to itself, for row cels only; the
      // mark cels start at 14 and must not drive the rows.
      if ((from == layer_ || from == this) && cel >= 0 && cel < kRows) OnRowCue(cel);
      break;
    }
    case ET_TimerExpired:
      if (from == step_) OnStep();
      break;
    case ET_SequenceStarted:
      if (from == clips_) OnSequenceStarted(EventArgs::IntArg(event));
      break;
    case ET_EffectStarted:
      OnEffectStarted();
      break;
    default:
      break;
  }
  return EventHandler::HandleEvent(event);
}
