#pragma once
// The game room's panel of players and scores: a two-column list of each
// player's name and score, best first, the own row in green. It follows the
// room's player database, takes single score updates from the wait screen
// and, during the vote results, shows score changes one player at a time
// (database changes wait until that ends). A small handle lets the player
// drag it. Game thread only.

#include <cstdint>
#include <functional>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xAllocator.h"
#include "duvo/core/xColor.h"

class DragHandle;
class PictureLayer;
class PlayerDBService;
class ScrollingListBox;

class ScoreBoard : public EventHandler {
 public:
  static constexpr int32_t kPicture = 11000;
  static constexpr int16_t kFirstField = 196;
  static constexpr int16_t kLastField = 223;
  static const xColor kOwnColour;

  explicit ScoreBoard(EventHandler* parent) : EventHandler(parent) {}
  ~ScoreBoard() override;

  void execute() override;
  int HandleEvent(Msg& event) override;

  // Beside the handler's own Setup (flags and bounds), not in place of it.
  using EventHandler::Setup;
  // The own nickname is asked for each time the board sorts or colours its
  // rows: it may change after the board is made, while the room's server
  // registers the player (a nickname in use is followed by another).
  using OwnNickSource = std::function<const char*()>;
  void Setup(OwnNickSource ownNick, int32_t depthBase);
  // The same with a nickname that stays.
  void Setup(const char* ownNick, int32_t depthBase);
  // Sorts the room's player table (best first; equal scores by the lower
  // second number); the own nickname's place afterwards, or -1.
  // (The table is the room's shared one: the wait screen sorts it too.)
  static int32_t SortPlayers(const char* nick);
  // The place of the nickname in the table (exact), or -1.
  static int32_t FindPlayer(const char* nick);

  int16_t IsShown() const { return shown_; }
  ScrollingListBox* List() const { return list_; }
  PictureLayer* Layer() const { return layer_; }
  DragHandle* Handle() const { return handle_; }

 private:
  void Rebuild();

  PlayerDBService* players_ = nullptr;
  PictureLayer* layer_ = nullptr;
  ScrollingListBox* list_ = nullptr;
  DragHandle* handle_ = nullptr;
  int16_t frames_[3] = {};
  int16_t shown_ = 0;
  int16_t playersChanged_ = 0;
  int16_t showingChanges_ = 0;
  int16_t built_ = 0;
  int32_t depthBase_ = 0;
  OwnNickSource ownNick_ = [] { return ""; };
};
