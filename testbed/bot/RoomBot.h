#pragma once
// The testbed's room bot: the game's server side of the protocol, for one
// lobby channel and one game room channel on one IRC server.
//
// Its own rules, where the client says nothing:
// - Logon: every JOIN of a channel the bot serves gets logon_now with a fresh
//   challenge; a right answer gets logon_accepted (private chat allowed), a
//   wrong one "command leave_game_room". In the lobby the logon is followed
//   by the room list: this bot's room, the rooms given with --list (rooms of
//   other bots, on this server or another one of the network; full, "DEAD",
//   adult or special-interest ones) and --filler-rooms numbered rooms that
//   no bot serves (a lobby longer than the room chooser's list), marked
//   special-interest so that the chooser never picks one for the player.
// - A game starts start-delay ms after the first start_play and runs
//   `rounds` rounds: composition, voting, scores, then categories (chosen by
//   the round's winner, else the first player) before every round but the
//   first. A vote is one point for the player voted for; the round's winner
//   (most votes, the earlier answer on a tie) gets the acronym's length on top.
// - With two players or more (the optional house player counts) a face-off of
//   three rounds between the two best follows; its votes come from the other
//   players, or one "audience" vote per answer when there are none.
// - The house player lives inside the bot: it answers every round with words
//   of the acronym's letters and votes for the first other answer.
// - With --robots MIN-MAX, robot players with names of their own sit in the
//   room while a person plays, and the room starts its next game when one
//   ends (RoomBotRobots.cpp); with --robots 0 a room of persons alone plays
//   on the same way.
// - Acronyms (three letters in the first round, one more each round after,
//   seven at most) and categories are drawn from a random source seeded by
//   --seed (RoomWords.h); the transcript names the seed, the pace, each
//   acronym, answer and vote, and each phase command with its times.
// - Private "chat" texts to the bot are relayed to the room channel.
// - find_player finds a logged-on player in the lobby (choosing a room) or
//   in the room, and the room's robots in the room even while they wait for
//   a person to come in.
// Every phase lasts what its pace table says (RoomPace.h): tests run fast,
// `make run` at a person's pace.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "BotIrcConnection.h"
#include "RoomPace.h"

namespace bot {

struct RoomBotOptions {
  std::string server = "127.0.0.1";
  uint16_t port = 6667;
  std::string nick = "zbot";
  std::string lobby = "lobby";
  std::string room = "room";
  std::string roomName = "Test Room";
  RoomPace pace;             // the round times (RoomPace.h); the test pace by default
  std::string paceName = "test";
  uint32_t seed = 0;         // the random source's seed: acronyms, categories, robots
  std::string housePlayer;  // empty: none
  bool serveLobby = true;   // false: a room bot only (--no-lobby)
  int roomFilter = 1;       // the own room's language filter: 1 clean, 0 adult
  // Further rooms of the lobby's list, each
  // "name|server|port|channel|bot|filter|mode|players|high score|special".
  std::vector<std::string> listedRooms;
  int fillerRooms = 0;
  // Robot players in the room while a person plays: at least robotsMin, at
  // most robotsMax (0: none). See RoomBotRobots.cpp for how they play.
  int robotsMin = 0, robotsMax = 0;
  // Given --robots (even 0): the room plays game after game while a person
  // is in it, as the service's rooms do.
  bool playsOn = false;
  // Non-empty: every logon to the game room is refused with this reason
  // ("command leave_game_room"), as a room that will not take the player.
  std::string refuseRoomLogons;
};

// One room of the lobby's list, as the list_item bot command carries it.
struct ListedRoom {
  std::string name, server;
  int port = 0;
  std::string channel, bot;
  int filter = 1;
  std::string mode;
  int players = 0, highScore = 0, special = 0;
};
// Parses a --list text; false when it has fewer than ten fields.
bool ParseListedRoom(const std::string& text, ListedRoom* room);

struct BotPlayer {
  std::string nick;
  std::string name;
  std::string channel;
  uint32_t challenge = 0;
  bool loggedOn = false;
  bool started = false;
  int score = 0;
  std::string answer;
  uint32_t answerOrder = 0;
  std::string votedFor;
  bool house = false;
  bool robot = false;
  // Lives inside the bot: nothing is sent to it.
  bool inside() const { return house || robot; }
};

class RoomBot {
 public:
  explicit RoomBot(RoomBotOptions options);
  // Connects, registers and joins; false when the server is not there.
  bool Start();
  // Runs until the connection ends.
  void Run();

 private:
  using Clock = std::chrono::steady_clock;
  struct Step {
    int ms;
    std::function<void()> action;
  };

  void onLine(const IrcLine& line);
  void onJoin(const std::string& nick, const std::string& channel);
  void onGone(const std::string& nick);
  void onCommand(const std::string& nick, const std::string& text);
  void onLogon(BotPlayer& player, const std::vector<std::string>& words);
  void onFindPlayer(const std::string& nick, const std::string& name);
  void onStartPlay(BotPlayer& player);
  void onLogoff(BotPlayer& player);
  void tell(const std::string& nick, const std::string& text);
  void tellPlayers(const std::string& text);
  void sendPlayerList(const std::string& nick);
  void sendScores();
  std::string roomFields(bool choosing) const;
  void sendRoomList(const std::string& nick);
  std::vector<BotPlayer*> players(bool startedOnly);
  BotPlayer* find(const std::string& nick);

  void scheduleGame();
  void buildGame();
  void runSteps();
  void beginRound(int round, bool faceoff, int faceoffRound);
  void beginVoting(int round, bool faceoff, int faceoffRound);
  void finishRound(int round);
  void finishFaceoffRound(int faceoffRound);
  std::string pickAcronym(int length);
  void houseAnswers();
  void houseVotes();

  // Robot players (RoomBotRobots.cpp).
  void robotsJoin();
  void robotsComeAndGo();
  void robotJoins();
  void robotLeaves(BotPlayer& robot);
  void robotsAnswer(bool faceoff);
  void robotsVote(bool faceoff);
  void robotsChooseCategory();
  void robotsChat(const char* moment);
  // The name of the room's robot called `name` (any case), or null: with
  // robots, each of them is the room's, in it or not at the moment.
  const char* robotNamed(const std::string& name) const;
  void recordAnswer(BotPlayer& p, const std::string& answer);
  void recordVote(BotPlayer& p, const std::string& nick);
  bool anyPerson();
  // Runs `action` `ms` from now unless the phase has changed by then.
  void later(int ms, std::function<void()> action);
  void runLater();

  RoomBotOptions options_;
  BotIrcConnection irc_;
  std::map<std::string, BotPlayer> players_;
  std::vector<Step> steps_;
  size_t nextStep_ = 0;
  bool gameRunning_ = false;
  Clock::time_point deadline_;
  std::string stateName_ = "prestart_game";
  int round_ = 0;
  std::string acronym_;
  std::string category_ = "General";
  uint32_t answerCounter_ = 0;
  std::mt19937 random_;
  std::vector<std::string> offeredCategories_;
  std::string roundWinner_;
  std::string faceoff_[2];
  std::string faceoffAcronyms_[3];
  std::string faceoffAnswers_[2][3];
  int faceoffVotes_[2][3] = {};
  bool registered_ = false;
  struct Timed {
    Clock::time_point when;
    int phase;
    std::function<void()> action;
  };
  std::vector<Timed> timed_;
  int phase_ = 0;  // counts the steps run, so that a late action finds its phase gone
};

// A text as one word of a command: in double quotes, its own double quotes
// made single ones.
std::string Quoted(const std::string& text);

// Splits a command text: blanks separate words, a double-quoted text is one word.
std::vector<std::string> SplitCommand(const std::string& text);

}  // namespace bot
