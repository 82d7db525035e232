/*
 * Plays the face-off results as a chain of animation steps and takes them away with a second
 * chain. Before the first step Fill sets the texts, round wins and winner that the later steps
 * work from. While the screen is up, each cel's cue goes through HandleEvent to ShowStep, which
 * brings on the next cel; once Hide has set leaving_, each cel's end goes to HideStep instead,
 * until Gone reports the stop. Build has to come before the first start, since Show uses its
 * pieces without checking them.
 */
#include "game/screens/faceoff/FaceOffSummaryScreen.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xText.h"
#include "duvo/gfx/AnimationList.h"
#include "duvo/media/SharedConstants.h"
#include "game/net/GameProtocol.h"
#include "game/net/GameStatistics.h"
#include "game/net/PlayerDBService.h"
#include "game/screens/presentation/Backdrop.h"
#include "game/screens/presentation/ClipSequencer.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/rounds/RoundScreenHelpers.h"
#include "game/screens/widgets/CountdownTimer.h"

namespace {
// Marks and their exit runs are numbered in parallel: mark 11 + k leaves as cel 19 + k, so mark 13
// leaves as cel 21.
constexpr int16_t kTitleCel = 0, kFirstPlayerCel = 1, kSecondPlayerCel = 2, kLastRowCel = 10;
constexpr int16_t kFirstMarkCel = 11, kLastMarkCel = 16, kFrameCel = 17, kFrameLeavingCel = 18;
constexpr int16_t kFirstMarkExitCel = 19, kLastMarkExitCel = 24, kLastExitCel = 29;
// Named steps of the chains: the first step of each.
constexpr int16_t kBeginStep = 30;
constexpr int16_t kTitleFields[] = {241, 242, 243};
constexpr int16_t kTotalField = 244, kNameField = 246, kAcronymField = 248, kVotesField = 251, kAnswerField = 257,
                  kRoundNameField = 263;
// The frame each cel of the show chain starts from, cels 0 to 10.
constexpr int16_t kRowFrames[] = {1, 12, 17, 22, 25, 28, 30, 32, 34, 36, 38};
constexpr int16_t kFrameFrame = 88, kFrameDepth = 5, kFrameLeavingFrame = 106;
constexpr int16_t kMarkFrames[] = {40, 48, 56, 64, 72, 80};
constexpr int16_t kMarkExitFrames[] = {124, 133, 142, 151, 160, 169};
constexpr int16_t kFirstWinnerFrame = 201, kSecondWinnerFrame = 212;
constexpr uint16_t kOnce = 1, kLoop = 2047;
constexpr int32_t kWinnerClip = 1210, kTieClip = 1211;

// The last steps of the hide chain: the cel that has ended, and the one it
// hides and the exit cel (with its frame) that follows.
struct ExitStep {
  int16_t after, hide, exit, frame;
};
// Each entry's exit cel triggers the next entry, so the end of cel 10 starts a run through 25, 26,
// 27 and 28 to 29, whose end closes the screen.
constexpr ExitStep kExitSteps[] = {
    {10, 3, 25, 178}, {25, 1, 26, 182}, {26, 4, 27, 186}, {27, 2, 28, 190}, {28, 0, 29, 194}};

bool IsNoWinner(const char* winner) {
  return !winner[0] || std::strcmp(winner, PlayerDBService::kNoPlayerName) == 0 ||
         std::strcmp(winner, PlayerDBService::kNotFoundName) == 0;
}
}  // namespace

FaceOffSummaryScreen::~FaceOffSummaryScreen() {
  delete backdrop_;
  delete countdown_;
  delete statistics_;
  delete clips_;
  delete layer_;
  delete protocol_;
}

void FaceOffSummaryScreen::Build() {
  protocol_ = xMadeOrRaise(new (std::nothrow) GameProtocol(this, false));
  layer_ = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 0));
  layer_->Load(kPicture, crectDefaultBounds, 0, nullptr);
  clips_ = xMadeOrRaise(new (std::nothrow) ClipSequencer(this));
  clips_->Init();
  clips_->AddClip(static_cast<int16_t>(kWinnerClip));
  clips_->AddClip(static_cast<int16_t>(kTieClip));
  statistics_ = xMadeOrRaise(new (std::nothrow) GameStatistics(this, false));
  countdown_ = xMadeOrRaise(new (std::nothrow) CountdownTimer(this));
  countdown_->Create(10, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  backdrop_ = xMadeOrRaise(new (std::nothrow) Backdrop(this, 0));
}

// The comparison is exact and uses the stored names, before Fill unescapes quotes for display. The
// no-winner texts are ruled out first, so a player slot holding one of them cannot win.
int32_t FaceOffSummaryScreen::WinnerSide(const FaceOffResults& results) {
  const char* winner = results.GetWinner();
  if (IsNoWinner(winner)) return kNoWinner;
  if (std::strcmp(winner, results.GetPlayerName(0)) == 0) return kFirstPlayer;
  if (std::strcmp(winner, results.GetPlayerName(1)) == 0) return kSecondPlayer;
  return kNoWinner;
}

// A tied round counts for both: 3 to 3 marks both players, 0 to 0 neither. The other player is 1 -
// i, so i must be 0 or 1.
bool FaceOffSummaryScreen::TookRound(const FaceOffResults& results, int i, int round) {
  const int32_t own = results.GetVotes(i, round), other = results.GetVotes(1 - i, round);
  return own > 0 && own >= other;
}

int16_t FaceOffSummaryScreen::GetRoundWin(int i, int round) const {
  return FaceOffResults::validPlayer(i) && FaceOffResults::validRound(round) ? roundWins_[2 * (round - 1) + i] : 0;
}

void FaceOffSummaryScreen::Fill() {
  const FaceOffResults* kept = GameStatistics::GetFaceOffResults();
  results_ = kept ? *kept : FaceOffResults();
  char text[kMaxNameLength + 1];
  for (int round = 1; round <= FaceOffResults::kRounds; ++round)
    layer_->SetText(static_cast<int16_t>(kAcronymField + round - 1), results_.GetRoundAcronym(round));
  for (int i = 0; i < FaceOffResults::kPlayers; ++i) {
    char name[kMaxNameLength + 1];
    xUnescapeQuotes(results_.GetPlayerName(i), name, sizeof name);
    layer_->SetText(static_cast<int16_t>(kNameField + i), name);
    std::snprintf(text, sizeof text, "%d", results_.GetTotal(i));
    layer_->SetText(static_cast<int16_t>(kTotalField + i), text);
    for (int round = 1; round <= FaceOffResults::kRounds; ++round) {
      // Round 3 of player 0 gives 4: votes field 255, answer field 261, and roundWins_[4], which
      // ShowMark ties to cel 15.
      const auto offset = static_cast<int16_t>(2 * (round - 1) + i);
      std::snprintf(text, sizeof text, "%d", results_.GetVotes(i, round));
      layer_->SetText(static_cast<int16_t>(kVotesField + offset), text);
      layer_->SetText(static_cast<int16_t>(kAnswerField + offset), results_.GetAnswer(i, round));
      layer_->SetText(static_cast<int16_t>(kRoundNameField + offset), name);
      roundWins_[offset] = TookRound(results_, i, round) ? 1 : 0;
    }
  }
  winner_ = WinnerSide(results_);
}

void FaceOffSummaryScreen::Show() {
  SetActive(1);
  shown_ = 1;
  leaving_ = 0;
  // Release reads these bits to tell rows that are fully in from rows still coming, so none may
  // survive from an earlier showing.
  cued_ = 0;
  Fill();
  SendEventCode(countdown_, ET_Start);
  ShowStep(kBeginStep);
  if (protocol_->IsFaceoffPlayer()) {
    backdrop_->LoadElement(kSummaryMusic);
    backdrop_->PlayElement(kSummaryMusic);
  }
  ApplyResourceReplacements();
}

// One step of the show chain: the cel whose cue has arrived brings on the next.
void FaceOffSummaryScreen::ShowStep(int16_t step) {
  // 30 lies above the last cel number, 29, so no cel of these chains can be taken for the start.
  if (step == kBeginStep) {
    for (int16_t field : kTitleFields) layer_->SetText(field, "Face-Off Results");
    layer_->ShowCel(kTitleCel, kRowFrames[0], kEntryHoldAtEnd, 0, kCelRate, xPoint());
  } else if (step >= kTitleCel && step < kLastRowCel) {
    const auto next = static_cast<int16_t>(step + 1);
    layer_->ShowCel(next, kRowFrames[next], kEntryHoldAtEnd, 0, kCelRate, xPoint());
  } else if (step == kLastRowCel) {
    layer_->ShowCel(kFrameCel, kFrameFrame, kEntryHoldAtEnd, kFrameDepth, kCelRate, xPoint());
  } else if (step == kFrameCel) {
    layer_->RedrawCel(kFrameCel);
    ShowMark(kFirstMarkCel);
  } else if (step >= kFirstMarkCel && step <= kLastMarkCel) {
    ShowMark(static_cast<int16_t>(step + 1));
  }
}

// The round-win marks from `mark` on, each only when its round was taken.
void FaceOffSummaryScreen::ShowMark(int16_t mark) {
  for (; mark <= kLastMarkCel; ++mark) {
    const int k = mark - kFirstMarkCel;
    // The mark of a round not taken is not shown and sends no cue, so waiting for it would stall
    // the chain. With only entries 1 and 4 set, cel 12 comes on from frame 48, its cue brings cel
    // 15 from frame 72, and that cue leads to ShowWinner.
    if (!roundWins_[k]) continue;
    layer_->ShowCel(mark, kMarkFrames[k], kEntryHoldAtEnd, 0, kCelRate, xPoint());
    return;
  }
  ShowWinner();
}

void FaceOffSummaryScreen::ShowWinner() {
  // Each test rules out only the other player's win, so with kNoWinner both cels are lit. They are
  // already up from the entry chain and now loop from their winner frames.
  if (winner_ != kSecondPlayer) layer_->ShowCel(kFirstPlayerCel, kFirstWinnerFrame, kLoop, 0, kCelRate, xPoint());
  if (winner_ != kFirstPlayer) layer_->ShowCel(kSecondPlayerCel, kSecondWinnerFrame, kLoop, 0, kCelRate, xPoint());
  countdown_->Start(protocol_->GetRoundTimeLeft(true));
  clips_->Play(winner_ == kNoWinner ? kTieClip : kWinnerClip);
  PostEventCode(GetParent(), ET_Started);
}

void FaceOffSummaryScreen::Hide() {
  // A stop with nothing on screen is still answered, so a parent waiting for ET_Stopped gets it.
  if (!shown_) {
    PostEventCode(GetParent(), ET_Stopped);
    return;
  }
  if (leaving_) return;
  // Set before the first step, because HandleEvent passes cel ends to HideStep only while it is
  // set.
  leaving_ = 1;
  PostEventCode(countdown_, ET_Stop);
  HideStep(kBeginStep);
  // If the summary music is current, it gives way to element 0 before its sounds are unloaded.
  backdrop_->StopElement(1);
  backdrop_->UnloadElement(kSummaryMusic);
}

// One step of the hide chain: the cel whose end has arrived takes the next away.
void FaceOffSummaryScreen::HideStep(int16_t step) {
  if (step == kBeginStep) {
    layer_->HideCel(kFrameCel);
    layer_->ShowCel(kFrameLeavingCel, kFrameLeavingFrame, kOnce, 0, kCelRate, xPoint());
  } else if (step == kFrameLeavingCel) {
    LeaveMark(kFirstMarkCel);
  } else if (step >= kFirstMarkExitCel && step < kLastMarkExitCel) {
    LeaveMark(static_cast<int16_t>(step - kFirstMarkExitCel + kFirstMarkCel + 1));
  } else if (step == kLastMarkExitCel) {
    Release(5);
  } else if (step >= 5 && step < kLastRowCel) {
    Release(static_cast<int16_t>(step + 1));
  } else if (step == kLastExitCel) {
    Gone();
  } else {
    // Ends that belong to no step, such as those of the hidden frame and marks, land here too and
    // match no entry.
    for (const ExitStep& s : kExitSteps) {
      if (s.after != step) continue;
      layer_->HideCel(s.hide);
      layer_->ShowCel(s.exit, s.frame, kOnce, 0, kCelRate, xPoint());
    }
  }
}

void FaceOffSummaryScreen::LeaveMark(int16_t mark) {
  for (; mark <= kLastMarkCel; ++mark) {
    const int k = mark - kFirstMarkCel;
    if (!roundWins_[k]) continue;
    layer_->HideCel(mark);
    layer_->ShowCel(static_cast<int16_t>(kFirstMarkExitCel + k), kMarkExitFrames[k], kOnce, 0, kCelRate, xPoint());
    return;
  }
  HideStep(kLastMarkExitCel);
}

// A row let go plays on to its end, which is the next step. A row still
// coming in (the results were stopped before it was up) would hold once in
// and never end, and a row not shown never ends at all: the first is taken
// down (its end follows), the second's step follows at once, so the chain
// always reaches its end.
void FaceOffSummaryScreen::Release(int16_t cel) {
  if (cued_ & (1u << cel)) {
    layer_->ReleaseCel(cel);
  } else if (layer_->IsCelShown(cel)) {
    layer_->HideCel(cel);
  } else {
    // When cel 7 is still coming in at its turn, 5 and 6 have been released, 7 is hidden, and
    // after its end 8, 9 and 10 pass through here within one call, down to the table entry that
    // plays cel 25.
    HideStep(cel);
  }
}

void FaceOffSummaryScreen::Gone() {
  layer_->HideCel(-1);
  // Cleared so that HandleEvent ignores ends still arriving from the cels just hidden and accepts
  // a new start.
  shown_ = 0;
  PostEventCode(GetParent(), ET_Stopped);
  SetActive(0);
}

int FaceOffSummaryScreen::HandleEvent(Msg& event) {
  EventHandler* from = event.GetSender();
  switch (event.GetCode()) {
    case ET_Start:
      if (from == countdown_ || from == protocol_ || from == statistics_ || shown_) break;
      Show();
      break;
    case ET_Stop:
      Hide();
      break;
    case ET_CelCue:
      // Once leaving, the results stop coming: the hide chain takes over.
      if (from != layer_ || !shown_) break;
      // Recorded even while leaving, because Release asks later whether a row got fully in. cued_
      // has 32 bits, hence the range check before the shift.
      if (EventArgs::CelIndex(event) >= 0 && EventArgs::CelIndex(event) < 32) cued_ |= 1u << EventArgs::CelIndex(event);
      if (!leaving_) ShowStep(EventArgs::CelIndex(event));
      break;
    case ET_CelDone:
      if (from == layer_ && shown_ && leaving_) HideStep(EventArgs::CelIndex(event));
      break;
    default:
      break;
  }
  return EventHandler::HandleEvent(event);
}
