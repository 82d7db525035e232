/*
 * Drives the category choice from events: HandleEvent keeps a few flags and passes the work to
 * small handlers that change the buttons, the two text lines or the countdown. ET_Start clears the
 * roles, so the chooser has to be named after it, and before the list items, whose buttons take
 * their kind from that role. A click and a typed number both end in OnChoice, which sends the
 * answer; Taking() guards both ways. Leaving takes two events: ET_Stop starts the panel's exit,
 * and that cel's cue reports ET_Stopped.
 */
#include "game/screens/rounds/CategoryScreen.h"

#include <cstring>
#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xText.h"
#include "duvo/gfx/AnimationList.h"
#include "duvo/gfx/StyledTextFields.h"
#include "duvo/media/SharedConstants.h"
#include "game/net/GameProtocol.h"
#include "game/net/PlayerDBService.h"
#include "game/screens/presentation/Backdrop.h"
#include "game/screens/presentation/ClipSequencer.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/rounds/RoundScreenHelpers.h"
#include "game/screens/rounds/TypedChoice.h"
#include "game/screens/widgets/ButtonControl.h"
#include "game/screens/widgets/ButtonGrid.h"
#include "game/screens/widgets/ButtonStyle.h"
#include "game/screens/widgets/CountdownTimer.h"

namespace {
// The panel enters and leaves on separate cels, so the index in ET_CelCue tells which of the two
// movements has reached its cue.
constexpr int16_t kPanelInCel = 0, kPanelOutCel = 1, kHeadingCel = 2;
constexpr int16_t kHeadingField = 166, kInstructionField = 167;
constexpr int32_t kChooseClip = 1215;
constexpr const char* kStyle = "Categories";
constexpr const char* kPressedStyle = "CategoriesPressed";


// Both styles share the picture and frames and differ only in label colour, so changing a button's
// style marks it without touching its kind or checked state.
void MakeStyle(const char* name, xColor label) {
  ButtonStyle* style = GetButtonStyle(name);
  style->SetPictureId(CategoryScreen::kPicture);
  style->SetStateFrames(17, 19, -1, -1, -1, -1);
  style->SetLabelStyle(4, 24, 0, label, 1);
  style->SetState5LabelOffset(xPoint(2, 5));
  style->SetState3LabelOffset(xPoint(0, 3));
}
}  // namespace

CategoryScreen::~CategoryScreen() {
  delete grid_;
  delete countdown_;
  delete clips_;
  delete layer_;
  delete backdrop_;
  delete protocol_;
}

void CategoryScreen::Build() {
  protocol_ = xMadeOrRaise(new (std::nothrow) GameProtocol(this, false));
  backdrop_ = xMadeOrRaise(new (std::nothrow) Backdrop(this, 0));
  layer_ = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 0));
  layer_->Load(kPicture, crectDefaultBounds, 0, nullptr);
  if (StyledTextFields* fields = GetStyledTextFields()) {
    fields->SetTextColor(kHeadingField, xColor(255, 255, 255));
    fields->SetTextColor(kInstructionField, xColor(255, 255, 255));
  }
  clips_ = xMadeOrRaise(new (std::nothrow) ClipSequencer(this));
  clips_->Init();
  clips_->AddClip(static_cast<int16_t>(kChooseClip));
  countdown_ = xMadeOrRaise(new (std::nothrow) CountdownTimer(this));
  countdown_->Create(10, 1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  MakeStyle(kStyle, xColor(170, 0, 0));
  MakeStyle(kPressedStyle, xColor(119, 0, 0));
  grid_ = xMadeOrRaise(new (std::nothrow) ButtonGrid(this));
  // The grid is four by one, hence GetButton(i, 0) with i from 0 to 3 throughout.
  grid_->Setup(kChoices, 1, kChoices, kPicture, 9, 2, 2610, 10, 0, 0, 0, 0, kStyle, 0);
}

const char* CategoryScreen::GetHeading() const { return FieldText(kHeadingField); }

const char* CategoryScreen::GetInstruction() const { return FieldText(kInstructionField); }

// A null leaves that line's text as it was; the time-up notice uses this to keep the heading.
void CategoryScreen::SetLines(const char* heading, const char* instruction) {
  if (heading) layer_->SetText(kHeadingField, heading);
  if (instruction) layer_->SetText(kInstructionField, instruction);
  layer_->RedrawCel(kPanelInCel);
  layer_->RedrawCel(kHeadingCel);
}

void CategoryScreen::SetButtonsKind(int32_t kind) {
  for (int32_t i = 0; i < kChoices; ++i)
    if (ButtonControl* button = grid_->GetButton(i, 0)) button->SetKind(kind);
}

void CategoryScreen::SetButtonsStyle(const char* style) {
  for (int32_t i = 0; i < kChoices; ++i)
    if (ButtonControl* button = grid_->GetButton(i, 0)) button->SetStyle(style);
}

// The nick must equal the player's own exactly, case included. Only this branch opens canChoose_,
// so for a watcher it stays 0 from ET_Start on.
void CategoryScreen::OnChooser(const char* nick) {
  chooser_ = std::strcmp(nick, protocol_->GetOwnNick()) == 0 ? 1 : 0;
  if (chooser_) {
    canChoose_ = 1;
    SetLines("Pick a Category", "Please choose the next category.");
    clips_->Play(kChooseClip);
    return;
  }
  char name[64];
  PlayerDBService::GetName(nick, name, sizeof name);
  char shown[64];
  // Quotes are unescaped for display only; the nick itself was compared above as received.
  xUnescapeQuotes(name, shown, sizeof shown);
  xString line = "Please wait while ";
  line += shown;
  line += " chooses the next category.";
  SetLines("Categories", line.c_str());
}

// Argument 1 is the button's index and argument 2 its label. An index without a button drops the
// item.
void CategoryScreen::OnItem(Msg& event) {
  ButtonControl* button = grid_->GetButton(EventArgs::UShortArg(event, 1), 0);
  if (!button) return;
  button->SetKind(chooser_ ? ButtonControl::kRadio : ButtonControl::kInert);
  button->SetLabel(EventArgs::TextArg(event, 2));
}

void CategoryScreen::OnChoice(Msg& event) {
  if (!Taking()) return;
  const int32_t index = EventArgs::ButtonId(event);
  ButtonControl* button = grid_->GetButton(index, 0);
  if (!button) return;
  // A check not made by the user's own click came from a typed command, so the chat gets the
  // confirmation.
  if (EventArgs::ButtonByUser(event) == 0) PostChatNotice(this, GetParent(), *protocol_, "Category was accepted");
  Msg response(ET_Response);
  // The response carries kind 3, the button index counted from 0, and the round number: a typed
  // "2" goes out as index 1.
  response.SetParamLong(0, 3);
  response.SetParamUShort(1, static_cast<uint16_t>(index));
  response.SetParamUShort(2, protocol_->GetRoundNumber());
  PostEvent(protocol_, response);
  button->SetStyle(kPressedStyle);
}

// Typed numbers count from 1, so 1 to 4 map to buttons 0 to 3; 0 or 5 gets a notice and sends
// nothing.
void CategoryScreen::OnTyped(const char* text) {
  if (!Taking()) return;
  int32_t n = 0;
  if (!ReadTypedNumber(text, &n)) {
    PostChatNotice(this, GetParent(), *protocol_, InvalidChoiceText(text).c_str());
    return;
  }
  if (n < 1 || n > kChoices) {
    PostChatNotice(this, GetParent(), *protocol_, InvalidChoiceText(n).c_str());
    return;
  }
  ButtonControl* button = grid_->GetButton(n - 1, 0);
  if (!button) return;
  if (button->IsChecked()) {
    // Checked already, the button tells nothing: the choice is sent again.
    Msg again = EventArgs::MakeButtonCheck(ET_ButtonChecked, n - 1, 0, 0);
    OnChoice(again);
  } else {
    // Nothing is sent here: the button's ET_ButtonChecked comes back through the grid and reaches
    // OnChoice.
    button->SetChecked(1);
  }
}

int CategoryScreen::HandleEvent(Msg& event) {
  EventHandler* from = event.GetSender();
  switch (event.GetCode()) {
    case ET_Start:
      // A start from one of the screen's own parts is no request to show it, and taking it would
      // wipe the roles.
      if (from == grid_ || from == countdown_ || from == protocol_) break;
      shown_ = 1;
      leaving_ = 0;
      canChoose_ = chooser_ = 0;
      SetActive(1);
      ApplyResourceReplacements();
      PostEventCode(GetParent(), ET_Started);
      break;
    case ET_StartCategories:
      if (shown_) OnChooser(EventArgs::TextArg(event, 3));
      break;
    case ET_StartList:
      if (shown_ && EventArgs::IntArg(event) == LIST_CATEGORY) {
        layer_->HideCel(-1);
        layer_->ShowCel(kPanelInCel, 1, kEntryHoldAtEnd, 0, kCelRate, xPoint());
      }
      break;
    case ET_ListItem:
      if (shown_ && EventArgs::IntArg(event) == LIST_CATEGORY) OnItem(event);
      break;
    case ET_EndList:
      if (!shown_ || EventArgs::IntArg(event) != LIST_CATEGORY) break;
      PostEventCode(grid_, ET_Start);
      // Only the chooser gets a running countdown, set to the time the protocol says is left in
      // the phase.
      if (chooser_) {
        SendEventCode(countdown_, ET_Start);
        countdown_->Start(protocol_->GetPhaseTimeLeft(true));
      }
      break;
    case ET_CelCue:
      if (from != layer_) break;
      if (EventArgs::CelIndex(event) == kPanelInCel && shown_) {
        layer_->ShowCel(kHeadingCel, 21, kEntryHoldAtEnd, 1, kCelRate, xPoint());
      } else if (EventArgs::CelIndex(event) == kPanelOutCel && leaving_) {
        leaving_ = 0;
        PostEventCode(GetParent(), ET_Stopped);
        layer_->HideCel(-1);
        ApplyResourceReplacements();
        SetActive(0);
      }
      break;
    case ET_ButtonChecked:
      if (from == grid_) OnChoice(event);
      break;
    case ET_ButtonUnchecked:
      // Once time is up Taking() is false, and the last choice keeps its pressed look until
      // ET_Stop.
      if (from == grid_ && Taking())
        if (ButtonControl* button = grid_->GetButton(EventArgs::ButtonId(event), 0)) button->SetStyle(kStyle);
      break;
    case ET_ChatCommand:
      if (EventArgs::IntArg(event) == 2) OnTyped(EventArgs::TextArg(event, 1));
      break;
    case ET_TimerExpired:
      if (from != countdown_) break;
      // Clearing canChoose_ closes the mouse and the typed way together, whatever the buttons
      // still report.
      canChoose_ = 0;
      SetLines(nullptr, "Time is up!");
      SetButtonsKind(ButtonControl::kInert);
      break;
    case ET_Stop:
      if (!shown_) {
        // A hidden screen answers at once, unless its exit is still running; then the panel's cue
        // gives the answer.
        if (!leaving_) PostEventCode(GetParent(), ET_Stopped);
        break;
      }
      layer_->HideCel(-1);
      layer_->ShowCel(kPanelOutCel, 5, kEntryHoldAtEnd, 0, kCelRate, xPoint());
      if (chooser_) SendEventCode(countdown_, ET_Stop);
      shown_ = canChoose_ = 0;
      leaving_ = 1;
      // The plain style is put back so that the next showing doesn't open with a button still
      // marked as chosen.
      SetButtonsStyle(kStyle);
      SendEventCode(grid_, ET_Stop);
      break;
    default:
      break;
  }
  return GameScreen::HandleEvent(event);
}
