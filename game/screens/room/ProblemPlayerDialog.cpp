/*
 * Drives the dialog in which a player picks another player to ignore or complain about. All of it
 * works on one file-wide state, so one dialog can be open at a time, and the view behind it comes
 * from a replaceable factory. Open resets the state and makes the view, OnInitDialog fills it,
 * OnCommand reacts to its controls, and Confirm turns the choices into an ignore command and a
 * complaint. OK and cancel are only reported through notify; closing is left to whoever calls
 * Close.
 */
#include "game/screens/room/ProblemPlayerDialog.h"

#include <cstring>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/EventHandler.h"
#include "duvo/core/xText.h"
#include "game/core/GameClientServices.h"
#include "game/core/xPump.h"
#include "game/net/GameProtocol.h"
#include "game/net/PlayerDBService.h"
#include "game/net/PlayerRecord.h"
#include "game/screens/presentation/ScreenHost.h"
#include "game/screens/room/ChatBox.h"
#include "game/screens/room/ChatInputLine.h"
#include "game/screens/room/RoomPlayers.h"

namespace {

// Combo-box notice of a new selection.
constexpr int32_t kSelectionChanged = 1;
constexpr size_t kShownNameLength = 63;

// view is set exactly while the dialog counts as open. notify and owner outlast it, so Close can
// still report after the view has moved to stale.
struct DialogState {
  ProblemPlayerViewFactory factory = &MakeProblemPlayerWindow;
  std::unique_ptr<ProblemPlayerView> view;
  // A view closed from inside its own notice lives on until the next Open.
  std::unique_ptr<ProblemPlayerView> stale;
  ProblemPlayerDialog::Notify notify = nullptr;
  EventHandler* owner = nullptr;
  int32_t lastSelection = -1;
  int32_t resource = 0;
  bool closing = false;
  // The nickname of each combo-box entry: names may differ only in case.
  xVector<xString> nicks;
  char description[ProblemPlayerDialog::kDescriptionSize] = {};
};
DialogState state;

void Tell(int32_t notice) {
  if (state.notify) state.notify(notice, 0, state.owner);
}

xString Cut(const xString& text, size_t length) { return text.size() > length ? text.substr(0, length) : text; }

// The player the OK stands for: the chosen entry's own, unless its text was
// typed over; a typed name prefers a player of exactly that case.
PlayerRecord* ChosenPlayer(int32_t index, const xString& name) {
  // The entry is cut to the same length as name; otherwise a nickname longer than the limit would
  // not match its own entry and would be taken for typed text.
  if (index >= 0 && index < static_cast<int32_t>(state.nicks.size()) && state.view &&
      Cut(state.view->GetEntryText(index), ProblemPlayerDialog::kNameSize - 1) == name)
    return PlayerDBService::FindByNick(state.nicks[static_cast<size_t>(index)].c_str());
  char escaped[ProblemPlayerDialog::kNameSize];
  xEscapeQuotes(name.c_str(), escaped, sizeof escaped);
  return FindPlayerByTypedName(escaped);
}

// An unknown player or a missing chat box counts as not ignored.
bool ChatBoxIgnores(const PlayerRecord* player) {
  ChatBox* box = GetScreenHost()->GetChatBox();
  return player && box && box->IsIgnored(player->nickname.c_str());
}

void Confirm() {
  ProblemPlayerView& view = *state.view;
  const int32_t index = view.GetSelection();
  // Nothing is reported in this case, so the dialog stays up for another try.
  if (index < 0) {
    view.ShowError(ProblemPlayerDialog::kNoSelectionText, ProblemPlayerDialog::kNoSelectionCaption);
    view.Focus(PROBLEM_ITEM_PLAYER);
    return;
  }
  const xString name = Cut(view.GetItemText(PROBLEM_ITEM_PLAYER), ProblemPlayerDialog::kNameSize - 1);
  const PlayerRecord* player = ChosenPlayer(index, name);
  EventHandler* owner = state.owner;
  // Sent only when the check box differs from the present state, because the same command both
  // starts and ends ignoring. For a player already ignored, a ticked box sends nothing and a
  // cleared one sends CHAT_IGNORE.
  if (view.IsChecked(PROBLEM_ITEM_IGNORE) != ChatBoxIgnores(player) && owner) {
    Msg ignore(ET_ChatCommand);
    ignore.SetParamLong(0, CHAT_IGNORE);
    ignore.SetParamString(1, name.c_str());
    if (EventHandler* client = GetScreenHost()->CommandTarget()) owner->SendEvent(client, ignore);
  }
  if (view.IsChecked(PROBLEM_ITEM_COMPLAIN) && owner) {
    // The reason stays 0 when no box is checked; if several were, the last test would win, so
    // Other gives 3.
    int32_t reason = 0;
    if (view.IsChecked(PROBLEM_ITEM_BAD_LANGUAGE)) reason = 1;
    if (view.IsChecked(PROBLEM_ITEM_HARASSMENT)) reason = 2;
    if (view.IsChecked(PROBLEM_ITEM_OTHER)) reason = 3;
    const xString typed = Cut(view.GetItemText(PROBLEM_ITEM_DESCRIPTION), sizeof state.description - 1);
    // The description travels in a quoted field: its quotes become
    // character 216, as the names' do, so it cannot end the field early.
    xEscapeQuotes(typed.c_str(), state.description, sizeof state.description);
    char who[ProblemPlayerDialog::kNameSize];
    xEscapeQuotes(name.c_str(), who, sizeof who);
    // An empty description is sent as the word NONE, so the field always has text.
    Msg complain = EventArgs::MakeComplain(GetGameClientServices()->GetGameTime(), reason, who,
                                           state.description[0] ? state.description : "NONE");
    if (GameProtocol* master = GameProtocol::GetMaster()) owner->PostEvent(master, complain);
  }
  // Told last, since the listener may close the dialog in answer. The view would then live on in
  // stale, which keeps the reference above valid until this returns.
  Tell(PROBLEM_NOTICE_OK);
}

}  // namespace

void SetProblemPlayerViewFactory(ProblemPlayerViewFactory factory) {
  state.factory = factory ? factory : &MakeProblemPlayerWindow;
}

bool ProblemPlayerDialog::IsOpen() { return state.view != nullptr; }
plat::HWND ProblemPlayerDialog::Window() { return state.view ? state.view->Window() : nullptr; }
int32_t ProblemPlayerDialog::Resource() { return state.view ? state.resource : 0; }

plat::HWND ProblemPlayerDialog::Open(plat::HWND parent, Notify notify, EventHandler* owner) {
  // An open dialog is replaced without telling its owner. Its view moves to stale and is freed on
  // the next line.
  if (state.view) Close(0);
  state.stale.reset();
  state.lastSelection = -1;
  state.notify = notify;
  state.owner = owner;
  // Cleared before the factory runs, so names that OnInitDialog adds while the window is being
  // made are kept.
  state.nicks.clear();
  // With fewer than two players there is nobody else to name, so the form is not used.
  const int32_t resource = PlayerDBService::CountPlayers() < 2 ? PROBLEM_NOBODY : PROBLEM_FORM;
  std::unique_ptr<ProblemPlayerView> view = state.factory(parent, resource);
  if (!view) return nullptr;
  state.view = std::move(view);
  state.resource = resource;
  state.view->Show();
  return state.view->Window();
}

// Takes the view as a parameter because Open stores it in state.view only after the factory has
// returned.
void ProblemPlayerDialog::OnInitDialog(ProblemPlayerView& view, int32_t resource) {
  xSetModelessDialog(view.Window());
  if (resource != PROBLEM_FORM) return;
  const char* own = GetGameClientServices()->GetNickname();
  for (int place = 0; place < PlayerDBService::CountPlayers(); ++place) {
    const PlayerRecord* player = PlayerDBService::GetPlayer(place);
    if (!player || player->playerName == own) continue;
    char shown[kShownNameLength + 1];
    xUnescapeQuotes(player->playerName.c_str(), shown, sizeof shown);
    // Entry and nickname are added together and skipped together, so the entry's index is also the
    // index in nicks. With the player himself first of three, the others become 0 and 1.
    view.AddPlayer(shown);
    state.nicks.push_back(player->nickname);
  }
  view.SetCheck(PROBLEM_ITEM_IGNORE, false);
  view.SetCheck(PROBLEM_ITEM_COMPLAIN, false);
  // A reason is chosen in advance, but the reasons and the description stay disabled until the
  // complaint box is ticked. Bad language is offered only with the language filter on.
  view.SetCheck(IsLanguageFilterOn() ? PROBLEM_ITEM_BAD_LANGUAGE : PROBLEM_ITEM_HARASSMENT, true);
  for (int32_t item : {PROBLEM_ITEM_BAD_LANGUAGE, PROBLEM_ITEM_HARASSMENT, PROBLEM_ITEM_OTHER, PROBLEM_ITEM_DESCRIPTION})
    view.Enable(item, false);
  state.description[0] = '\0';
}

void ProblemPlayerDialog::OnCommand(int32_t item, int32_t notification) {
  if (!state.view) return;
  ProblemPlayerView& view = *state.view;
  switch (item) {
    case PROBLEM_ITEM_PLAYER: {
      if (notification != kSelectionChanged) break;
      const int32_t index = view.GetSelection();
      // A repeated notice for the same entry is ignored, so it does not overwrite a tick the
      // player has just changed.
      if (index >= 0 && index < static_cast<int32_t>(state.nicks.size()) && index != state.lastSelection) {
        state.lastSelection = index;
        view.SetCheck(PROBLEM_ITEM_IGNORE, IsIgnored(index));
      }
      break;
    }
    case PROBLEM_ITEM_COMPLAIN: {
      const bool on = view.IsChecked(PROBLEM_ITEM_COMPLAIN);
      view.Enable(PROBLEM_ITEM_DESCRIPTION, on);
      view.Enable(PROBLEM_ITEM_HARASSMENT, on);
      view.Enable(PROBLEM_ITEM_OTHER, on);
      view.Enable(PROBLEM_ITEM_BAD_LANGUAGE, on && IsLanguageFilterOn());
      break;
    }
    case PROBLEM_ITEM_OK:
      if (state.resource == PROBLEM_FORM) Confirm();
      break;
    case PROBLEM_ITEM_CANCEL:
      Tell(PROBLEM_NOTICE_CANCEL);
      break;
    default:
      break;
  }
}

bool ProblemPlayerDialog::IsIgnored(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(state.nicks.size())) return false;
  return ChatBoxIgnores(PlayerDBService::FindByNick(state.nicks[static_cast<size_t>(index)].c_str()));
}

// The view leaves state.view before its window is destroyed, so IsOpen is already false meanwhile,
// and the object survives if this call came from one of its own methods. closing turns away a
// nested Close and tells OnDestroy that the view has been moved.
void ProblemPlayerDialog::Close(int16_t tell) {
  if (!state.view || state.closing) return;
  state.closing = true;
  state.stale = std::move(state.view);
  state.stale->Destroy();
  state.closing = false;
  if (tell) Tell(PROBLEM_NOTICE_CLOSED);
}

void ProblemPlayerDialog::Hide() {
  if (state.view) state.view->Hide();
}

void ProblemPlayerDialog::Restore() {
  if (state.view) state.view->Show();
}

void ProblemPlayerDialog::OnDestroy() {
  // During Close the view is already in stale, so its window is looked up there.
  if (ProblemPlayerView* view = state.view ? state.view.get() : state.stale.get()) xClearModelessDialog(view->Window());
  // Here the window went without Close, so the view is set aside now and the dialog counts as
  // closed; no notice is sent.
  if (!state.closing && state.view) state.stale = std::move(state.view);
}
