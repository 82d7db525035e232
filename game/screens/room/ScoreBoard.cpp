/*
 * Shows the room's players and scores as a sorted two-column list, kept in step with the shared
 * player table. A change in the table only raises a flag; execute later rebuilds the whole list,
 * provided the board is up and no score changes are being shown one by one. Setup must come before
 * ET_Start, which is passed over while there is no list. Starting and stopping are finished only
 * when the list reports back, and then the parent is told. Single score events write straight into
 * the list's cells without touching the table.
 */
#include "game/screens/room/ScoreBoard.h"

#include <cstring>
#include <new>
#include <utility>

#include "duvo/core/EventArgs.h"
#include "duvo/core/EventCodes.h"
#include "duvo/core/xText.h"
#include "duvo/gfx/StyledTextFields.h"
#include "duvo/media/SharedConstants.h"
#include "game/net/PlayerDBService.h"
#include "game/net/PlayerRecord.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/widgets/DragHandle.h"
#include "game/screens/widgets/ScrollingListBox.h"

namespace {
constexpr int16_t kDragSquare = 10;
constexpr int16_t kEnlargement = 2;
// The text fields outlive the game objects (a lost server rebuilds the
// score board): they are enlarged once per set of fields, not per board.
const StyledTextFields* enlargedFields = nullptr;

// Gives a name the form in which it is displayed. Rebuild and ET_ScoreSet both use it, so a row
// can be found again by comparing its text.
xString Shown(const char* name) {
  char text[128];
  xUnescapeQuotes(name, text, sizeof text);
  return xString(text);
}
}  // namespace

const xColor ScoreBoard::kOwnColour(0, 204, 51);

ScoreBoard::~ScoreBoard() {
  delete handle_;
  delete list_;
  delete layer_;
  delete players_;
}

void ScoreBoard::Setup(const char* ownNick, int32_t depthBase) {
  // The lambda owns a copy of the nickname, so the pointer it returns stays good for as long as
  // the source is kept. Null becomes an empty nickname.
  Setup([nick = xString(ownNick ? ownNick : "")] { return nick.c_str(); }, depthBase);
}

void ScoreBoard::Setup(OwnNickSource ownNick, int32_t depthBase) {
  ownNick_ = std::move(ownNick);
  depthBase_ = depthBase;
  // Objects are made only where they do not exist yet, so a repeated Setup keeps the service,
  // picture, list and handle it already has.
  if (!players_) players_ = xMadeOrRaise(new (std::nothrow) PlayerDBService(this, false));
  if (!layer_) {
    layer_ = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 0));
    layer_->Load(kPicture, crectDefaultBounds, 0, nullptr);
    CenterOnScreen(1024, 768);
  }
  const xRect window = ::GetScreenBounds();
  // Both sides must reach the limit: a 1024x600 window fails the first test and takes the 800x600
  // frames.
  if (window.Width() >= 1024 && window.Height() >= 768) {
    frames_[0] = 13, frames_[1] = 15, frames_[2] = 17;
  } else if (window.Width() >= 800 && window.Height() >= 600) {
    frames_[0] = 7, frames_[1] = 9, frames_[2] = 11;
  } else {
    frames_[0] = 1, frames_[1] = 3, frames_[2] = 5;
  }
  StyledTextFields* fields = GetStyledTextFields();
  // Without the check against enlargedFields, a second board using the same fields would enlarge
  // them again, by two more each time.
  if (fields && window.Width() > 640 && !built_ && enlargedFields != fields) {
    enlargedFields = fields;
    // The text fields' interface sets the first, third and fourth size.
    for (int16_t f = kFirstField; f <= kLastField; ++f) {
      const TextField* field = fields->Field(f);
      if (!field) continue;
      // Both sizes are read before SetSize is called, so the second call starts from the values
      // the field had on entry.
      const int16_t third = field->sizes[2], fourth = field->sizes[3];
      fields->SetSize(f, static_cast<int16_t>(field->sizes[0] + kEnlargement));
      fields->SetFontSize2(f, static_cast<int16_t>(third + kEnlargement), static_cast<int16_t>(fourth + kEnlargement));
    }
  }
  if (!list_) {
    list_ = xMadeOrRaise(new (std::nothrow) ScrollingListBox(this));
    list_->Create(kFirstField, kLastField, kPicture, frames_[0], frames_[1], frames_[2], 0, 2, depthBase_ + 1, 0);
  }
  const xRect art = layer_->GetFrameRect(frames_[0]);
  if (!handle_) handle_ = xMadeOrRaise(new (std::nothrow) DragHandle(this));
  // The drag area is the top left 10 by 10 square of the board's picture: art at (5, 5) gives (5,
  // 5) to (15, 15).
  handle_->SetRegion(xRect(art.left, art.top, static_cast<int16_t>(art.left + kDragSquare),
                           static_cast<int16_t>(art.top + kDragSquare)));
  built_ = 1;
}

// Sorts by swapping whole records in place, so a place or record pointer taken earlier may stand
// for another player afterwards. Scores 10 (second number 7), 10 (3) and 25 end as 25, 10 (3), 10
// (7).
int32_t ScoreBoard::SortPlayers(const char* nick) {
  const int count = PlayerDBService::CountPlayers();
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j) {
      PlayerRecord* a = PlayerDBService::GetPlayer(i);
      PlayerRecord* b = PlayerDBService::GetPlayer(j);
      if (!a || !b) continue;
      // The second numbers are compared as unsigned, so a negative one counts as very large and
      // comes last among equal scores.
      if (b->score > a->score ||
          (b->score == a->score && static_cast<uint32_t>(b->secondNumber) < static_cast<uint32_t>(a->secondNumber)))
        std::swap(*a, *b);
    }
  return FindPlayer(nick);
}

int32_t ScoreBoard::FindPlayer(const char* nick) {
  if (!nick) return -1;
  for (int place = 0; place < PlayerDBService::CountPlayers(); ++place) {
    const PlayerRecord* player = PlayerDBService::GetPlayer(place);
    if (player && player->nickname == nick) return place;
  }
  return -1;
}

// Rows are added in table order, which is what lets ET_ScoreGain use a player's place as the row
// number. The nickname is copied once, so sorting and colouring use the same one.
void ScoreBoard::Rebuild() {
  list_->Clear();
  const xString own = ownNick_();
  SortPlayers(own.c_str());
  for (int place = 0; place < PlayerDBService::CountPlayers(); ++place) {
    const PlayerRecord* player = PlayerDBService::GetPlayer(place);
    if (!player) continue;
    const xString name = Shown(player->playerName.c_str());
    const xString score = xToString(player->score);
    const xColor& colour = player->nickname == own ? kOwnColour : list_->DefaultColour();
    list_->AddRow(&colour, {name.c_str(), score.c_str()});
  }
  playersChanged_ = 0;
}

void ScoreBoard::execute() {
  EventHandler::execute();
  // Several changes between two calls cost one rebuild. The flag stays up while the board is
  // hidden or showing score changes, so nothing is lost by waiting.
  if (playersChanged_ && !showingChanges_ && shown_ && list_) Rebuild();
}

int ScoreBoard::HandleEvent(Msg& event) {
  EventHandler* sender = event.GetSender();
  switch (event.GetCode()) {
    case ET_Start:
      if (!list_) break;
      SetActive(1);
      SendEvent(list_, event);
      PostEventCode(players_, ET_Start);
      SortPlayers(ownNick_());
      // Changes made while the board was hidden were told to no one (its
      // database instance was stopped): it lists the database afresh once up.
      playersChanged_ = 1;
      break;
    case ET_Started:
      // Only the list's own report counts; from here on execute may rebuild the rows.
      if (sender == list_ && list_) {
        PostEventCode(GetParent(), ET_Started);
        shown_ = 1;
      }
      break;
    case ET_Stop:
      if (!list_) break;
      // Cleared before the list is told, so no rebuild happens while it is going away.
      shown_ = 0;
      SendEvent(list_, event);
      PostEventCode(players_, ET_Stop);
      break;
    case ET_Stopped:
      if (sender == list_ && list_) {
        PostEventCode(GetParent(), ET_Stopped);
        // The picture stays up until the list has stopped, and only then does the board go
        // inactive.
        layer_->HideCel(-1);
        SetActive(0);
      }
      break;
    case ET_PlayersChanged:
      playersChanged_ = 1;
      break;
    case ET_ScoreSet: {
      if (!list_) break;
      const xString score = xToString(event.GetParamShort(1));
      const xString name = Shown(event.GetParamText(0));
      const int32_t row = list_->FindRow(0, name.c_str());
      // A name without a row gets one at once; its sorted position has to wait for the next
      // rebuild.
      if (row < 0) {
        list_->AddRow({name.c_str(), score.c_str()});
      } else {
        list_->SetCell(row, 1, score.c_str());
      }
      break;
    }
    case ET_ShowScoreChanges:
      showingChanges_ = event.GetParamLong(0) ? 1 : 0;
      break;
    case ET_ScoreGain: {
      if (!showingChanges_ || !list_) break;
      const char* nick = event.GetParamText(0);
      const int32_t place = FindPlayer(nick);
      if (place < 0) break;
      // Shows the score as it stood before the gain: a total of 30 with a gain of 5 puts 25 in the
      // cell. A result of zero or less leaves the cell alone. A null nickname has already left
      // through FindPlayer's -1, so the comparison below never gets it.
      const int32_t before = PlayerDBService::GetScore(nick) - event.GetParamLong(1);
      if (before <= 0) break;
      const xString text = xToString(before);
      const bool own = std::strcmp(ownNick_(), nick) == 0;
      list_->SetCell(place, 1, own ? &kOwnColour : &list_->DefaultColour(), text.c_str());
      break;
    }
    default:
      break;
  }
  return EventHandler::HandleEvent(event);
}
