/*
 * Runs a panel with three sound switches, a volume in seven steps and buttons for a new room,
 * resuming, a problem player and exit. Setup builds the widgets, Start posts each a start event,
 * and only when the three boxes have answered does HandleEvent set shown_, without which the
 * actions do nothing. For the four push buttons, mouse and keyboard meet in the checked event,
 * which leads to the method that acts. Those that close the panel set busy_ and post ET_Stop, so
 * Stop runs later through HandleEvent and clears it. Switches and volume take effect and are saved
 * at once.
 */
#include "game/screens/room/ControlPanel.h"

#include <cmath>
#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/gfx/AnimationList.h"
#include "duvo/gfx/MouseInput.h"
#include "duvo/media/SharedConstants.h"
#include "game/core/GameClientServices.h"
#include "game/core/GameStrings.h"
#include "game/core/GameThreadState.h"
#include "game/screens/presentation/KeyboardFocus.h"
#include "game/screens/presentation/MouseAreas.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/presentation/ScreenHost.h"
#include "game/screens/room/AboutDialog.h"
#include "game/screens/room/ProblemPlayerDialog.h"
#include "game/screens/room/ScreenStrings.h"
#include "game/screens/sound/SoundEffectSet.h"
#include "game/screens/sound/SoundPlayer.h"
#include "game/screens/widgets/ButtonControl.h"
#include "game/screens/widgets/ButtonStyle.h"

namespace {
constexpr int32_t kPercent[ControlPanel::kSteps] = {0, 25, 40, 50, 60, 75, 100};
constexpr int32_t kDefaultStep = 3;
constexpr xRect kEverywhere{0, 0, 32000, 32000};
const xColor kButtonLabel(170, 0, 0);
const xColor kCaptionLabel(187, 187, 187);
constexpr const char* kSettingKeys[3] = {cKeyHostVoice, cKeyBackgroundMusic, cKeySoundEffects};

// The last value given to the key pump, so it is written only on a change.
int16_t published = 0;

// execute calls this after the base class's turn. IsControlPanelShown reads the same value, so it
// follows shown_ only at the next execute.
void Publish(int16_t shown) {
  if (shown == published) return;
  published = shown;
  xGameThread().escapeBusy = shown;
}
}  // namespace

double VolumePercentOfStep(int32_t step) { return step >= 0 && step < ControlPanel::kSteps ? kPercent[step] : 50; }

int32_t GetVolumeStep() {
  // Adding 0.5 rounds to the nearest percent, so 0.2499 counts as 25 and gives step 1. A volume
  // that is not in the table, such as 30 percent, gives step 3.
  const auto percent = static_cast<int32_t>(GetMasterSoundVolume() * 100 + 0.5);
  for (int32_t step = 0; step < ControlPanel::kSteps; ++step)
    if (kPercent[step] == percent) return step;
  return kDefaultStep;
}

// The setting holds the step number, not the percentage, so changing the order or number of steps
// changes what a saved value stands for.
void SetVolumeStep(int32_t step) {
  SetMasterSoundVolume(VolumePercentOfStep(step) / 100.0);
  GetGameClientServices()->SetPlayerSettingInt(cKeyVolume, step);
}

bool IsControlPanelShown() { return published != 0; }

ControlPanel::~ControlPanel() {
  // The dialogs opened from the panel go with it: the problem-player
  // dialog's notices would otherwise reach a panel that is gone (a lost
  // server rebuilds the game's objects while a dialog may be up).
  if (dialogOpen_) ProblemPlayerDialog::Close(0);
  AboutDialog::Close();
  for (ButtonControl* box : boxes_) delete box;
  delete newRoom_;
  delete resume_;
  delete problemPlayer_;
  delete exit_;
  delete volumeDown_;
  delete volumeUp_;
  delete caption_;
  delete mouse_;
  delete focus_;
  delete layer_;
  // No execute follows to report the panel gone, so the key pump's flag is lowered here.
  Publish(0);
}

ButtonControl* ControlPanel::Make(const char* style, int32_t kind, int32_t baseFrame, int32_t labelField,
                                  const char* label) {
  ButtonControl* button = xMadeOrRaise(new (std::nothrow) ButtonControl(this));
  button->Setup(baseFrame, labelField, label, style, kind, depthTop_);
  return button;
}

// Depths and layer come first: Make hands depthTop_ to every button, and HandleEvent ignores
// ET_Start until layer_ exists.
void ControlPanel::Setup(int32_t depthBase) {
  depthBase_ = depthBase;
  depthTop_ = depthBase + 99;
  layer_ = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 0));
  layer_->Load(kPicture, crectDefaultBounds, 0, nullptr);
  focus_ = xMadeOrRaise(new (std::nothrow) KeyboardFocus(this, 0));
  mouse_ = xMadeOrRaise(new (std::nothrow) MouseInput(this, false));
  mouse_->SetArea(kNoMouseArea, depthBase_ - 1);
  on_[kHostVoice] = GetSoundMuted(kHostVoiceChannel) ? 0 : 1;
  on_[kMusic] = GetSoundMuted(kMusicChannel) ? 0 : 1;
  on_[kEffects] = GetSoundMuted(kEffectsChannel) ? 0 : 1;
  step_ = GetVolumeStep();

  ButtonStyle* box = GetButtonStyle("CPanelCheckbox");
  box->SetPictureId(kPicture);
  box->SetStateFrames(29, 31, 0, 0, 0, 0);
  ButtonStyle* push = GetButtonStyle("CPanelPushButton");
  push->SetPictureId(kPicture);
  push->SetStateFrames(33, 35, 0, 0, 0, 0);
  push->SetLabelStyle(5, 22, 0, kButtonLabel, 1);
  push->SetState3LabelOffset(xPoint(0, -3));
  push->SetState5LabelOffset(xPoint(2, 0));
  ButtonStyle* volume = GetButtonStyle("CPanelVolumeButton");
  volume->SetPictureId(kPicture);
  volume->SetStateFrames(37, 39, 0, 0, 0, 0);
  volume->SetLabelStyle(5, 43, 0, kButtonLabel, 1);
  volume->SetState3LabelOffset(xPoint(0, -3));
  volume->SetState5LabelOffset(xPoint(2, 0));
  ButtonStyle* caption = GetButtonStyle("CPanelVolumeCaption");
  caption->SetPictureId(kPicture);
  caption->SetStateFrames(0, 0, 0, 0, 0, 0);
  caption->SetLabelStyle(5, 24, 0, kCaptionLabel, 1);

  boxes_[kHostVoice] = Make("CPanelCheckbox", ButtonControl::kToggle, 11, 570, "");
  boxes_[kMusic] = Make("CPanelCheckbox", ButtonControl::kToggle, 13, 580, "");
  boxes_[kEffects] = Make("CPanelCheckbox", ButtonControl::kToggle, 15, 590, "");
  newRoom_ = Make("CPanelPushButton", ButtonControl::kRadio, 17, 540, GameString(STR_NEW_ROOM).c_str());
  resume_ = Make("CPanelPushButton", ButtonControl::kRadio, 19, 550, GameString(STR_RESUME).c_str());
  problemPlayer_ = Make("CPanelPushButton", ButtonControl::kRadio, 21, 560, GameString(STR_PROBLEM_PLAYER).c_str());
  exit_ = Make("CPanelPushButton", ButtonControl::kRadio, 23, 620, GameString(STR_EXIT).c_str());
  volumeDown_ = Make("CPanelVolumeButton", ButtonControl::kPush, 25, 600, "-");
  volumeUp_ = Make("CPanelVolumeButton", ButtonControl::kPush, 27, 610, "+");
  caption_ = Make("CPanelVolumeCaption", ButtonControl::kInert, 9, 530, GameString(STR_VOLUME).c_str());
}

void ControlPanel::execute() {
  EventHandler::execute();
  Publish(shown_);
}

void ControlPanel::Start() {
  SetActive(1);
  busy_ = 0;
  // Cleared so that the boxes must report anew on every start; a mark left from the last showing
  // would bring the panel up too early.
  for (int16_t& s : started_) s = 0;
  mouse_->SetBounds(kEverywhere);
  for (int box = 0; box < 3; ++box)
    on_[box] = GetGameClientServices()->GetPlayerSettingInt(kSettingKeys[box], 1) ? 1 : 0;
  step_ = GetVolumeStep();
  focus_->FlushEvents();
  focus_->TakeFocus();
  layer_->HideCel(-1);
  layer_->ShowCel(0, 1, kEntryHoldAtEnd, static_cast<int16_t>(depthBase_), kCelRate, xPoint());
  layer_->SetText(4, GameString(STR_HOST_VOICE).c_str());
  layer_->SetText(5, GameString(STR_MUSIC).c_str());
  layer_->SetText(6, GameString(STR_SOUND_EFFECTS).c_str());
  for (int16_t cel = 2; cel <= 4; ++cel)
    layer_->ShowCel(cel, static_cast<int16_t>(2 * cel - 1), kEntryHoldAtEnd, static_cast<int16_t>(depthBase_ + 100),
                    kCelRate, xPoint());
  // Until shown_ is set, SetBox ignores check changes, so filling in the boxes does not write the
  // settings back.
  for (int box = 0; box < 3; ++box) boxes_[box]->SetChecked(on_[box]);
  for (ButtonControl* widget : {boxes_[0], boxes_[1], boxes_[2], newRoom_, resume_, problemPlayer_, exit_,
                                volumeDown_, volumeUp_, caption_})
    PostEventCode(widget, ET_Start);
  // Stop only hides the problem-player dialog and leaves dialogOpen_ set, so a panel started again
  // brings the dialog back.
  if (dialogOpen_) ProblemPlayerDialog::Restore();
}

// A second ET_Stop finds shown_ at 0 and does nothing, so the parent gets ET_Stopped once per
// showing. This matters because a button's own stop and one from outside can both be queued.
void ControlPanel::Stop() {
  if (!shown_) return;
  ProblemPlayerDialog::Hide();
  AboutDialog::Close();
  for (ButtonControl* widget : {boxes_[0], boxes_[1], boxes_[2], newRoom_, resume_, problemPlayer_, exit_,
                                volumeDown_, volumeUp_, caption_})
    SendEventCode(widget, ET_Stop);
  mouse_->SetBounds(kNoMouseArea);
  shown_ = 0;
  busy_ = 0;
  layer_->HideCel(-1);
  PostEventCode(GetParent(), ET_Stopped);
  PostEventCode(GetParent(), ET_TakeFocus);
  SetActive(0);
}

// how is 1 for on, 0 for off and -1 to flip; another value keeps the state but applies and saves
// it again.
void ControlPanel::SetBox(int box, int32_t how) {
  if (!shown_) return;
  int16_t on = on_[box];
  if (how == 1 || how == 0) on = static_cast<int16_t>(how);
  if (how == -1) on = on ? 0 : 1;
  on_[box] = on;
  // A click has already changed the box, so only a change from elsewhere, such as the keyboard,
  // needs to be shown. The comparison also ends the circle of SetChecked, checked event and
  // SetBox.
  if (boxes_[box]->IsChecked() != on) boxes_[box]->SetChecked(on);
  const int16_t muted = on ? 0 : 1;
  if (box == kHostVoice) SetHostVoiceMuted(muted);
  if (box == kMusic) SetMusicMuted(muted);
  if (box == kEffects) SoundEffectSet::SetEffectsMuted(muted);
  GetGameClientServices()->SetPlayerSettingInt(kSettingKeys[box], on);
}

void ControlPanel::SetHostVoice(int32_t how) { SetBox(kHostVoice, how); }
void ControlPanel::SetMusic(int32_t how) { SetBox(kMusic, how); }
void ControlPanel::SetSoundEffects(int32_t how) { SetBox(kEffects, how); }

void ControlPanel::VolumeUp() {
  if (!shown_) return;
  if (step_ < kSteps - 1) ++step_;
  // -1 lies outside the steps, so ShowVolume keeps step_ as just set. At the top step nothing is
  // added, but the picture is shown and the setting saved again.
  ShowVolume(-1);
}

void ControlPanel::VolumeDown() {
  if (!shown_) return;
  if (step_ > 0) --step_;
  ShowVolume(-1);
}

void ControlPanel::ShowVolume(int32_t step) {
  if (!shown_) return;
  if (step >= 0 && step < kSteps) step_ = step;
  layer_->HideCel(kVolumeCel);
  layer_->ShowCel(kVolumeCel, static_cast<int16_t>(kFirstVolumeFrame + step_), kEntryHoldAtEnd,
                  static_cast<int16_t>(depthTop_), kCelRate, xPoint());
  SetVolumeStep(step_);
}

// Unchecks the refused button, which its checked event has already left pressed in, so it does not
// stay down for an action that never ran.
bool ControlPanel::Refuse(ButtonControl* button) {
  if (shown_ && !busy_) return false;
  button->SetChecked(0);
  return true;
}

void ControlPanel::NewRoom() {
  if (Refuse(newRoom_)) return;
  busy_ = 1;
  PostEventCode(GetParent(), ET_NewRoom);
  // The game client acts on the request only in a room; the panel closes
  // either way, so it is never left busy with the request dropped.
  PostEventCode(this, ET_Stop);
}

void ControlPanel::Resume() {
  if (Refuse(resume_)) return;
  // busy_ stays set until Stop has run, so a second button pressed before the queued ET_Stop
  // arrives is refused.
  busy_ = 1;
  PostEventCode(this, ET_Stop);
}

void ControlPanel::ProblemPlayer() {
  if (Refuse(problemPlayer_)) return;
  // Set before Open, so a notice that arrives from within it finds the flags ready and is not
  // overwritten afterwards. busy_ stays 0, as the panel itself is not closing.
  dialogOpen_ = 1;
  dialogCancelled_ = 0;
  if (!ProblemPlayerDialog::Open(GetMainWindowHandle(), &ControlPanel::OnProblemPlayerDialog, this)) {
    // No dialog came up: the panel must not wait for its notices.
    dialogOpen_ = 0;
    problemPlayer_->SetChecked(0);
  }
}

void ControlPanel::Exit() {
  if (Refuse(exit_)) return;
  busy_ = 1;
  GetScreenHost()->Close();
  // As with a new room: a quit request the game client drops must not leave
  // the panel busy.
  PostEventCode(this, ET_Stop);
}

// OK and cancel both only ask the dialog to close; the work waits for PROBLEM_NOTICE_CLOSED. That
// notice does not tell how the dialog ended, so cancel leaves its mark in dialogCancelled_, and
// ProblemPlayer clears it before the next dialog.
void ControlPanel::OnProblemPlayerDialog(int32_t notice, int32_t, EventHandler* owner) {
  auto* panel = dynamic_cast<ControlPanel*>(owner);
  if (!panel) return;
  switch (notice) {
    case PROBLEM_NOTICE_OK:
      ProblemPlayerDialog::Close(1);
      break;
    case PROBLEM_NOTICE_CANCEL:
      panel->dialogCancelled_ = 1;
      ProblemPlayerDialog::Close(1);
      break;
    case PROBLEM_NOTICE_CLOSED:
      panel->dialogOpen_ = 0;
      if (panel->dialogCancelled_) {
        panel->problemPlayer_->SetChecked(0);
      } else {
        Msg closed = EventArgs::MakeDialogClosed();
        panel->PostEvent(panel, closed);
      }
      break;
    default:
      break;
  }
}

// Checking the button raises the same checked event as a click, so a key runs the same method with
// the same refusals.
void ControlPanel::Press(ButtonControl* button) {
  if (!busy_) button->SetChecked(1);
}

void ControlPanel::OnKey(int16_t key) {
  if (!shown_ || dialogOpen_) return;
  // The game's pump hands the panel every key, also those typed into the
  // About dialog: while it has the keyboard they are its own. '/' and '?'
  // close it there, and no other key acts (an 'x' would leave the game).
  if (AboutDialog::HasKeyboard()) {
    if (key == '/' || key == '?') AboutDialog::Close();
    return;
  }
  switch (key) {
    case 13:
    case 27:
    case 'R':
    case 'r':
      Press(resume_);
      break;
    case KEY_UP:
    case KEY_RIGHT:
    case KEY_PAGE_UP:
    // '=' and '_' share their keys with '+' and '-' on a US keyboard, so the volume works with or
    // without Shift.
    case '+':
    case '=':
      VolumeUp();
      break;
    case KEY_DOWN:
    case KEY_LEFT:
    case KEY_PAGE_DOWN:
    case '-':
    case '_':
      VolumeDown();
      break;
    case 'H':
    case 'h':
      SetHostVoice(-1);
      break;
    case 'M':
    case 'm':
      SetMusic(-1);
      break;
    case 'S':
    case 's':
      SetSoundEffects(-1);
      break;
    case 'N':
    case 'n':
      Press(newRoom_);
      break;
    case 'P':
    case 'p':
      Press(problemPlayer_);
      break;
    case 'E':
    case 'e':
    case 'Q':
    case 'q':
    case 'X':
    case 'x':
      Press(exit_);
      break;
    case '/':
    case '?':
      AboutDialog::Show(GetMainWindowHandle());
      break;
    default:
      break;
  }
}

int ControlPanel::HandleEvent(Msg& event) {
  EventHandler* sender = event.GetSender();
  switch (event.GetCode()) {
    case ET_Start:
      if (layer_) Start();
      break;
    case ET_Started:
      for (int box = 0; box < 3; ++box)
        if (sender == boxes_[box]) started_[box] = 1;
      // Only the three boxes are waited for, though all the widgets were started. Once shown_ is
      // set, a further ET_Started does not announce the panel to the parent again.
      if (!shown_ && started_[0] && started_[1] && started_[2]) {
        shown_ = 1;
        // Must follow shown_ = 1, since ShowVolume returns at once before that.
        ShowVolume(GetVolumeStep());
        PostEventCode(GetParent(), ET_Started);
      }
      break;
    case ET_Stop:
      Stop();
      break;
    case ET_ButtonPressed:
      if (sender == volumeDown_) VolumeDown();
      if (sender == volumeUp_) VolumeUp();
      break;
    case ET_ButtonChecked:
      if (sender == newRoom_) NewRoom();
      if (sender == resume_) Resume();
      if (sender == problemPlayer_) ProblemPlayer();
      if (sender == exit_) Exit();
      for (int box = 0; box < 3; ++box)
        if (sender == boxes_[box]) SetBox(box, 1);
      break;
    case ET_ButtonUnchecked:
      for (int box = 0; box < 3; ++box)
        if (sender == boxes_[box]) SetBox(box, 0);
      break;
    case ET_FocusLost:
      // While the panel is up it takes the keyboard back whenever it loses it. Stop clears shown_
      // before it asks the parent to take the focus, so that focus is not fetched back.
      if (shown_ && sender == focus_) focus_->TakeFocus();
      break;
    case ET_DialogClosed:
      PostEvent(GetParent(), event);
      break;
    case ET_Key:
      if (sender == focus_) OnKey(EventArgs::Key(event));
      break;
    default:
      break;
  }
  return EventHandler::HandleEvent(event);
}
