// The room chooser's pages and the player's input: kind and mode, buttons,
// keys, the idle time-out and finding a friend.
#include <cstring>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xText.h"
#include "duvo/core/xTimerService.h"
#include "duvo/gfx/AnimationList.h"
#include "game/core/GameClientServices.h"
#include "game/core/GameStrings.h"
#include "game/net/GameProtocol.h"
#include "game/screens/presentation/KeyboardFocus.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/room/ChooseGameScreen.h"
#include "game/screens/room/ChooseGameStrings.h"
#include "game/screens/widgets/ButtonControl.h"
#include "game/screens/widgets/ScrollingListBox.h"
#include "game/screens/widgets/TextEntryField.h"

namespace {
// The title panel of the find page: the other pages' title without the kind
// of game's heading, whose radios the find page does not show.
constexpr int16_t kFindPageTitleFrame = 25;

// True for a change between pages a and b in either direction, so a button that both pages show
// can stay up across it.
bool keeps(int32_t from, int32_t to, int32_t a, int32_t b) { return (from == a && to == b) || (from == b && to == a); }
}  // namespace

// Which buttons go depends on the pair of pages, not on the old page alone. Cels 1 to 8 go on
// every change except cel 7, which is left as it is. With kNoPage as the old page it does nothing.
void ChooseGameScreen::HidePage(int32_t old, int32_t next) {
  if (old == kNoPage) return;
  for (int16_t cel = 1; cel <= 8; ++cel)
    if (cel != 7) layer_->HideCel(cel);
  if (!keeps(old, next, kOptions, kRoomList) && !keeps(old, next, kRoomList, kFindFriend))
    HideButton(back_, backShown_);
  if (!keeps(old, next, kOptions, kRoomList)) {
    HideButton(radios_[kRadioClean], radioShown_[kRadioClean]);
    HideButton(radios_[kRadioAdult], radioShown_[kRadioAdult]);
    HideContinue();
  }
  if (old == kOptions)
    for (int32_t r = kRadioChooseForMe; r <= kRadioFindFriends; ++r) HideButton(radios_[r], radioShown_[r]);
  if (old == kRoomList) {
    // The flag keeps ET_Start and ET_Stop to the list box in pairs: ShowPage starts it only while
    // the flag is 0, and here it is stopped only while the flag is 1. entryShown_ does the same
    // for the text field.
    if (listShown_) {
      listShown_ = 0;
      PostEventCode(list_, ET_Stop);
    }
    listHidden_ = 1;
    HideButton(findFriends_, findFriendsShown_);
  }
  if (old == kFindFriend) {
    HideButton(find_, findShown_);
    HideButton(chooseRoom_, chooseRoomShown_);
    HideButton(goTo_, goToShown_);
    if (entryShown_) {
      entryShown_ = 0;
      PostEventCode(entry_, ET_Stop);
    }
    ClearRoomInfo();
  }
}

// Hiding must come before showing: HidePage hides cels that the new page uses again, such as cel
// 1, and would take down the new picture if it ran last. page_ changes between the two, so
// ApplyKind, ApplyMode and the other calls below already run with the new page as the current one.
void ChooseGameScreen::ShowPage(int32_t page) {
  const int32_t old = page_;
  previousPage_ = old;
  HidePage(old, page);
  page_ = page;
  const auto show = [&](int16_t cel, int16_t frame, int32_t depth) {
    layer_->ShowCel(cel, frame, kEntryHoldAtEnd, static_cast<int16_t>(depth_ + depth), kCelRate, xPoint());
  };
  switch (page) {
    case kOptions:
      show(1, 3, 1);
      show(kOptionsPanelCel, 5, 1);
      // Cel 8 comes up only while the list is not complete, and not when the player came here with
      // the back button; OnButtonClicked holds returningByBack_ at 1 just for the length of that
      // call.
      if (!returningByBack_ && !listComplete_) show(8, 43, 2);
      ShowButton(radios_[kRadioClean], radioShown_[kRadioClean]);
      ShowButton(radios_[kRadioAdult], radioShown_[kRadioAdult]);
      ApplyKind(kind_, false);
      for (int32_t r = kRadioChooseForMe; r <= kRadioFindFriends; ++r) ShowButton(radios_[r], radioShown_[r]);
      ApplyMode(mode_, false);
      if (!rooms_.Empty()) ShowContinue();
      break;
    case kRoomList:
      // Set before ApplyKind, which reads the mode. In this mode it leaves the continue button up
      // as long as some room is held, even if none can be picked for the player, and it gives no
      // no-room message.
      mode_ = kLetMeChoose;
      show(1, 3, 1);
      show(5, 7, 1);
      PlayClipOnce(1225);
      listHidden_ = 0;
      if (!listShown_) {
        listShown_ = 1;
        PostEventCode(list_, ET_Start);
      }
      RefreshList(false);
      ShowButton(radios_[kRadioClean], radioShown_[kRadioClean]);
      ShowButton(radios_[kRadioAdult], radioShown_[kRadioAdult]);
      ApplyKind(kind_, false);
      if (old != kFindFriend) ShowButton(back_, backShown_);
      ShowButton(findFriends_, findFriendsShown_);
      SelectRow(0);
      break;
    case kFindFriend:
      show(1, kFindPageTitleFrame, 1);
      show(kOptionsPanelCel, 5, 1);
      if (old != kRoomList) ShowButton(back_, backShown_);
      ShowButton(find_, findShown_);
      ShowButton(chooseRoom_, chooseRoomShown_);
      ClearRoomInfo();
      if (!entryShown_) {
        entryShown_ = 1;
        PostEventCode(entry_, ET_Start);
      }
      // FindFriend disables the field until an answer comes, and an answer that arrives on another
      // page is dropped before it can enable the field again. Without this, a player who left in
      // mid-search would come back to a field that takes no input.
      PostEventCode(entry_, ET_EnableInput);
      PostEventCode(entry_, ET_TakeFocus);
      idleMs_ = kLongIdleMs;
      PlayClipOnce(1244);
      break;
    default:
      break;
  }
}

// The upper bound is applied first, then the lower one, so an empty list ends at row 0 and not at
// -1: with 0 rows last is -1, row 0 becomes -1 and is then raised to 0. Callers may thus pass
// targets beyond either end, as the page keys do.
void ChooseGameScreen::SelectRow(int32_t row) {
  const int32_t last = list_->GetRowCount() - 1;
  if (row > last) row = last;
  if (row < 0) row = 0;
  list_->SetSelection(row);
  list_->SetDirty();
}

// byUser decides only about the sound clip; the keys and ShowPage pass false. It also runs with
// the kind unchanged, to set the radios and the continue button again; RefreshList is then told
// that nothing changed.
void ChooseGameScreen::ApplyKind(int32_t kind, bool byUser) {
  if (kind == kAdult && !radios_[kRadioAdult]) return;  // children have no adult rooms
  if (radios_[kRadioClean]) radios_[kRadioClean]->SetChecked(kind == kClean ? 1 : 0);
  if (radios_[kRadioAdult]) radios_[kRadioAdult]->SetChecked(kind == kAdult ? 1 : 0);
  if (byUser) PlayClipOnce(kind == kClean ? 1221 : 1216);
  const bool changed = kind != kind_;
  kind_ = kind;
  RefreshList(changed);
  const bool canPick = PickRoom(!listComplete_) != nullptr;
  if (canPick && !continueShown_) {
    ShowContinue();
    RestartIdle();
  } else if (!canPick && !(mode_ == kLetMeChoose && !rooms_.Empty())) {
    HideContinue();
  }
  // The message waits for the whole list: until then a fitting room may still arrive.
  if (mode_ == kChooseForMe && listComplete_ && !canPick) NoRoomMessage();
}

void ChooseGameScreen::ApplyMode(int32_t mode, bool byUser) {
  mode_ = mode;
  // The loop takes the mode values to be 0 to 2 in the order of the three mode radios; a new mode
  // or a reordered radio has to keep the two in step.
  for (int32_t m = 0; m < 3; ++m)
    if (radios_[kRadioChooseForMe + m]) radios_[kRadioChooseForMe + m]->SetChecked(m == mode ? 1 : 0);
  switch (mode) {
    case kChooseForMe: {
      if (byUser) PlayClipOnce(1223);
      const bool canPick = PickRoom(!listComplete_) != nullptr;
      if (!canPick) HideContinue();
      if (!listComplete_ || canPick) {
        RestartIdle();
      } else {
        NoRoomMessage();
      }
      break;
    }
    case kLetMeChoose:
      if (byUser) PlayClipOnce(1217);
      if (!rooms_.Empty()) {
        ShowContinue();
      } else {
        HideContinue();
      }
      RestartIdle();
      break;
    case kFindFriends:
      if (byUser) PlayClipOnce(1243);
      ShowContinue();
      RestartIdle();
      break;
    default:
      break;
  }
}

// A click arrives in two steps: OnButtonClicked marks it in userAction_, then the check change
// reaches this method, which uses the mark up. The click therefore has to come first.
void ChooseGameScreen::OnButtonChecked(EventHandler* sender) {
  if (!started_) return;
  // Checks made by the chooser itself come back here too; only the player's
  // clicks change the kind or the mode.
  if (!userAction_) return;
  // Cleared before the Apply calls: they check radios themselves, and those changes must not be
  // taken for another click.
  userAction_ = 0;
  if (sender == radios_[kRadioClean]) ApplyKind(kClean, true);
  if (radios_[kRadioAdult] && sender == radios_[kRadioAdult]) ApplyKind(kAdult, true);
  if (sender == radios_[kRadioChooseForMe]) ApplyMode(kChooseForMe, true);
  if (sender == radios_[kRadioLetMeChoose]) ApplyMode(kLetMeChoose, true);
  if (sender == radios_[kRadioFindFriends]) ApplyMode(kFindFriends, true);
}

void ChooseGameScreen::OnButtonClicked(EventHandler* sender) {
  if (!started_) return;
  if (continueShown_ || page_ == kFindFriend) RestartIdle();
  for (ButtonControl* radio : radios_)
    if (radio && sender == radio) {
      userAction_ = 1;
      return;
    }
  if (sender == back_) {
    if (page_ == kFindFriend) ChosenRoomRecord().Clear();
    returningByBack_ = 1;
    ShowPage(kOptions);
    returningByBack_ = 0;
    if (selectionUnusable_) {
      selectionUnusable_ = 0;
      ShowContinue();
    }
  } else if (sender == continue_) {
    if (mode_ == kChooseForMe) {
      Choose(nullptr);
    } else if (mode_ == kLetMeChoose) {
      if (page_ == kRoomList) {
        Choose(nullptr);
      } else {
        idleMs_ = kLongIdleMs;
        ShowPage(kRoomList);
        PostEventCode(this, ET_ListSelect);
      }
    } else {
      ShowPage(kFindFriend);
    }
  } else if (sender == findFriends_) {
    ShowPage(kFindFriend);
  } else if (sender == find_) {
    FindFriend();
  } else if (sender == goTo_) {
    Choose(&ChosenRoomRecord());
  } else if (sender == chooseRoom_) {
    idleMs_ = kLongIdleMs;
    ShowPage(kRoomList);
    PostEventCode(this, ET_ListSelect);
  }
}

void ChooseGameScreen::OnKey(int16_t key) {
  if (!started_ || closing_) return;
  if (continueShown_ || page_ == kFindFriend) RestartIdle();
  if (page_ == kFindFriend) {
    if (key == 13) {
      if (goToShown_) {
        Choose(&ChosenRoomRecord());
      } else {
        FindFriend();
      }
      return;
    }
    // These keys do not change the typed name. Any other key is taken as an edit, so the room
    // found for the old name is withdrawn. The range test relies on the numeric order of the key
    // codes.
    if (key == 9 || (key >= KEY_UP && key <= KEY_INSERT) || key == KEY_HOME || key == KEY_END) return;
    SetStatus("");
    HideButton(goTo_, goToShown_);
    return;
  }
  const int32_t selection = list_->GetSelection();
  const int32_t last = list_->GetRowCount() - 1;
  int32_t target = -1;
  switch (key) {
    case 13:
      if (continueShown_ && !selectionUnusable_) OnButtonClicked(continue_);
      return;
    case KEY_UP: target = selection - 1; break;
    case KEY_DOWN: target = selection + 1; break;
    case KEY_PAGE_UP: target = selection - kPageRows; break;
    case KEY_PAGE_DOWN: target = selection + kPageRows; break;
    case KEY_HOME: target = 0; break;
    case KEY_END:
      SelectRow(last);
      target = last - kPageRows;
      break;
    case 'A': case 'a': if (radios_[kRadioAdult]) ApplyKind(kAdult, false); return;
    case 'B': case 'b': if (backShown_) OnButtonClicked(back_); return;
    case 'C': case 'c': if (page_ == kOptions) ApplyMode(kChooseForMe, false); return;
    case 'F': case 'f': if (page_ == kOptions) ApplyMode(kFindFriends, false); return;
    case 'K': case 'k': ApplyKind(kClean, false); return;
    case 'L': case 'l': if (page_ == kOptions) ApplyMode(kLetMeChoose, false); return;
    default: return;
  }
  // The letters have returned by now; only moves of the selection get here. SelectRow brings the
  // target into range, so Up on row 0 asks for -1 and stays on row 0.
  SelectRow(target);
  SendEventCode(this, ET_ListSelect);
}

void ChooseGameScreen::OnIdle() {
  if (closing_ || !continueShown_) return;
  if (page_ == kFindFriend) {
    if (goToShown_) {
      Choose(&ChosenRoomRecord());
    } else {
      mode_ = kChooseForMe;
      Choose(nullptr);
    }
    return;
  }
  // A room the player has highlighted on the list page is taken as his choice; otherwise one is
  // picked for him. An empty list has no room behind row 0, so it falls to the second case.
  if (rooms_.RoomOfRow(list_->GetSelection()) && page_ == kRoomList) {
    mode_ = kLetMeChoose;
  } else {
    mode_ = kChooseForMe;
  }
  Choose(nullptr);
}

void ChooseGameScreen::FindFriend() {
  if (!lobbyLoggedOn_ || !entry_->GetTextLength()) return;
  char name[64];
  entry_->GetText(name, sizeof name);
  char escaped[130];
  xEscapeQuotes(name, escaped, sizeof escaped);
  Msg find = EventArgs::MakeFindPlayer(escaped);
  SendEvent(proxy_, find);
  PostEventCode(entry_, ET_DisableInput);
  HideButton(goTo_, goToShown_);
  // The last answer's room is not this one's: it would stand under "not found".
  ClearRoomInfo();
  SetStatus(GameString(STR_CG_SEARCHING).c_str());
}

void ChooseGameScreen::OnPlayerFound(const Msg& event) {
  if (page_ != kFindFriend) return;
  char name[130];
  xUnescapeQuotes(event.GetParamText(0), name, sizeof name);
  RoomListEntry room;
  room.Clear();
  EventArgs::CopyRecord(event, &room, sizeof room, 1);
  // A raw copy of the block: the choosing-a-room flag of this answer comes with it.
  const int16_t choosing = room.choosingRoom;
  // The cases are tried in order: a friend still choosing has no room to show, and an adult room's
  // details are kept from a player who is not an adult.
  if (choosing) {
    SetStatus((GameString(STR_CG_FRIEND_CHOOSING) + name + GameString(STR_CG_CHOOSING)).c_str());
    PlayClipOnce(1248);
  } else if (room.languageFilter == 0 && !GetGameClientServices()->IsAdult()) {
    SetStatus((GameString(STR_CG_FRIEND_ADULT) + name + GameString(STR_CG_IN_ADULT_ROOM)).c_str());
    PlayClipOnce(1248);
  } else {
    SetStatus("");
    SetPanelText(113, room.roomName);
    SetPanelText(114, room.players > 13 ? GameString(STR_CG_FULL).c_str() : xToString(room.players).c_str());
    SetPanelText(115, xToString(room.highScore).c_str());
    SetPanelText(116, room.modeText);
    SetPanelText(117, GameString(room.languageFilter ? STR_CG_KEEP_IT_CLEAN : STR_CG_ADULT).c_str());
    // Fourteen is the full room: 13 players show as 13 and get the go-to button, 14 show the full
    // text and get none.
    if (room.players < 14) {
      // Stored before the button comes up, because Enter and the button both pass this record to
      // Choose.
      ChosenRoomRecord() = room;
      goTo_->SetLabel((GameString(STR_CG_GO_TO) + room.roomName + GameString(STR_CG_GO_TO_END)).c_str());
      ShowButton(goTo_, goToShown_);
      PlayClipOnce(1245);
    } else {
      PlayClipOnce(1247);
    }
  }
  PostEventCode(entry_, ET_EnableInput);
  PostEventCode(entry_, ET_TakeFocus);
}

void ChooseGameScreen::OnPlayerNotFound(const Msg& event) {
  if (page_ != kFindFriend) return;
  char name[130];
  xUnescapeQuotes(event.GetParamText(0), name, sizeof name);
  SetStatus((GameString(STR_CG_NOT_FOUND) + name + GameString(STR_CG_NOT_FOUND_END)).c_str());
  PlayClipOnce(1246);
  PostEventCode(entry_, ET_EnableInput);
  PostEventCode(entry_, ET_TakeFocus);
}
