/*
 * Runs the round as two chains of events, each step started by the notice that the one before is
 * done. Coming in, the order is opening voice, title, panel, category art, acronym, entry line,
 * countdown and message, after which the clock starts. Going out, it is message, count, acronym,
 * entry line, countdown, panel and title. hiding_ decides which chain a notice belongs to, so
 * entrance steps stop once a hide begins. A grace timer started by Hide sets timeUp_ when it runs
 * out, and the remaining steps then skip their exit animations.
 */
#include "game/screens/rounds/CompositionScreen.h"

#include <cstdio>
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
#include "game/screens/rounds/AcronymDisplay.h"
#include "game/screens/rounds/RoundScreenHelpers.h"
#include "game/screens/sound/SoundEffectSet.h"
#include "game/screens/sound/SoundPlayer.h"
#include "game/screens/widgets/CountdownTimer.h"
#include "game/screens/widgets/TextEntryField.h"

namespace {
// Cels of picture 24100.
constexpr int16_t kTitleCel = 0, kPanelCel = 1, kMessageCel = 2, kCountCel = 3, kPulseCel = 4;
constexpr int16_t kMessageField = 21, kCountLabelField = 22, kCountField = 23, kEntryField = 24;
// Category and title are each written to three fields with the same text, so the copies have to
// change together.
constexpr int16_t kCategoryFields[] = {25, 26, 27};
constexpr int16_t kLetterFields[] = {31, 32, 33};
constexpr int16_t kDepth = 1;
constexpr uint16_t kOnce = 1;
constexpr uint16_t kPulseLoop = 2047;
constexpr int32_t kOpening = 1201, kLetters = 1202, kGo = 1203;
constexpr int32_t kBadWordEffect = 5, kWarningEffect = 12, kAcceptedEffect = 16, kRefusedEffect = 17;
constexpr int32_t kCompositionMusic = 1, kLastFaceOffMusic = 5;
const xPoint kAcronymCentre(314, 136);

// What the hide chain has seen, so that a notice told twice (by the layer
// and by the screen itself) moves it on once.
enum HideBit : uint32_t {
  // The bits stand in the order the hide chain reaches them, and Hide clears them all for each new
  // run.
  kSeenMessageDone = 1u << 0,
  kSeenCountDone = 1u << 1,
  kSeenAcronymStopped = 1u << 2,
  kSeenEntryStopped = 1u << 3,
  kSeenCountdownStopped = 1u << 4,
  kSeenPanelDone = 1u << 5,
  kSeenTitleDone = 1u << 6,
};
}  // namespace

CompositionScreen::~CompositionScreen() {
  delete backdrop_;
  delete grace_;
  delete countdown_;
  delete entry_;
  delete clips_;
  delete effects_;
  delete protocol_;
  delete acronym_;
  delete layer_;
}

void CompositionScreen::Build() {
  layer_ = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 0));
  layer_->Load(kPicture, crectDefaultBounds, 0, nullptr);
  const xPoint north = GetMarginOffset(0);
  acronym_ = xMadeOrRaise(new (std::nothrow) AcronymDisplay(this));
  // The tiles move by a third of the north margin, in whole pixels: a margin of y = -30 puts the
  // centre at 136 - 10 = 126.
  acronym_->Create(xPoint(static_cast<int16_t>(kAcronymCentre.x + north.x / 3),
                          static_cast<int16_t>(kAcronymCentre.y + north.y / 3)));
  protocol_ = xMadeOrRaise(new (std::nothrow) GameProtocol(this, false));
  effects_ = xMadeOrRaise(new (std::nothrow) SoundEffectSet(this, 0));
  effects_->Attach();
  clips_ = xMadeOrRaise(new (std::nothrow) ClipSequencer(this));
  clips_->Init();
  for (int32_t clip : {kOpening, kLetters, kGo}) clips_->AddClip(static_cast<int16_t>(clip));
  entry_ = xMadeOrRaise(new (std::nothrow) TextEntryField(this));
  entry_->Create(kEntryField, kPicture, 51, 62, 75, kMaxAnswer, 0, 1);
  countdown_ = xMadeOrRaise(new (std::nothrow) CountdownTimer(this));
  countdown_->Create(10, 1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  grace_ = xMadeOrRaise(new (std::nothrow) xTimerService(this));
  backdrop_ = xMadeOrRaise(new (std::nothrow) Backdrop(this, 0));
  // North-west, north-east (two thirds of its height), half the north, and
  // two thirds of the north for the count cels.
  const xPoint ne = GetMarginOffset(1);
  fly_[0] = GetMarginOffset(7);
  fly_[1] = xPoint(ne.x, static_cast<int16_t>(ne.y * 2 / 3));
  fly_[2] = xPoint(static_cast<int16_t>(north.x / 2), static_cast<int16_t>(north.y / 2));
  fly_[3] = fly_[4] = xPoint(static_cast<int16_t>(north.x * 2 / 3), static_cast<int16_t>(north.y * 2 / 3));
}

// `fly` is an index into fly_, filled by Build: 0 for the title, 1 the panel, 2 the message, 3 the
// count and 4 its pulse.
void CompositionScreen::ShowCelAt(int16_t cel, int16_t frame, uint16_t flags, int fly) {
  layer_->ShowCel(cel, frame, flags, kDepth, kCelRate, fly_[fly]);
}

void CompositionScreen::ShowMessage(const char* text, int colour) {
  layer_->SetText(kMessageField, text);
  // The colour is selected before the redraw, so the new text is drawn in it.
  if (StyledTextFields* fields = GetStyledTextFields()) fields->SelectTextColor(kMessageField, colour);
  layer_->RedrawCel(kMessageCel);
}

const char* CompositionScreen::GetMessage() const { return FieldText(kMessageField); }

// With 60000 ms left at the show, a hide after 61500 ms is 1500 late and gets 500; one after 63000
// gets 1. Comparing before subtracting keeps the unsigned difference from wrapping, and the result
// is never 0.
uint32_t CompositionScreen::GraceDelay(uint32_t sinceShow, uint32_t roundLeftAtShow) {
  if (sinceShow <= roundLeftAtShow) return kGraceMs;
  const uint32_t late = sinceShow - roundLeftAtShow;
  return late < kGraceMs ? kGraceMs - late : 1;
}

void CompositionScreen::Show(int32_t mode) {
  // Any mode other than 1 counts as a normal round.
  mode_ = mode == kFaceOffRound ? kFaceOffRound : kNormalRound;
  SetActive(1);
  showing_ = 1;
  hiding_ = 0;
  firstCount_ = 1;
  mute_.Forget();
  timeUp_ = 0;
  pulses_ = 0;
  answers_ = 0;
  layer_->HideCel(-1);
  PostEventCode(protocol_, ET_Start);
  // Time left and clock reading are taken together; Hide needs the pair to work out how far past
  // the deadline it is.
  roundLeftAtShow_ = protocol_->GetRoundTimeLeft(false);
  tickAtShow_ = xGetMilliseconds();
  ApplyResourceReplacements();
  // In a normal round the title waits for the opening voice to start (OnSequenceStarted); a
  // face-off has no such voice, so the screen posts the step to itself.
  if (mode_ == kNormalRound) {
    clips_->Play(kOpening);
  } else {
    PostEventCode(this, ET_CompShowTitle);
  }
}

void CompositionScreen::ShowTitle() {
  const char* category = protocol_->GetCategory();
  for (int16_t field : kCategoryFields) layer_->SetText(field, category);
  char title[48];
  const int letters = static_cast<int>(std::strlen(protocol_->GetAcronym()));
  if (mode_ == kNormalRound) {
    std::snprintf(title, sizeof title, "%d Letter Round", letters);
    // Loaded here but played only when the go clip starts, in OnSequenceStarted.
    backdrop_->LoadElement(kCompositionMusic);
  } else {
    std::snprintf(title, sizeof title, "%d Letter Face-off", letters);
  }
  for (int16_t field : kLetterFields) layer_->SetText(field, title);
  ShowCelAt(kTitleCel, 10, kEntryHoldAtEnd, 0);
}

void CompositionScreen::OnCue(int16_t cel) {
  switch (cel) {
    case kTitleCel:
      if (!hiding_) ShowCelAt(kPanelCel, 1, kEntryHoldAtEnd, 1);
      break;
    case kPanelCel:
      if (hiding_) break;
      // Later face-off rounds show no art, so the screen posts the notice itself; without it the
      // acronym would never be brought in.
      if (mode_ == kFaceOffRound && protocol_->GetRoundNumber() != 1) {
        PostEventCode(this, ET_CategoryArtShown);
      } else {
        backdrop_->ShowCategoryArt(CategoryIndex(protocol_->GetCategory()));
      }
      break;
    case kMessageCel:
      // Sent to the screen itself, not the parent: OnStarted answers it by starting the clock.
      if (!hiding_) PostEventCode(this, ET_Started);
      break;
    case kCountCel:
      // pulses_ is the number of count changes still to play. Each cue settles one and releases
      // the cel again only if more wait: with two pending, the first cue leaves 1 and releases,
      // the second leaves 0 and doesn't.
      if (pulses_ > 0) {
        --pulses_;
        if (pulses_ > 0) layer_->ReleaseCel(kCountCel);
      }
      break;
    default:
      break;
  }
}

void CompositionScreen::OnArtShown() {
  if (hiding_) return;
  acronym_->SetAcronym(protocol_->GetAcronym());
  // A face-off brings the tiles in directly; a normal round waits until the letters clip has
  // finished, which HandleEvent watches for.
  if (mode_ == kFaceOffRound) {
    SendEventCode(acronym_, ET_Start);
  } else {
    clips_->Play(kLetters);
  }
}

// Alarms are given as time elapsed, not time left: with 60000 ms to go they fall at 50000, 55000
// and 59000. The three values are kept because OnAlarm recognises an alarm by comparing with them
// exactly.
void CompositionScreen::StartCountdown() {
  const uint32_t t = protocol_->GetPhaseTimeLeft(true);
  countdown_->Start(t);
  alarm10_ = protocol_->GetPhaseTimeLeft(true) - 10000;
  alarm5_ = protocol_->GetPhaseTimeLeft(true) - 5000;
  alarm1_ = protocol_->GetPhaseTimeLeft(true) - 1000;
  countdown_->AddAlarms(alarm10_, 0);
  countdown_->AddAlarms(alarm5_, 0);
  countdown_->AddAlarms(alarm1_, 0);
  PostEventCode(GetParent(), ET_Started);
}

// Each part that reports itself up starts the next one. The countdown is only brought up here; it
// begins to run in StartCountdown, once the message cel's cue has made the screen send itself
// ET_Started.
void CompositionScreen::OnStarted(EventHandler* from) {
  if (hiding_) return;
  if (from == acronym_) {
    entry_->SetSounds(1);
    entry_->SetKeyClicks(1);
    SendEventCode(entry_, ET_Start);
  } else if (from == entry_) {
    SendEventCode(countdown_, ET_Start);
  } else if (from == countdown_) {
    layer_->SetText(kMessageField, "");
    ShowCelAt(kMessageCel, 31, kEntryHoldAtEnd, 2);
  } else if (from == this) {
    StartCountdown();
  }
}

void CompositionScreen::OnSequenceStarted(int32_t number) {
  if (hiding_) return;
  if (number == kOpening) {
    PostEventCode(this, ET_CompShowTitle);
  } else if (number == kGo) {
    if (mode_ == kNormalRound) backdrop_->PlayElement(kCompositionMusic);
    ShowMessage("Type your answer and press Enter", 0);
    // Typing opens when the go clip starts, not when the entry line appears, so nobody can answer
    // ahead of it.
    SendEventCode(entry_, ET_EnableInput);
    SendEventCode(entry_, ET_TakeFocus);
  }
}

void CompositionScreen::OnAlarm(uint32_t elapsed) {
  if (elapsed == alarm10_) {
    countdown_->SetTickSound(1);
    countdown_->SelectDigitColor(1);
  } else if (elapsed == alarm5_) {
    // The warning is spoken on the host-voice channel, which for it follows
    // the sound-effects setting.
    mute_.Save(GetEffectsMuted());
    effects_->Play(kWarningEffect, 1, kHostVoiceChannel);
    // The clicks switched on when the entry line was started are off for the last five seconds.
    entry_->SetKeyClicks(0);
  } else if (elapsed == alarm1_) {
    // The music ends a second before the time does. In face-offs this applies from round 3 on;
    // earlier ones stop nothing here.
    if (mode_ == kNormalRound) {
      backdrop_->StopElement(1);
      backdrop_->UnloadElement(kCompositionMusic);
    } else if (protocol_->GetRoundNumber() >= 3) {
      backdrop_->StopElement(1);
      backdrop_->UnloadElement(kLastFaceOffMusic);
    }
  }
}

// Runs on each Enter, and an accepted answer doesn't close the line, so a player may send another
// while input is open. The acronym is checked first; the word filter is asked only about a
// matching answer, and only where it is on.
void CompositionScreen::CheckAnswer() {
  char text[kMaxAnswer + 1];
  entry_->GetText(text, sizeof text);
  bool accepted = false;
  if (!protocol_->AnswerMatchesAcronym(text)) {
    ShowMessage("Your answer doesn't match the acronym.", 1);
  } else {
    char word[513] = "";
    if (protocol_->IsLanguageFilterOn() && !protocol_->FindBadWord(text, word, sizeof word)) {
      xString message = "Oops, \"";
      message += word;
      message += "\" is a very naughty word!";
      ShowMessage(message.c_str(), 1);
      effects_->StopChannel(kEffectsChannel);
      effects_->Play(kBadWordEffect, 1, kEffectsChannel);
    } else {
      accepted = true;
      // Read once, so that the time sent and the two times shown agree: 12345 ms reads "12.3
      // seconds" in the message and "12.3 secs" in the caption.
      const uint32_t ms = countdown_->GetElapsed();
      char escaped[513];
      // Only the copy sent is escaped; both checks above work on the text as typed.
      GameProtocol::EscapeQuotes(text, escaped, sizeof escaped);
      Msg response(ET_Response);
      // The response holds kind 1, the time in ms, the round number and the escaped text, in that
      // order.
      response.SetParamLong(0, 1);
      response.SetParamULong(1, ms);
      response.SetParamUShort(2, protocol_->GetRoundNumber());
      response.SetParamString(3, escaped);
      PostEvent(protocol_, response);
      char line[96];
      std::snprintf(line, sizeof line, "%s%.01f%s", "Answer accepted: ", ms * 0.001, " seconds");
      ShowMessage(line, 0);
      std::snprintf(line, sizeof line, "%s%.01f%s", " ", ms * 0.001, " secs");
      countdown_->ShowCaption(line);
      PostEventCode(entry_, ET_NextFocus);
    }
  }
  effects_->Play(accepted ? kAcceptedEffect : kRefusedEffect, 1, kEffectsChannel);
}

// The first report of a showing sets the total; later ones add one and ignore the number they
// carry. A first report of 3 shows 3, and the next shows 4.
void CompositionScreen::CountAnswer(int32_t reported) {
  answers_ = firstCount_ ? reported : answers_ + 1;
  char number[16];
  std::snprintf(number, sizeof number, "%d", static_cast<int>(answers_));
  const char* label = answers_ == 1 ? "Answer Accepted" : "Answers Accepted";
  if (firstCount_) {
    layer_->SetText(kCountLabelField, label);
    layer_->SetText(kCountField, number);
    ShowCelAt(kCountCel, 33, kEntryHoldAtEnd, 3);
    ShowCelAt(kPulseCel, 40, kPulseLoop, 4);
    firstCount_ = 0;
    return;
  }
  layer_->HideCel(kPulseCel);
  // Released only when no change is pending; otherwise OnCue does it when the one in progress
  // reaches its cue.
  if (pulses_ == 0) layer_->ReleaseCel(kCountCel);
  ++pulses_;
  // The cel is run backwards with the old number, and the new text is set before it runs forwards
  // again.
  ShowCelAt(kCountCel, 33, kEntryBackwards, 3);
  layer_->SetText(kCountLabelField, label);
  layer_->SetText(kCountField, number);
  ShowCelAt(kCountCel, 33, kEntryHoldAtEnd, 3);
  layer_->RedrawCel(kCountCel);
}

// True just for the first notice of a step in this hide, so a repeated one can't start the
// following step again.
bool CompositionScreen::Once(uint32_t bit) {
  if (hideSeen_ & bit) return false;
  hideSeen_ |= bit;
  return true;
}

void CompositionScreen::Hide() {
  if (!showing_) {
    PostEventCode(GetParent(), ET_Stopped);
    return;
  }
  // A second stop during the hide is dropped; the chain already running will report ET_Stopped.
  if (hiding_) return;
  hiding_ = 1;
  hideSeen_ = 0;
  PostEventCode(this, ET_CompHideTitle);
  PostEventCode(protocol_, ET_Stop);
  effects_->StopChannel(kEffectsChannel);
  mute_.Restore();
  // The subtraction is unsigned, so the time since the show stays right even if the millisecond
  // clock wraps in between.
  grace_->Set(0, GraceDelay(xGetMilliseconds() - tickAtShow_, roundLeftAtShow_), 0);
}

void CompositionScreen::OnHideStep(int32_t step) {
  if (!hiding_) return;
  if (step == ET_CompHideTitle) {
    // A message that isn't up has no exit to wait for, so the screen posts the done notice itself
    // and the chain goes on. The count step does the same, with firstCount_ telling that no count
    // was ever shown.
    if (layer_->IsCelShown(kMessageCel)) {
      layer_->ReleaseCel(kMessageCel);
    } else {
      Msg done = EventArgs::MakeCelDone(kMessageCel);
      PostEvent(this, done);
    }
  } else if (step == ET_CompHideCount) {
    if (firstCount_) {
      Msg done = EventArgs::MakeCelDone(kCountCel);
      PostEvent(this, done);
    } else {
      layer_->HideCel(kPulseCel);
      layer_->HideCel(kCountCel);
    }
  }
}

void CompositionScreen::OnCelDone(int16_t cel) {
  if (!hiding_) return;
  switch (cel) {
    case kMessageCel:
      if (Once(kSeenMessageDone)) PostEventCode(this, ET_CompHideCount);
      break;
    case kCountCel:
      // After timeUp_ the acronym has already been told ET_StopNow, so no ordinary stop follows.
      if (Once(kSeenCountDone) && !timeUp_) SendEventCode(acronym_, ET_Stop);
      break;
    case kPanelCel:
      if (!Once(kSeenPanelDone)) break;
      // Out of grace, or with no title up, the exit animation is skipped and the step is reported
      // done directly.
      if (timeUp_ || !layer_->IsCelShown(kTitleCel)) {
        layer_->HideCel(kTitleCel);
        Msg done = EventArgs::MakeCelDone(kTitleCel);
        PostEvent(this, done);
      } else {
        layer_->HideCel(kTitleCel);
        ShowCelAt(kTitleCel, 24, kOnce, 0);
      }
      break;
    case kTitleCel:
      if (!Once(kSeenTitleDone)) break;
      // This goes to the screen itself; OnStopped then clears the flags and tells the parent.
      PostEventCode(this, ET_Stopped);
      layer_->HideCel(-1);
      ApplyResourceReplacements();
      SetActive(0);
      break;
    default:
      break;
  }
}

void CompositionScreen::OnStopped(EventHandler* from) {
  if (from == this) {
    layer_->HideCel(-1);
    // A grace timer left running could otherwise expire during a later showing's hide and cut it
    // short.
    grace_->Clear(0);
    showing_ = 0;
    hiding_ = 0;
    PostEventCode(GetParent(), ET_Stopped);
    return;
  }
  if (!hiding_) return;
  if (from == acronym_) {
    if (Once(kSeenAcronymStopped) && !timeUp_) SendEventCode(entry_, ET_Stop);
  } else if (from == entry_) {
    // Sent even after timeUp_, since the grace timer stops only the acronym and the entry line and
    // leaves the countdown to this step.
    if (Once(kSeenEntryStopped)) SendEventCode(countdown_, ET_Stop);
  } else if (from == countdown_) {
    if (!Once(kSeenCountdownStopped)) return;
    // Asked before the cel is hidden, because the answer decides whether there is an exit to play.
    const bool shown = layer_->IsCelShown(kPanelCel) != 0;
    layer_->HideCel(kPanelCel);
    if (shown && !timeUp_) {
      ShowCelAt(kPanelCel, 17, kOnce, 1);
    } else {
      Msg done = EventArgs::MakeCelDone(kPanelCel);
      PostEvent(this, done);
    }
  }
}

int CompositionScreen::HandleEvent(Msg& event) {
  EventHandler* from = event.GetSender();
  switch (event.GetCode()) {
    case ET_Start:
      if (from == protocol_) break;
      // Returning here keeps a repeated start from the base class too; the other cases go on to it
      // below.
      if (showing_) return 0;  // shown already: ignored
      Show(EventArgs::IntArg(event));
      break;
    case ET_Stop:
      Hide();
      break;
    case ET_CompShowTitle:
      if (!hiding_) ShowTitle();
      break;
    case ET_CelCue:
      if (from == layer_) OnCue(EventArgs::CelIndex(event));
      break;
    case ET_CelDone:
      // The screen is accepted as sender because the hide steps post their own done notices for
      // cels that have no exit to play.
      if (from == layer_ || from == this) OnCelDone(EventArgs::CelIndex(event));
      break;
    case ET_CategoryArtShown:
      OnArtShown();
      break;
    case ET_SequenceStarted:
      if (from == clips_) OnSequenceStarted(EventArgs::IntArg(event));
      break;
    case ET_SequenceFinished:
      if (from == clips_ && EventArgs::IntArg(event) == kLetters && !hiding_) SendEventCode(acronym_, ET_Start);
      break;
    case ET_Started:
      if (from != protocol_) OnStarted(from);
      break;
    case ET_CountdownStarted:
      if (from == countdown_ && !hiding_) {
        clips_->Play(kGo);
        if (mode_ == kFaceOffRound) backdrop_->PlayRoundElement(protocol_->GetRoundNumber());
      }
      break;
    case ET_CountdownAlarm:
      if (from == countdown_) OnAlarm(EventArgs::AlarmTime(event));
      break;
    case ET_TimerExpired:
      if (from == countdown_) {
        ShowMessage("Time is up!", 0);
        SendEventCode(entry_, ET_DisableInput);
      } else if (from == grace_ && hiding_) {
        // Set before the two stops go out, as the handlers that take their ET_Stopped answers test
        // it.
        timeUp_ = 1;
        SendEventCode(acronym_, ET_StopNow);
        SendEventCode(entry_, ET_StopNow);
      }
      break;
    case ET_Key:
      if (from != entry_) break;
      // 13 is Enter, which submits the answer, and 9 is Tab, which moves the focus on.
      if (EventArgs::Key(event) == 13) {
        if (showing_ && !hiding_) CheckAnswer();
      } else if (EventArgs::Key(event) == 9) {
        PostEventCode(entry_, ET_NextFocus);
      }
      break;
    case ET_TakeFocus:
      // Focus given to the screen is passed to the entry line; the entry's own event isn't sent
      // back to it, which could go round in a loop.
      if (from != entry_) SendEventCode(entry_, ET_TakeFocus);
      break;
    case ET_AnswerReceived:
      if (from == protocol_ && showing_ && !hiding_) CountAnswer(EventArgs::UShortArg(event));
      break;
    case ET_CompHideTitle:
    case ET_CompHideCount:
      OnHideStep(event.GetCode());
      break;
    case ET_Stopped:
      if (from != protocol_) OnStopped(from);
      break;
    default:
      break;
  }
  return GameScreen::HandleEvent(event);
}
