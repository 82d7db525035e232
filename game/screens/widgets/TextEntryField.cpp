/*
 * Takes a text entry through its life in answer to events. Create must run first, because the
 * event handling uses the objects made there without checking them. A start leads to ComeUp, which
 * prepares the buffer and shows the first cel; cues from the layer then switch cels and tell the
 * parent when the field is up or gone. Keys reach the buffer only while both shown_ and
 * inputEnabled_ are set, and execute lets the buffer blink and draw only while shown_ is set.
 */
#include "game/screens/widgets/TextEntryField.h"

#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/gfx/AnimationList.h"
#include "duvo/gfx/MouseInput.h"
#include "duvo/media/SharedConstants.h"
#include "game/screens/presentation/KeyboardFocus.h"
#include "game/screens/presentation/MouseAreas.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/sound/SoundEffectSet.h"
#include "game/screens/sound/SoundPlayer.h"

TextEntryField::TextEntryField(EventHandler* parent) : EventHandler(parent) {}

// The field owns these four objects. The buffer holds plain pointers to the layer and the effects
// and does not free them.
TextEntryField::~TextEntryField() {
  delete focus_;
  delete mouse_;
  delete layer_;
  delete effects_;
}

void TextEntryField::Create(int16_t textField, int32_t pictureId, int16_t showFrame, int16_t hideFrame,
                            int16_t fieldFrame, int16_t maxLength, int16_t depth, int16_t shrink) {
  textField_ = textField;
  showFrame_ = showFrame;
  hideFrame_ = hideFrame;
  fieldFrame_ = fieldFrame;
  maxLength_ = maxLength;
  depth_ = depth;
  shrink_ = shrink;
  focus_ = xMadeOrRaise(new (std::nothrow) KeyboardFocus(this, 0));
  layer_ = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 0));
  layer_->Load(pictureId, crectDefaultBounds, 0, nullptr);
  mouse_ = xMadeOrRaise(new (std::nothrow) MouseInput(this, false));
  // No area reacts to the mouse until ComeUp sets the bounds to the frame's rectangle.
  mouse_->SetArea(kNoMouseArea, depth_);
  effects_ = xMadeOrRaise(new (std::nothrow) SoundEffectSet(this, 0));
  effects_->Attach();
  // Replaces the whole buffer, its key-click switch included, so SetKeyClicks takes effect only
  // when called after Create.
  buffer_ = TextEntryBuffer(effects_);
}

void TextEntryField::ShowCelOf(int16_t cel, int16_t frame) {
  layer_->ShowCel(cel, frame, kEntryHoldAtEnd, depth_, kCelRate, xPoint());
}

char* TextEntryField::GetText(char* destination, int32_t size) {
  // The text returned for a null destination lasts only until the next such call on any field. A
  // size of 0, a negative one or one above 513 then becomes 513; with the caller's own destination
  // the size is passed on unchanged.
  static char shared[kSharedTextSize];
  if (!destination) {
    destination = shared;
    if (size <= 0 || size > static_cast<int32_t>(kSharedTextSize)) size = kSharedTextSize;
  }
  return buffer_.CopyText(destination, size);
}

int16_t TextEntryField::GetTextLength() { return buffer_.GetLength(); }

void TextEntryField::ClearIfEmpty(const char* text) {
  if (!text || !*text) buffer_.Clear();
}

void TextEntryField::ComeUp() {
  // Cleared first, so a further ET_EffectStarted does not bring the field up again and wipe what
  // was typed.
  pendingShow_ = 0;
  layer_->HideCel(-1);
  ShowCelOf(0, showFrame_);
  const xRect rect = layer_->GetLargestFrameRect(showFrame_);
  buffer_.Attach(textField_, layer_, rect, shrink_);
  // Has to follow Attach, which puts the limit back to 256.
  buffer_.SetMaxLength(maxLength_);
  buffer_.Clear();
  inputEnabled_ = 0;
  mouse_->SetBounds(rect);
  focus_->FlushEvents();
  shown_ = 1;
}

void TextEntryField::execute() {
  EventHandler::execute();
  if (shown_) buffer_.Tick();
}

int TextEntryField::HandleEvent(Msg& event) {
  switch (event.GetCode()) {
    case ET_Start:
      SetActive(1);
      // Set before the effect is played or the event sent, because ET_EffectStarted is ignored
      // without it.
      pendingShow_ = 1;
      buffer_.ResetClicks();
      // An effect that is not loaded would never report its start.
      if (sounds_ && SoundEffectSet::EntryOf(kShowEffect) >= 0 && effects_->Player()) {
        effects_->Play(kShowEffect, 1, kEffectsChannel);
      } else {
        // Without a sound the field sends itself the event, so both ways go through the same
        // ComeUp.
        SendEventCode(this, ET_EffectStarted);
      }
      break;
    case ET_EffectStarted:
      if (pendingShow_) ComeUp();
      break;
    case ET_CelCue:
      // Only cues from the field's own layer may move it on; others go straight to the base class.
      if (event.GetSender() != layer_) break;
      switch (EventArgs::CelIndex(event)) {
        case 0:
          // The show animation has given its cue, so the field's cel takes its place; that cel's
          // own cue then reports ET_Started.
          layer_->HideCel(0);
          ShowCelOf(2, fieldFrame_);
          break;
        case 1:
          PostEventCode(GetParent(), ET_Stopped);
          layer_->HideCel(-1);
          SetActive(0);
          break;
        case 2:
          if (sounds_) effects_->StopChannel(kEffectsChannel);
          PostEventCode(GetParent(), ET_Started);
          break;
        default:
          break;
      }
      break;
    case ET_Stop:
      if (EventHandler::GetActive()) {
        // With shown_ cleared, execute no longer ticks the buffer, so no redraw can shrink the
        // font again after RestoreFontSize below.
        shown_ = 0;
        pendingShow_ = 0;
        SendEventCode(this, ET_DisableInput);
        mouse_->SetBounds(kNoMouseArea);
        buffer_.RestoreFontSize();
        layer_->HideCel(2);
        ShowCelOf(1, hideFrame_);
      } else {
        // A field that is not active has no hide animation to wait for, so the parent gets its
        // answer without one.
        PostEventCode(GetParent(), ET_Stopped);
      }
      break;
    case ET_StopNow:
      shown_ = 0;
      pendingShow_ = 0;
      PostEventCode(GetParent(), ET_Stopped);
      layer_->HideCel(-1);
      SetActive(0);
      break;
    case ET_EnableInput:
      if (focus_->HasFocus()) buffer_.SetCaretEnabled(1);
      inputEnabled_ = 1;
      break;
    case ET_DisableInput:
      if (focus_->HasFocus()) focus_->FocusNext();
      inputEnabled_ = 0;
      buffer_.SetCaretEnabled(0);
      break;
    case ET_MouseDown:
      SendEventCode(this, ET_TakeFocus);
      break;
    case ET_TakeFocus:
      if (shown_ && inputEnabled_) {
        focus_->TakeFocus();
      } else {
        focus_->FocusNext();
      }
      break;
    case ET_NextFocus:
      if (shown_ && inputEnabled_) focus_->FocusNext();
      break;
    case ET_FocusGained:
      if (inputEnabled_) {
        buffer_.SetCaretEnabled(1);
        PostEventCode(GetParent(), ET_FocusGained);
      } else {
        // Focus that arrives while input is disabled is handed on, and the parent is not told of
        // it.
        focus_->FocusNext();
      }
      break;
    case ET_FocusLost:
      buffer_.SetCaretEnabled(0);
      PostEventCode(GetParent(), ET_FocusLost);
      break;
    case ET_Key:
      if (shown_ && inputEnabled_) {
        // Edited before the parent gets the event, so a parent that reads the text while handling
        // the key finds the change already made.
        buffer_.HandleKey(EventArgs::Key(event));
        SendEvent(GetParent(), event);
      }
      break;
    default:
      break;
  }
  // Every case above leaves by break, so the base class sees each event as well, including those
  // handled here.
  return EventHandler::HandleEvent(event);
}
