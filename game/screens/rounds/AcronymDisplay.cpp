/*
 * Brings an acronym onto the screen letter by letter and takes it off again from the last letter
 * to the first. SetAcronym works out frames and positions; ET_Start then begins a chain in which
 * each letter's sound starts, its tile appears, and the tile's cue moves on to the next letter.
 * ET_Stop runs the exit animations, each one's end starting the next, while ET_StopNow clears
 * everything at once. The parent hears ET_Started when the last letter is in and ET_Stopped when
 * the display is empty. The current letter is counted from 1, cels and arrays from 0.
 */
#include "game/screens/rounds/AcronymDisplay.h"

#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/gfx/AnimationList.h"
#include "duvo/media/SharedConstants.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/sound/SoundEffectSet.h"
#include "game/screens/sound/SoundPlayer.h"

namespace {
// Distance from a letter's entry frame to its exit frame: A enters at 1 and leaves at 13.
constexpr int16_t kExitStep = 12;
constexpr int32_t kDefaultGap = 5;
constexpr int16_t kPlayOnce = 1;

struct Pair {
  char a, b;
  int32_t gap;
};
// Spacing for letter pairs that would look uneven with the default gap. A negative gap lets the
// tiles overlap: "AT" sits 10 closer than an ordinary pair.
constexpr Pair kPairs[] = {
    {'A', 'T', -5}, {'A', 'V', -3}, {'A', 'Y', -3}, {'F', 'A', 2},  {'F', 'J', 3},   {'L', 'T', -11},
    {'L', 'V', -6}, {'L', 'Y', -7}, {'P', 'A', -3}, {'P', 'J', 3},  {'T', 'A', -5},  {'T', 'J', -12},
    {'V', 'A', -3}, {'V', 'J', 2},  {'Y', 'A', -3}, {'Y', 'J', 2},
};
}  // namespace

AcronymDisplay::~AcronymDisplay() {
  delete effects_;
  delete layer_;
}

void AcronymDisplay::Create(xPoint centre) {
  centre_ = centre;
  layer_ = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 0));
  layer_->Load(kPicture, crectDefaultBounds, 0, nullptr);
  effects_ = xMadeOrRaise(new (std::nothrow) SoundEffectSet(this, 0));
  effects_->Attach();
  SetActive(0);
}

int16_t AcronymDisplay::EntryFrameOf(char letter) {
  if (letter < 'A' || letter > 'Z') return kNoFrame;
  const int k = letter - 'A';
  return static_cast<int16_t>((k < 8 ? 1 : 2) + 15 * k);
}

// The order of the letters matters: "LT" gives -11, while "TL" is not listed and gives 5.
int32_t AcronymDisplay::PairGap(char first, char second) {
  for (const Pair& p : kPairs)
    if (p.a == first && p.b == second) return p.gap;
  return kDefaultGap;
}

void AcronymDisplay::SetAcronym(const char* text) {
  acronym_ = text ? text : "";
  Layout();
}

void AcronymDisplay::Layout() {
  // The display has seven tiles: a longer acronym shows its first seven
  // letters instead of writing past the tile table.
  count_ = static_cast<int32_t>(acronym_.size() < kMaxLetters ? acronym_.size() : kMaxLetters);
  // A character without a tile (not A-Z) keeps its place as a gap as wide
  // as a letter, so the letters around it stay where they belong.
  const xRect blank = layer_ ? layer_->GetFrameRect(EntryFrameOf('A')) : xRect();
  xRect bounds[kMaxLetters];
  int32_t gap[kMaxLetters] = {};
  int32_t total = 0;
  for (int i = 0; i < count_; ++i) {
    entry_[i] = EntryFrameOf(acronym_[static_cast<size_t>(i)]);
    exit_[i] = entry_[i] == kNoFrame ? kNoFrame : static_cast<int16_t>(entry_[i] + kExitStep);
    bounds[i] = entry_[i] == kNoFrame || !layer_ ? blank : layer_->GetFrameRect(entry_[i]);
    // The last letter has no gap after it, so the total is exactly the width of the visible word.
    gap[i] = i + 1 < count_ ? PairGap(acronym_[static_cast<size_t>(i)], acronym_[static_cast<size_t>(i) + 1]) : 0;
    total += bounds[i].Width() + gap[i];
  }
  // Two tiles 40 wide with a gap of -5 total 75; around a centre of 320 the first starts at 283
  // and the second at 318.
  int32_t x = centre_.x - total / 2;
  for (int i = 0; i < count_; ++i) {
    // The frame's own left and top are taken off, so tiles line up whatever their offset in the
    // picture. Vertically the centre point gives the top edge of the tiles, not their middle.
    position_[i] = xPoint(static_cast<int16_t>(x - bounds[i].left), static_cast<int16_t>(centre_.y - bounds[i].top));
    x += bounds[i].Width() + gap[i];
  }
}

void AcronymDisplay::BringIn() {
  // Gaps have no tile: they are passed over without a sound.
  while (current_ <= count_ && entry_[current_ - 1] == kNoFrame) ++current_;
  // Also reached straight from ET_Start when the acronym is empty or has no letter with a tile, so
  // the parent still gets its ET_Started.
  if (current_ > count_) {
    phase_ = kUp;
    PostEventCode(GetParent(), ET_Started);
    return;
  }
  // The tile is not shown here: it waits for ET_EffectStarted, so that picture and sound begin
  // together.
  awaitingEffect_ = 1;
  effects_->Play(kLetterEffect, 1, kEffectsChannel);
}

void AcronymDisplay::LetterUp(int16_t cel) {
  // Cues from another cel or another phase are ignored; otherwise a late one could skip a letter
  // or restart the entry during the exit.
  if (phase_ != kComingIn || cel != current_ - 1) return;
  effects_->StopChannel(kEffectsChannel);
  ++current_;
  BringIn();
}

void AcronymDisplay::TakeOut() {
  // Gaps, and a letter whose tile was not shown yet, have nothing to take out.
  while (current_ >= 1 &&
         (exit_[current_ - 1] == kNoFrame || !layer_->IsCelShown(static_cast<int16_t>(current_ - 1))))
    --current_;
  if (current_ < 1) {
    Finish();
    return;
  }
  const int16_t cel = static_cast<int16_t>(current_ - 1);
  layer_->ReleaseCel(cel);
  // The exit plays once in the same cel and place. Its end comes back as ET_CelDone, and
  // LetterGone then goes on to the letter before.
  layer_->ShowCel(cel, exit_[cel], kPlayOnce, kDepth, kCelRate, position_[cel]);
}

void AcronymDisplay::LetterGone(int16_t cel) {
  if (phase_ != kLeaving || cel != current_ - 1) return;
  --current_;
  TakeOut();
}

void AcronymDisplay::Finish() {
  // Going idle first makes any later cue, end of animation or sound start without effect.
  phase_ = kIdle;
  awaitingEffect_ = 0;
  PostEventCode(GetParent(), ET_Stopped);
  layer_->HideCel(-1);
  SetActive(0);
}

int AcronymDisplay::HandleEvent(Msg& event) {
  switch (event.GetCode()) {
    case ET_Start:
      if (!layer_) break;
      SetActive(1);
      layer_->HideCel(-1);
      phase_ = kComingIn;
      current_ = 1;
      BringIn();
      break;
    case ET_EffectStarted:
      // The flag lets one requested sound show one tile; further sound starts are ignored until
      // BringIn asks again.
      if (phase_ == kComingIn && awaitingEffect_ && current_ >= 1 && current_ <= count_) {
        awaitingEffect_ = 0;
        const int16_t cel = static_cast<int16_t>(current_ - 1);
        layer_->ShowCel(cel, entry_[cel], kEntryHoldAtEnd, kDepth, kCelRate, position_[cel]);
      }
      break;
    case ET_CelCue:
      if (event.GetSender() == layer_) LetterUp(EventArgs::CelIndex(event));
      break;
    case ET_CelDone:
      if (event.GetSender() == layer_) LetterGone(EventArgs::CelIndex(event));
      break;
    case ET_Stop:
      // With nothing on its way in or out, the answer is given at once, so a parent waiting for
      // ET_Stopped is not left waiting.
      if (!layer_ || phase_ == kIdle) {
        PostEventCode(GetParent(), ET_Stopped);
        break;
      }
      if (phase_ == kLeaving) break;
      awaitingEffect_ = 0;
      // Once the word is fully up, the current letter is one past the end: with five letters it is
      // 6 and goes back to 5. Stopped during the entry, it keeps its value, and TakeOut steps back
      // over a tile not yet shown.
      if (current_ > count_) current_ = count_;
      phase_ = kLeaving;
      TakeOut();
      break;
    case ET_StopNow:
      if (!layer_) {
        PostEventCode(GetParent(), ET_Stopped);
        break;
      }
      Finish();
      break;
    default:
      break;
  }
  return EventHandler::HandleEvent(event);
}
