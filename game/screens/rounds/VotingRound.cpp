/*
 * Runs a voting round as a chain of events between the panel, a countdown, voice clips and two
 * timers. Show opens the pictures, the panel cel's cue begins the rows, and the panel's ET_Started
 * together with the answer list starts the countdown, which opens voting. The scores or the end of
 * the time close it. ET_Stop then starts the panel's transfer, and the pictures or the timers lead
 * to Leave. shown_ lasts until Hide and active_ until Leave, so active_ without shown_ means the
 * screen is on its way out. Clicked and typed votes meet in CastVote.
 */
#include "game/screens/rounds/VotingRound.h"

#include <cstring>
#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xClock.h"
#include "duvo/core/xTimerService.h"
#include "duvo/gfx/AnimationList.h"
#include "duvo/gfx/StyledTextFields.h"
#include "duvo/media/SharedConstants.h"
#include "game/net/GameProtocol.h"
#include "game/screens/presentation/Backdrop.h"
#include "game/screens/presentation/ClipSequencer.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/rounds/RoundScreenHelpers.h"
#include "game/screens/rounds/TypedChoice.h"
#include "game/screens/rounds/VotingUI.h"
#include "game/screens/sound/SoundEffectSet.h"
#include "game/screens/sound/SoundPlayer.h"
#include "game/screens/widgets/ButtonControl.h"
#include "game/screens/widgets/CountdownTimer.h"

namespace {
constexpr int16_t kPanelCel = 0, kMessageCel = 1, kCategoryCel = 2;
constexpr int16_t kMessageField = 119;
constexpr int16_t kTitleFields[] = {120, 121, 122, 123};
constexpr int16_t kCategoryFields[] = {25, 26, 27};
constexpr int32_t kVoteNow = 1204, kVotesAreIn = 1205;
constexpr int32_t kOpenEffect = 9, kRowEffect = 3, kWarningEffect = 12, kVoteEffect = 19, kRefusedEffect = 17;
constexpr int32_t kVotingMusic = 7;
constexpr uint32_t kEndAfterGraceMs = 3000, kEndAfterPanelMs = 1500;
constexpr uint16_t kOnce = 1;
const xPoint kNorthWestMargin(32760, 32760);

// Keeps the count for the row effect within 1 to kRows; with no answers it is still 1.
int32_t Bounded(int32_t n) { return n < 1 ? 1 : (n > VotingUI::kRows ? VotingUI::kRows : n); }
}  // namespace

VotingRound::~VotingRound() {
  delete end_;
  delete grace_;
  // The panel was given effects_ in Build, so it is deleted before them.
  delete panel_;
  delete clips_;
  delete effects_;
  delete backdrop_;
  delete protocol_;
  delete countdown_;
  delete layer_;
}

void VotingRound::Build() {
  layer_ = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 0));
  layer_->Load(kPicture, crectDefaultBounds, 0, nullptr);
  countdown_ = xMadeOrRaise(new (std::nothrow) CountdownTimer(this));
  countdown_->Create(10, 1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  protocol_ = xMadeOrRaise(new (std::nothrow) GameProtocol(this, false));
  backdrop_ = xMadeOrRaise(new (std::nothrow) Backdrop(this, 0));
  effects_ = xMadeOrRaise(new (std::nothrow) SoundEffectSet(this, 0));
  effects_->Attach();
  clips_ = xMadeOrRaise(new (std::nothrow) ClipSequencer(this));
  clips_->Init();
  clips_->AddClip(static_cast<int16_t>(kVoteNow));
  clips_->AddClip(static_cast<int16_t>(kVotesAreIn));
  panel_ = xMadeOrRaise(new (std::nothrow) VotingUI(this));
  panel_->Build(effects_);
  grace_ = xMadeOrRaise(new (std::nothrow) xTimerService(this));
  end_ = xMadeOrRaise(new (std::nothrow) xTimerService(this));
}

void VotingRound::ShowMessage(const char* text) {
  layer_->SetText(kMessageField, text);
  layer_->RedrawCel(kMessageCel);
}

const char* VotingRound::GetMessage() const { return FieldText(kMessageField); }

void VotingRound::Notice(const char* text) { PostChatNotice(this, GetParent(), *protocol_, text); }

uint32_t VotingRound::GraceDelay(int64_t sinceScores, uint32_t roundLeftAtScores) {
  // With 5000 ms left at the scores, 4000 ms since then gives the full 3000; 6000 is 1000 late and
  // gives 2000; 9000 gives 1, so the timer is never set to 0.
  if (sinceScores <= roundLeftAtScores) return kGraceMs;
  const int64_t late = sinceScores - roundLeftAtScores;
  return late < kGraceMs ? static_cast<uint32_t>(kGraceMs - late) : 1;
}

void VotingRound::Show() {
  SendEventCode(panel_, ET_Start);
  // The time left and the tick are read together as a pair; OnScores works out lateness_ from
  // them.
  roundLeftAtShow_ = protocol_->GetRoundTimeLeft(false);
  tickAtShow_ = xGetMilliseconds();
  SetActive(1);
  active_ = shown_ = 1;
  leaving_ = 0;
  scoresKnown_ = 0;
  votingOpen_ = 0;
  answerListStarted_ = 0;
  panelStartPending_ = 0;
  answerCount_ = 0;
  winnerNick_.clear();
  roundLeftAtScores_ = tickAtScores_ = 0;
  lateness_ = 0;
  mute_.Forget();
  layer_->HideCel(-1);
  ShowMessage("");
  const xPoint west = GetMarginOffset(6);
  layer_->ShowCel(kMessageCel, 646, kEntryHoldAtEnd, 1, kCelRate,
                  xPoint(static_cast<int16_t>(west.x * 2 / 3), west.y));
  for (int16_t field : kTitleFields) layer_->SetText(field, "Voting Round");
  // A player who arrives late sees the panels without their opening.
  const bool late = protocol_->GetRoundElapsed() > kLateMs;
  const int16_t panelRun = layer_->GetFrameRunLength(1);
  // A late player gets the last five frames: a run of 30 starts at frame 26. A run of five or
  // fewer starts at frame 1.
  const int16_t panelFrame = late && panelRun > 5 ? static_cast<int16_t>(1 + panelRun - 5) : 1;
  layer_->ShowCel(kPanelCel, panelFrame, kEntryHoldAtEnd, 0, kCelRate, kNorthWestMargin);
  for (int16_t field : kCategoryFields) layer_->SetText(field, protocol_->GetCategory());
  const xPoint ne = GetMarginOffset(1);
  const int16_t cornerRun = layer_->GetFrameRunLength(28);
  // Here a late player gets the last frame alone: a run of 9 from frame 28 is entered at 36.
  const int16_t cornerFrame = late && cornerRun > 0 ? static_cast<int16_t>(28 + cornerRun - 1) : 28;
  layer_->ShowCel(kCategoryCel, cornerFrame, kEntryHoldAtEnd, 2, kCelRate,
                  xPoint(ne.x, static_cast<int16_t>(ne.y * 2 / 3)));
  panel_->ClearResultsBegun();
  SendEventCode(effects_, ET_Start);
  effects_->Play(kOpenEffect, 1, kEffectsChannel);
  backdrop_->LoadElement(kVotingMusic);
  ApplyResourceReplacements();
}

void VotingRound::OnPanelStarted() {
  // The panel's rows are up when its answer list has ended; the countdown
  // needs the list's count.
  if (!answerListStarted_) {
    // The panel was ready before the answer list came; ET_StartList calls this method again when
    // it does.
    panelStartPending_ = 1;
    return;
  }
  panelStartPending_ = 0;
  // Answers beyond the announced count took rows of their own: they are
  // voted on like the rest.
  if (panel_->GetRowsInUse() > answerCount_) answerCount_ = panel_->GetRowsInUse();
  // Without answers the countdown isn't started, and as voting opens only on ET_CountdownStarted,
  // it stays closed.
  if (answerCount_ < 1) {
    ShowMessage("No answers to vote!");
    return;
  }
  SendEventCode(countdown_, ET_Start);
  const uint32_t t = protocol_->GetPhaseTimeLeft(true);
  countdown_->Start(t);
  // Alarms are given in elapsed time, not time left: with t at 30000 they fall at 20000, 25000 and
  // 29000. OnAlarm tells them apart by these exact values, which is why they are kept.
  alarm10_ = t - 10000;
  alarm5_ = t - 5000;
  alarm1_ = t - 1000;
  countdown_->AddAlarms(alarm10_, 0);
  countdown_->AddAlarms(alarm5_, 0);
  countdown_->AddAlarms(alarm1_, 0);
}

int32_t VotingRound::CastVote(int32_t n) {
  if (!votingOpen_) {
    ShowMessage("You can't enter a vote now.");
    return kNotOpen;
  }
  // The range is tested before the panel is asked. Votes count from 1 and rows from 0, so vote 3
  // is row 2.
  if (n < 1 || n > VotingUI::kRows || !panel_->IsRowUsed(n - 1)) return kInvalidRow;
  if (panel_->IsOwnRow(n - 1)) {
    ShowMessage("Can't vote for yourself");
    return kOwnAnswer;
  }
  // The vote names the answer by its player's nick, not by its row, and carries the round number.
  // It is only posted: kVoteSent and the message below don't wait for a reply from the bot.
  Msg vote(ET_Response);
  vote.SetParamLong(0, 2);
  vote.SetParamString(1, panel_->RowNick(n - 1));
  vote.SetParamUShort(2, protocol_->GetRoundNumber());
  PostEvent(protocol_, vote);
  ShowMessage("Vote Accepted");
  return kVoteSent;
}

void VotingRound::OnVote(Msg& event) {
  const int32_t n = EventArgs::ButtonId(event) + 1;
  // A check that the user didn't make by hand comes from OnTypedVote, so its result is told in the
  // chat as well as on the screen.
  const bool typed = EventArgs::ButtonByUser(event) == 0;
  const int32_t result = CastVote(n);
  if (result == kVoteSent) effects_->Play(kVoteEffect, 1, kEffectsChannel);
  if (result == kOwnAnswer) effects_->Play(kRefusedEffect, 1, kEffectsChannel);
  if (result == kInvalidRow) ShowMessage("Sorry, this is an invalid selection.");
  // A refused vote takes its check back, so the row doesn't look voted for. An invalid row may
  // have no button.
  if (result != kVoteSent)
    if (ButtonControl* button = panel_->RowButton(n - 1)) button->SetChecked(0);
  if (typed && result == kVoteSent) Notice("Vote Accepted");
  if (typed && result == kOwnAnswer) Notice("Can't vote for yourself");
}

void VotingRound::OnTypedVote(const char* text) {
  int32_t n = 0;
  if (!ReadTypedNumber(text, &n)) {
    const xString invalid = InvalidChoiceText(text);
    ShowMessage(invalid.c_str());
    Notice(invalid.c_str());
    return;
  }
  if (votingOpen_ && n >= 1 && n <= VotingUI::kRows && panel_->IsRowUsed(n - 1)) {
    ButtonControl* button = panel_->RowButton(n - 1);
    if (button->IsChecked()) {
      // Checked already, the button tells nothing: the vote is cast again
      // as a typed one all the same.
      Msg again = EventArgs::MakeButtonCheck(ET_ButtonChecked, n - 1, 0, 0);
      // The event holds the row counted from 0, and OnVote adds the 1 again.
      OnVote(again);
    } else {
      // The vote isn't cast here: the check comes back through the panel as ET_ButtonChecked, and
      // OnVote casts it. Calling CastVote as well would send it twice.
      button->SetChecked(1);
    }
  } else if (votingOpen_) {
    const xString invalid = InvalidChoiceText(n);
    ShowMessage(invalid.c_str());
    Notice(invalid.c_str());
  } else if (!scoresKnown_) {
    // Once the scores are known, a typed number is dropped without a message.
    ShowMessage("You can't enter a vote now.");
  }
}

void VotingRound::OnAlarm(uint32_t elapsed) {
  if (elapsed == alarm10_) {
    countdown_->SetTickSound(1);
    countdown_->SelectDigitColor(1);
  } else if (elapsed == alarm5_) {
    // The mute setting is saved before the warning plays. OnTimeUp and Hide both restore it, as
    // the round may be stopped before the time is up.
    mute_.Save(GetEffectsMuted());
    effects_->Play(kWarningEffect, 1, kHostVoiceChannel);
  } else if (elapsed == alarm1_) {
    backdrop_->StopElement(1);
    backdrop_->UnloadElement(kVotingMusic);
  }
}

void VotingRound::OnTimeUp() {
  votingOpen_ = 0;
  panel_->SetVotingAllowed(0);
  mute_.Restore();
  // The scores can come before the countdown ends; the message is then left as they set it.
  if (!scoresKnown_) ShowMessage("Time is up!");
}

void VotingRound::OnScores(Msg& event) {
  roundLeftAtScores_ = protocol_->GetRoundTimeLeft(false);
  tickAtScores_ = xGetMilliseconds();
  // How far the scores came from the expected end of the round. Shown at tick 1000 with 20000 ms
  // left and scored at 21500, the round is 500 late; scored at 20800 it gives -200, as the cast
  // turns the wrapped unsigned difference negative.
  lateness_ = static_cast<int32_t>(tickAtScores_ - tickAtShow_ - roundLeftAtShow_);
  panel_->SetVotingAllowed(0);
  // The results are on their way: a vote now would only be refused.
  votingOpen_ = 0;
  if (panel_->GetResultsBegun()) {
    Msg changes(ET_ShowScoreChanges);
    changes.SetParamLong(0, 1);
    PostEvent(GetParent(), changes);
    ShowMessage("");
    if (answerCount_ > 0) {
      SendEventCode(countdown_, ET_Stop);
      clips_->Play(kVotesAreIn);
    }
  }
  // Kept for Hide, which hands it to the panel's transfer.
  winnerNick_ = EventArgs::TextArg(event, 1);
  panel_->SetResults(EventArgs::TextArg(event, 1), EventArgs::UShortArg(event, 2), EventArgs::TextArg(event, 3),
                     EventArgs::UShortArg(event, 4));
  scoresKnown_ = 1;
}

void VotingRound::Hide() {
  // A screen that isn't up has nothing to close, so the parent is answered at once.
  if (!active_) {
    PostEventCode(GetParent(), ET_Stopped);
    return;
  }
  // A second ET_Stop during the way out must not set the grace again or restart the transfer.
  if (!shown_) return;
  shown_ = 0;
  panel_->ClearFinished();
  // Time since the scores, moved by the lateness. With scores at tick 21500, 500 late and 5000 ms
  // left, a hide at 27000 gives 6000 and so a grace of 2000. Without scores the tick and the time
  // left are both 0, so c is the present tick and the grace is 1 ms once that tick has reached
  // 3000.
  const int64_t c = static_cast<int64_t>(xGetMilliseconds()) + lateness_ - tickAtScores_;
  grace_->Set(0, GraceDelay(c, roundLeftAtScores_), 0);
  panel_->StartTransfer(winnerNick_.c_str());
  ShowMessage("");
  mute_.Restore();
}

void VotingRound::OnArtHidden() {
  // Leave may hide the art itself with leaving_ already set; an event that follows from it ends
  // here.
  if (!active_ || shown_ || leaving_) return;
  layer_->ReleaseCel(kCategoryCel);
  layer_->ReleaseCel(kPanelCel);
  // A finished panel skips the closing pictures. Otherwise they play, and the ET_CelDone of the
  // panel cel posts the same ET_Stopped.
  if (panel_->GetFinished()) {
    PostEventCode(this, ET_Stopped);
    return;
  }
  layer_->ShowCel(kCategoryCel, 37, kOnce, 2, kCelRate, xPoint());
  layer_->ShowCel(kPanelCel, 21, kOnce, 0, kCelRate, xPoint());
}

void VotingRound::Leave(bool fromEndTimer) {
  // The end timer and a posted ET_Stopped can both arrive; the first one wins. leaving_ stays set
  // until the next Show, so a late one does nothing.
  if (leaving_) return;
  leaving_ = 1;
  // Both timers are cleared so that neither fires into a screen that has gone.
  end_->Clear(0);
  grace_->Clear(0);
  layer_->HideCel(-1);
  if (fromEndTimer) {
    backdrop_->HideCategoryArt();
  } else {
    SendEventCode(panel_, ET_Stop);
  }
  PostEventCode(GetParent(), ET_Stopped);
  if (!fromEndTimer) {
    Msg changes(ET_ShowScoreChanges);
    changes.SetParamLong(0, 0);
    // Sent, not posted, so the parent handles it before the ET_Stopped queued above.
    SendEvent(GetParent(), changes);
    ApplyResourceReplacements();
  }
  active_ = 0;
  SetActive(0);
}

int VotingRound::HandleEvent(Msg& event) {
  EventHandler* from = event.GetSender();
  const int32_t code = event.GetCode();
  switch (code) {
    case ET_Start:
      if (from == panel_ || from == countdown_) break;
      Show();
      break;
    case ET_Stop:
      Hide();
      break;
    case ET_StartList:
      // The panel's own list events must not be posted back to it.
      if (from == panel_) break;
      if (EventArgs::IntArg(event) == LIST_ANSWER) {
        answerListStarted_ = 1;
        answerCount_ = EventArgs::UShortArg(event, 1);
        if (answerCount_ > 0) clips_->Play(kVoteNow);
      }
      PostEvent(panel_, event);
      if (panelStartPending_ && answerListStarted_) OnPanelStarted();
      break;
    case ET_ListItem:
    case ET_EndList:
      if (from != panel_) PostEvent(panel_, event);
      break;
    case ET_SequenceFinished:
      if (from != clips_) break;
      // The music begins only after the spoken call to vote has ended.
      if (EventArgs::IntArg(event) == kVoteNow) backdrop_->PlayElement(kVotingMusic);
      // OnScores has already given the panel the real results; this call carries none and comes
      // once the clip has been heard.
      if (EventArgs::IntArg(event) == kVotesAreIn && panel_->GetResultsBegun())
        panel_->SetResults(VotingUI::kDisplay, -1, VotingUI::kDisplay, -1);
      break;
    case ET_CelCue:
      // The opening and the closing both run on this cel. With shown_ set it is the opening, which
      // begins the rows and tells the parent; the closing is picked up at ET_CelDone.
      if (from == layer_ && EventArgs::CelIndex(event) == kPanelCel && shown_) {
        effects_->Play(kRowEffect, Bounded(answerCount_), kEffectsChannel);
        panel_->ClearResultsBegun();
        panel_->BeginRows();
        PostEventCode(GetParent(), ET_Started);
      }
      break;
    case ET_CelDone:
      if (from == layer_ && EventArgs::CelIndex(event) == kPanelCel && active_ && !shown_)
        PostEventCode(this, ET_Stopped);
      break;
    case ET_Started:
      if (from == panel_ && shown_) OnPanelStarted();
      break;
    case ET_CountdownStarted:
      // If the scores came before the countdown began, voting must not open any more.
      if (from == countdown_ && shown_ && !scoresKnown_) {
        ShowMessage("Choose your favorite");
        votingOpen_ = 1;
      }
      break;
    case ET_CountdownAlarm:
      if (from == countdown_) OnAlarm(EventArgs::AlarmTime(event));
      break;
    case ET_TimerExpired:
      if (from == countdown_) {
        OnTimeUp();
      } else if (from == grace_) {
        // The panel's transfer has outlasted the grace: it is told to finish, and end_ makes the
        // screen leave after 3000 ms if nothing else does first.
        grace_->Clear(0);
        end_->Clear(0);
        end_->Set(0, kEndAfterGraceMs, 0);
        panel_->Finish();
      } else if (from == end_) {
        Leave(true);
      }
      break;
    case ET_ButtonChecked:
      if (from == panel_) OnVote(event);
      break;
    case ET_ChatCommand:
      if (shown_ && EventArgs::IntArg(event) == 1) OnTypedVote(EventArgs::TextArg(event, 1));
      break;
    case ET_StartScores:
      if (active_) OnScores(event);
      break;
    case ET_Stopped:
      if (from == panel_) {
        // Leave(false) sends the panel ET_Stop with leaving_ set, so an ET_Stopped in answer to it
        // is dropped here.
        if (!active_ || shown_ || leaving_) break;
        backdrop_->HideCategoryArt();
        grace_->Clear(0);
        end_->Clear(0);
        // The panel ended by itself, so this shorter wait replaces the one set by the grace.
        end_->Set(0, kEndAfterPanelMs, 0);
      } else if (from == this) {
        Leave(false);
      }
      break;
    case ET_CategoryArtHidden:
      OnArtHidden();
      break;
    case ET_ShowScoreChanges:
    case ET_ScoreGain:
      if (from == panel_) SendEvent(GetParent(), event);
      break;
    case ET_EffectStarted:
    case ET_EffectFinished:
      // The effects report to this screen, which made them, but the panel uses them too and needs
      // to hear of their start and end.
      if (from == effects_) SendEvent(panel_, event);
      break;
    default:
      break;
  }
  return GameScreen::HandleEvent(event);
}
