/*
 * Hosts a word game over IRC. Run reads lines, onLine and onCommand turn them into changes of the
 * players_ table, and the game's messages go back to the started players one by one. A game is a
 * list of timed steps that buildGame prepares; when deadline_ has passed, runSteps carries out the
 * next step and sets a new deadline. Answers, votes and category choices that arrive between steps
 * are only recorded, and the following step reads them. Messages and steps take turns in the one
 * loop of Run.
 */
#include "RoomBot.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "BotLogon.h"
#include "RoomWords.h"

namespace bot {

namespace {
// The category screen offers four buttons, one a category.
constexpr int kOfferedCategories = 4;
}  // namespace

// SplitCommand knows no escape for a quote inside a quoted word, so inner double quotes become
// single ones: say "hi" goes out as "say 'hi'". Otherwise the word would end at the first inner
// quote.
std::string Quoted(const std::string& text) {
  std::string out = text;
  std::replace(out.begin(), out.end(), '"', '\'');
  return "\"" + out + "\"";
}

// Cuts at spaces but keeps a quoted word whole: logon "Ann Lee" 77 gives three words. Two quotes
// with nothing between them give an empty word, so the later words keep their places. A quote that
// is never closed takes the rest of the text.
std::vector<std::string> SplitCommand(const std::string& text) {
  std::vector<std::string> words;
  size_t p = 0;
  while (p < text.size()) {
    while (p < text.size() && text[p] == ' ') ++p;
    if (p >= text.size()) break;
    if (text[p] == '"') {
      size_t close = text.find('"', p + 1);
      words.push_back(text.substr(p + 1, close == std::string::npos ? std::string::npos : close - p - 1));
      if (close == std::string::npos) break;
      // Goes on at the next space, not right behind the quote, so characters that touch the
      // closing quote are dropped.
      p = text.find(' ', close);
      if (p == std::string::npos) break;
    } else {
      size_t end = text.find(' ', p);
      words.push_back(text.substr(p, end == std::string::npos ? std::string::npos : end - p));
      if (end == std::string::npos) break;
      p = end;
    }
  }
  return words;
}

// Splits at every bar, so an empty field still holds its place. Fewer than ten fields return false
// with the room untouched; fields after the tenth are ignored. A number field that doesn't start
// with a number becomes 0, as atoi has it.
bool ParseListedRoom(const std::string& text, ListedRoom* room) {
  std::vector<std::string> f;
  size_t start = 0;
  for (;;) {
    size_t bar = text.find('|', start);
    f.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  if (f.size() < 10) return false;
  room->name = f[0];
  room->server = f[1];
  room->port = std::atoi(f[2].c_str());
  room->channel = f[3];
  room->bot = f[4];
  room->filter = std::atoi(f[5].c_str());
  room->mode = f[6];
  room->players = std::atoi(f[7].c_str());
  room->highScore = std::atoi(f[8].c_str());
  room->special = std::atoi(f[9].c_str());
  return true;
}

// The seed is read from options_ because the parameter has been moved from by then. This needs
// options_ to be declared before random_ in the class, since members are initialised in the order
// of their declaration.
RoomBot::RoomBot(RoomBotOptions options) : options_(std::move(options)), random_(options_.seed) {
  if (!options_.housePlayer.empty()) {
    // The house player has no logon of its own. Its channel and flags are set here because
    // players() tests just these, so it counts as playing from the start.
    BotPlayer& house = players_["house1"];
    house.nick = "house1";
    house.name = options_.housePlayer;
    house.channel = options_.room;
    house.loggedOn = house.started = house.house = true;
  }
}

bool RoomBot::Start() {
  std::cout << "zev_room_bot: pace " << options_.paceName << ": " << DescribePace(options_.pace) << std::endl;
  std::cout << "zev_room_bot: seed " << options_.seed << std::endl;
  // Allows for a server that isn't listening yet: 50 tries with 100 ms after each failure, about
  // five seconds. Connect opens a new socket each time, so the failed one has to be closed before
  // the next try.
  for (int attempt = 0; attempt < 50 && !irc_.Connect(options_.server, options_.port); ++attempt) {
    irc_.Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  irc_.Send("NICK " + options_.nick);
  irc_.Send("USER zbot * * :Zantor room bot");
  return true;
}

void RoomBot::Run() {
  std::vector<std::string> lines;
  for (;;) {
    int wait = 50;
    // Shortens the wait to the nearest due time: with a deadline 20 ms away wait drops from 50 to
    // 20. A time already past gives 0, so Poll returns at once; a negative value must not get
    // through, because poll would take it as no time limit.
    auto until = [&](Clock::time_point when) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
      wait = std::min(wait, static_cast<int>(std::clamp<long long>(left, 0, 50)));
    };
    if (gameRunning_) until(deadline_);
    for (const Timed& t : timed_) until(t.when);
    lines.clear();
    if (!irc_.Poll(wait, &lines)) return;
    for (const std::string& line : lines) onLine(ParseIrcLine(line));
    runLater();
    // The lines read in this pass have been handled already, so an answer or vote that came just
    // before the deadline still counts when the step closes its phase.
    if (gameRunning_ && Clock::now() >= deadline_) runSteps();
  }
}

void RoomBot::onLine(const IrcLine& line) {
  const std::string& c = line.command;
  // The server accepts JOIN only from a registered client, and 001 is its word that registration
  // is done. The flag keeps the joins from being sent twice.
  if (c == "001" && !registered_) {
    registered_ = true;
    if (options_.serveLobby) irc_.Send("JOIN #" + options_.lobby);
    irc_.Send("JOIN #" + options_.room);
    std::cout << "zev_room_bot: registered as " << options_.nick << std::endl;
  } else if (c == "433") {
    std::cerr << "zev_room_bot: nickname in use" << std::endl;
    // With the socket closed the next Poll returns false, and that ends Run.
    irc_.Close();
  } else if (c == "JOIN" && !line.params.empty()) {
    std::string channel = line.params[0];
    if (!channel.empty() && channel[0] == '#') channel.erase(0, 1);
    // The server sends the bot's own JOIN back as well. It confirms the channel and must not reach
    // onJoin, which would make the bot a player. IRC nicknames ignore case, hence strcasecmp.
    if (strcasecmp(line.prefixNick.c_str(), options_.nick.c_str()) == 0) {
      if (channel == options_.room) std::cout << "zev_room_bot: ready" << std::endl;
      return;
    }
    onJoin(line.prefixNick, channel);
  } else if ((c == "PART" || c == "QUIT") && !line.prefixNick.empty()) {
    onGone(line.prefixNick);
  } else if (c == "PRIVMSG" && line.params.size() >= 2 &&
             strcasecmp(line.params[0].c_str(), options_.nick.c_str()) == 0) {
    onCommand(line.prefixNick, line.params[1]);
  }
}

BotPlayer* RoomBot::find(const std::string& nick) {
  auto it = players_.find(nick);
  return it == players_.end() ? nullptr : &it->second;
}

// The pointers lead into players_, so they hold only until an entry is removed; fetch a new list
// rather than keep one between steps. Who has joined the channel but not logged on is left out,
// and with startedOnly also who hasn't sent start_play.
std::vector<BotPlayer*> RoomBot::players(bool startedOnly) {
  std::vector<BotPlayer*> list;
  for (auto& [nick, p] : players_)
    if (p.channel == options_.room && p.loggedOn && (!startedOnly || p.started)) list.push_back(&p);
  return list;
}

// Players whose inside() is true get nothing over IRC. A nick without an entry is still written
// to.
void RoomBot::tell(const std::string& nick, const std::string& text) {
  BotPlayer* p = find(nick);
  if (p && p->inside()) return;
  irc_.Send("PRIVMSG " + nick + " :" + text);
}

void RoomBot::tellPlayers(const std::string& text) {
  // The phases with their times, as the players got them, the categories
  // offered (what the chooser's buttons are to show), each answer's votes
  // (what its results row is to show) and the face-off players' running
  // scores (what their score boxes are to show).
  if ((text.rfind("start_", 0) == 0 && text.rfind("start_list", 0) != 0) ||
      text.rfind("list_item category ", 0) == 0 || text.rfind("list_item vote_count ", 0) == 0 ||
      text.find(" faceoff_score") != std::string::npos)
    std::cout << "zev_room_bot: sent " << text << std::endl;
  // Who has logged on but not yet sent start_play gets none of the game's messages; onStartPlay
  // brings that player up to date later.
  for (BotPlayer* p : players(true)) tell(p->nick, text);
}

void RoomBot::onJoin(const std::string& nick, const std::string& channel) {
  if ((channel != options_.lobby || !options_.serveLobby) && channel != options_.room) return;
  BotPlayer& p = players_[nick];
  // A nick that joins again, or moves from the lobby to the room, starts over: the old logon,
  // answer and score are gone, and it has to answer a new challenge.
  p = BotPlayer();
  p.nick = nick;
  p.channel = channel;
  p.challenge = MakeChallenge();
  tell(nick, "logon_now " + std::to_string(p.challenge) + " " + Quoted("Welcome to " + options_.roomName));
}

void RoomBot::onGone(const std::string& nick) {
  BotPlayer* p = find(nick);
  if (!p) return;
  // Worked out before the erase, since p points into the entry that is about to go. After a logoff
  // loggedOn is false already, so the others aren't told of the same removal twice.
  bool wasInRoom = p->loggedOn && p->channel == options_.room;
  players_.erase(nick);
  if (wasInRoom) tellPlayers("player remove " + nick + " \"left\"");
}

void RoomBot::onCommand(const std::string& nick, const std::string& text) {
  std::vector<std::string> w = SplitCommand(text);
  if (w.empty()) return;
  BotPlayer* p = find(nick);
  if (!p) return;
  const std::string& c = w[0];
  if (c == "logon") return onLogon(*p, w);
  // Until its logon is accepted, a nick can do nothing but log on; its other commands are dropped
  // without a reply.
  if (!p->loggedOn) return;
  if (c == "start_play") return onStartPlay(*p);
  if (c == "logoff") return onLogoff(*p);
  if (c == "command" && w.size() >= 3 && w[1] == "find_player") return onFindPlayer(nick, w[2]);
  if (c == "chat" && w.size() >= 2) {
    irc_.Send("PRIVMSG #" + options_.room + " :chat " + Quoted(p->name + ": " + w[1]));
    return;
  }
  if (c == "response" && w.size() >= 4) {
    // An answer is the sixth word and counts in the composing phases only. One that arrives after
    // beginVoting has changed stateName_ is dropped, so the list the voters see stays as it was
    // sent.
    if (w[1] == "answer" && w.size() >= 6 && (stateName_ == "start_comp_round" || stateName_ == "start_faceoff_comp_round")) {
      recordAnswer(*p, w[5]);
    } else if (w[1] == "vote") {
      recordVote(*p, w[2]);
    } else if (w[1] == "category" && nick == roundWinner_) {
      int choice = std::atoi(w[2].c_str());
      std::cout << "zev_room_bot: category " << choice << " from " << p->nick << std::endl;
      // The number is an index into the list offered last: with four categories 0 to 3 count, and
      // anything else leaves category_ alone. Only the last round's winner gets this far.
      if (choice >= 0 && choice < static_cast<int>(offeredCategories_.size())) category_ = offeredCategories_[choice];
    }
  }
}

// Expects the words logon, name and answer. The answer is checked against the challenge that
// onJoin stored for this nick, so a logon can't succeed before the JOIN has been seen.
void RoomBot::onLogon(BotPlayer& p, const std::vector<std::string>& w) {
  if (w.size() < 3 || !LogonAnswerIsRight(p.challenge, w[2].c_str())) {
    tell(p.nick, "command leave_game_room \"Logon refused\"");
    std::cout << "zev_room_bot: refused " << p.nick << std::endl;
    return;
  }
  // Applies to the room alone: the lobby still accepts the same player, who is turned away on
  // entering the room. It comes after the check of the answer, so a wrong answer is refused as
  // such.
  if (p.channel == options_.room && !options_.refuseRoomLogons.empty()) {
    tell(p.nick, "command leave_game_room " + Quoted(options_.refuseRoomLogons));
    std::cout << "zev_room_bot: turned away " << p.nick << std::endl;
    return;
  }
  p.name = w[1];
  p.loggedOn = true;
  tell(p.nick, "logon_accepted " + Quoted(options_.roomName) + " \"ok\" " + std::to_string(p.challenge % 1000) + " 1");
  // The list of rooms is for choosing one, so it goes to the lobby; in the room the player list
  // follows start_play instead.
  if (p.channel == options_.lobby) sendRoomList(p.nick);
  std::cout << "zev_room_bot: accepted " << p.nick << " in #" << p.channel << std::endl;
}

// Looks among the logged-on players first, then among the robots, who have no channel of their own
// here and are reported in the room. Case is ignored, and the reply carries the name as the player
// or robot spells it, not as it was asked for.
void RoomBot::onFindPlayer(const std::string& nick, const std::string& name) {
  std::string found, channel;
  for (const auto& [n, other] : players_)
    if (other.loggedOn && strcasecmp(other.name.c_str(), name.c_str()) == 0) {
      found = other.name;
      channel = other.channel;
      break;
    }
  if (found.empty())
    if (const char* robot = robotNamed(name)) found = robot, channel = options_.room;
  if (found.empty()) {
    std::cout << "zev_room_bot: find_player " << name << ": not found" << std::endl;
    tell(nick, "player_not_found " + Quoted(name));
    return;
  }
  std::cout << "zev_room_bot: find_player " << name << ": found in #" << channel << std::endl;
  tell(nick, "player_found " + Quoted(found) + " " + roomFields(channel == options_.lobby));
}

void RoomBot::sendRoomList(const std::string& nick) {
  // The items are gathered before any is sent, because start_list has to announce how many follow.
  // A listed room that can't be parsed is thus missing from the count too.
  std::vector<std::string> items;
  items.push_back(roomFields(false) + " 0");
  for (const std::string& text : options_.listedRooms) {
    ListedRoom r;
    if (!ParseListedRoom(text, &r)) continue;
    items.push_back(Quoted(r.name) + " \"\" " + r.server + " " + std::to_string(r.port) + " \"\" " + r.channel +
                    " \"\" " + r.bot + " " + std::to_string(r.filter) + " " + Quoted(r.mode) + " " +
                    std::to_string(r.players) + " " + std::to_string(r.highScore) + " 0 " + std::to_string(r.special));
  }
  for (int i = 1; i <= options_.fillerRooms; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Room %03d", i);
    char channel[32];
    std::snprintf(channel, sizeof channel, "filler%03d", i);
    // The remainders give the filler rooms differing numbers: room 41 shows 41 % 13 = 2 players
    // and a high score of 41 % 40 = 1.
    items.push_back(Quoted(name) + " \"\" " + options_.server + " " + std::to_string(options_.port) + " \"\" " +
                    channel + " \"\" " + options_.nick + " 1 \"Wait for players\" " + std::to_string(i % 13) + " " +
                    std::to_string(i % 40) + " 0 1");
  }
  tell(nick, "start_list bot " + std::to_string(items.size()));
  for (size_t i = 0; i < items.size(); ++i) tell(nick, "list_item bot " + std::to_string(i) + " " + items[i]);
  tell(nick, "end_list bot");
}

// Writes the fields in the same order as the list items of sendRoomList, but without the last one,
// which sendRoomList adds itself. A player_found reply uses them as they are. The order and the
// empty quoted fields have to stay the same in both places.
std::string RoomBot::roomFields(bool choosing) const {
  int count = 0;
  // Each comparison adds 0 or 1. Players who are logged on but haven't started count too, unlike
  // in players(true).
  for (const auto& [n, p] : players_) count += p.loggedOn && p.channel == options_.room;
  return Quoted(options_.roomName) + " \"\" " + options_.server + " " + std::to_string(options_.port) + " \"\" " +
         options_.room + " \"\" " + options_.nick + " " + std::to_string(options_.roomFilter) + " " +
         (gameRunning_ ? "RUNNING" : "WAITING") + " " +
         std::to_string(count) + " 0 " + (choosing ? "1" : "0");
}

void RoomBot::sendPlayerList(const std::string& nick) {
  std::vector<BotPlayer*> list = players(true);
  tell(nick, "start_list player " + std::to_string(list.size()));
  for (size_t i = 0; i < list.size(); ++i)
    tell(nick, "list_item player " + std::to_string(i) + " " + list[i]->nick + " " + std::to_string(list[i]->score) +
                   " " + Quoted(list[i]->name));
  tell(nick, "end_list player");
}

void RoomBot::onStartPlay(BotPlayer& p) {
  if (p.channel != options_.room) return;
  // Set before the lists go out, so the newcomer is found in its own player list. The others learn
  // of it by a single "player add".
  p.started = true;
  std::cout << "zev_room_bot: playing " << p.nick << std::endl;
  robotsJoin();  // a room with robots has them there when a person comes in
  // Someone may come in the middle of a game, so the phase, round and category are sent at once
  // instead of at the next step.
  tell(p.nick, "current_state " + stateName_ + " " + std::to_string(round_) + " 5000 " + Quoted(category_) + " 0 0");
  sendPlayerList(p.nick);
  for (BotPlayer* other : players(true))
    if (other != &p) tell(other->nick, "player add " + p.nick + " 0 " + Quoted(p.name));
  // The first player to start sets a game going; later ones join the game that is running.
  if (!gameRunning_) scheduleGame();
}

void RoomBot::onLogoff(BotPlayer& p) {
  std::string nick = p.nick;
  bool inRoom = p.channel == options_.room;
  // Only a player in the game waits for its removal; one that never joined
  // the game has left already when its logoff arrives.
  if (inRoom && p.started) tellPlayers("player remove " + nick + " \"bye\"");
  // Cleared after the message: tellPlayers reaches started players only, so clearing first would
  // keep the removal from the very player waiting for it. The entry stays in players_ until PART
  // or QUIT.
  p.loggedOn = p.started = false;
}

void RoomBot::sendScores() {
  std::vector<BotPlayer*> list = players(true);
  tellPlayers("start_list score " + std::to_string(list.size()));
  for (size_t i = 0; i < list.size(); ++i)
    tellPlayers("list_item score " + std::to_string(i) + " " + list[i]->nick + " " + std::to_string(list[i]->score) +
                " 0");
  tellPlayers("end_list score");
}

std::string RoomBot::pickAcronym(int length) { return DrawAcronym(random_, length); }

// A second answer replaces the first and takes a new order number, so a player who changes an
// answer loses the earlier place when votes are tied.
void RoomBot::recordAnswer(BotPlayer& p, const std::string& answer) {
  p.answer = answer;
  p.answerOrder = ++answerCounter_;
  std::cout << "zev_room_bot: answer from " << p.nick << " " << Quoted(answer) << std::endl;
  // Counts players with an answer, not messages: two answers from one player still make one.
  int count = 0;
  for (BotPlayer* q : players(true)) count += !q->answer.empty();
  tellPlayers("answer_received " + std::to_string(count));
}

// Takes the nick as it comes; finishRound and finishFaceoffRound decide which votes count.
void RoomBot::recordVote(BotPlayer& p, const std::string& nick) {
  p.votedFor = nick;
  std::cout << "zev_room_bot: vote from " << p.nick << " for " << nick << std::endl;
}

// Builds one word for each letter, joined by spaces, so three letters give three words. The answer
// is stored directly, without the answer_received message that recordAnswer sends.
void RoomBot::houseAnswers() {
  for (auto& [n, p] : players_) {
    if (!p.house) continue;
    std::string answer;
    for (char letter : acronym_) {
      if (!answer.empty()) answer += ' ';
      answer += DrawWord(random_, letter, false);
    }
    p.answer = answer;
    p.answerOrder = ++answerCounter_;
  }
}

// The house votes for the first other player in table order who has answered. If nobody else has,
// it casts no vote.
void RoomBot::houseVotes() {
  for (auto& [n, p] : players_) {
    if (!p.house) continue;
    for (BotPlayer* other : players(true))
      if (other != &p && !other->answer.empty()) {
        p.votedFor = other->nick;
        break;
      }
  }
}

// Only prepares the game: the first step runs from Run once startDelayMs has passed, which leaves
// others time to come in. The step list has to be built anew for each game, and buildGame also
// sets the scores back to zero.
void RoomBot::scheduleGame() {
  gameRunning_ = true;
  robotsJoin();
  buildGame();
  nextStep_ = 0;
  deadline_ = Clock::now() + std::chrono::milliseconds(options_.pace.startDelayMs);
}

// Carries out one step for each call. Coming here with no step left means that the last phase has
// had its time, so the game is over.
void RoomBot::runSteps() {
  ++phase_;
  if (nextStep_ >= steps_.size()) {
    gameRunning_ = false;
    stateName_ = "prestart_game";
    std::cout << "zev_room_bot: game over" << std::endl;
    // A room with robots, or of persons alone, goes on playing while a person is there.
    if (options_.playsOn && anyPerson()) scheduleGame();
    return;
  }
  Step& step = steps_[nextStep_++];
  // An action must not rebuild steps_, since step refers into it. The phase's time is counted from
  // the end of the action, so a slow action doesn't shorten the phase for the players.
  step.action();
  deadline_ = Clock::now() + std::chrono::milliseconds(step.ms);
}

// Opens a composing phase. The face-off rounds 1 to 3 get 3, 4 and 5 letters. The phase message
// carries the full time and half of it, so 60000 ms go out as 60000 and 30000.
void RoomBot::beginRound(int round, bool faceoff, int faceoffRound) {
  round_ = round;
  // Regular rounds grow from three letters; the face-off's are short.
  acronym_ = pickAcronym(faceoff ? 2 + faceoffRound : AcronymLength(round));
  if (faceoff) {
    std::cout << "zev_room_bot: face-off round " << faceoffRound << " " << acronym_ << std::endl;
  } else {
    std::cout << "zev_room_bot: round " << round << " " << acronym_ << std::endl;
  }
  answerCounter_ = 0;
  // Without this an old answer would be listed again for a player who stays silent this round, and
  // an old vote would count again.
  for (auto& [n, p] : players_) p.answer.clear(), p.votedFor.clear();
  if (faceoff) {
    stateName_ = "start_faceoff_comp_round";
    // Kept for the summary at the end, when acronym_ holds only the last one. Rounds count from 1,
    // the array from 0.
    faceoffAcronyms_[faceoffRound - 1] = acronym_;
    tellPlayers("start_faceoff_comp_round " + std::to_string(options_.pace.faceoffCompMs) + " " +
                std::to_string(options_.pace.faceoffCompMs / 2) + " " + std::to_string(faceoffRound) + " " + acronym_);
  } else {
    stateName_ = "start_comp_round";
    tellPlayers("start_comp_round " + std::to_string(options_.pace.compMs) + " " + std::to_string(options_.pace.compMs / 2) +
                " " + std::to_string(round) + " " + acronym_ + " " + Quoted(category_));
  }
  // These have to follow the clearing above, which would wipe their answers.
  houseAnswers();
  robotsAnswer(faceoff);
}

// Closes the composing phase by changing stateName_, then sends the answers to vote on. House and
// robots vote last, when the answers are settled.
void RoomBot::beginVoting(int round, bool faceoff, int faceoffRound) {
  std::vector<BotPlayer*> answered;
  for (BotPlayer* p : players(true))
    if (!p->answer.empty() && (!faceoff || p->nick == faceoff_[0] || p->nick == faceoff_[1])) answered.push_back(p);
  // players() gives table order; the voters see the answers in the order they came in.
  std::sort(answered.begin(), answered.end(), [](BotPlayer* a, BotPlayer* b) { return a->answerOrder < b->answerOrder; });
  if (faceoff) {
    stateName_ = "start_faceoff_voting_round";
    tellPlayers("start_faceoff_voting_round " + std::to_string(options_.pace.faceoffVoteMs) + " " +
                std::to_string(options_.pace.faceoffVoteMs / 2) + " " + std::to_string(faceoffRound) + " " + acronym_);
    tellPlayers("start_list answer 2");
    // Both face-off players get a row in any case: one who has left or hasn't answered is shown
    // with an empty answer, so the announced count of 2 holds.
    for (int i = 0; i < 2; ++i) {
      BotPlayer* p = find(faceoff_[i]);
      tellPlayers("list_item answer " + std::to_string(i) + " " + faceoff_[i] + " " + Quoted(p ? p->answer : ""));
    }
    tellPlayers("end_list answer");
  } else {
    stateName_ = "start_voting_round";
    tellPlayers("start_voting_round " + std::to_string(options_.pace.voteMs) + " " + std::to_string(options_.pace.voteMs / 2) +
                " " + std::to_string(round));
    tellPlayers("start_list answer " + std::to_string(answered.size()));
    for (size_t i = 0; i < answered.size(); ++i)
      tellPlayers("list_item answer " + std::to_string(i) + " " + answered[i]->nick + " " + Quoted(answered[i]->answer));
    tellPlayers("end_list answer");
  }
  houseVotes();
  robotsVote(faceoff);
}

// Counts the votes, sends who voted for whom and the count of each answer, then adds the points
// and announces the winner. The votes stay in place until the next beginRound clears them.
void RoomBot::finishRound(int round) {
  stateName_ = "start_scores";
  std::cout << "zev_room_bot: scores of round " << round << std::endl;
  std::vector<BotPlayer*> list = players(true);
  // Looking up a nick that got no votes gives 0, so the code below needs no test for it.
  std::map<std::string, int> votes;
  std::vector<std::pair<std::string, std::string>> votedFor;
  // A vote for oneself doesn't count, nor one for a nick that has left the table.
  for (BotPlayer* p : list)
    if (!p->votedFor.empty() && p->votedFor != p->nick && find(p->votedFor)) {
      ++votes[p->votedFor];
      votedFor.emplace_back(p->nick, p->votedFor);
    }
  tellPlayers("start_list voted_for " + std::to_string(votedFor.size()));
  for (size_t i = 0; i < votedFor.size(); ++i)
    tellPlayers("list_item voted_for " + std::to_string(i) + " " + votedFor[i].first + " " + votedFor[i].second);
  tellPlayers("end_list voted_for");
  // The voting panel counts each answer's row from this list: nick, votes,
  // whether the votes stand (they always do here) and the extra point (none).
  std::vector<BotPlayer*> answered;
  for (BotPlayer* p : list)
    if (!p->answer.empty()) answered.push_back(p);
  tellPlayers("start_list vote_count " + std::to_string(answered.size()));
  for (size_t i = 0; i < answered.size(); ++i)
    tellPlayers("list_item vote_count " + std::to_string(i) + " " + answered[i]->nick + " " +
                std::to_string(votes[answered[i]->nick]) + " 1 0");
  tellPlayers("end_list vote_count");
  BotPlayer* winner = nullptr;
  // The most votes win, and the earlier answer decides a tie: with two votes each, answer 1 beats
  // answer 3. When nobody got a vote, the earliest answer wins. Players without an answer can
  // neither win nor score.
  for (BotPlayer* p : list) {
    if (p->answer.empty()) continue;
    p->score += votes[p->nick];
    if (!winner || votes[p->nick] > votes[winner->nick] ||
        (votes[p->nick] == votes[winner->nick] && p->answerOrder < winner->answerOrder))
      winner = p;
  }
  // Second place: the most votes after the winner's (the earlier answer on
  // a tie), among the answers that got any; it gets half the winner's bonus.
  BotPlayer* second = nullptr;
  for (BotPlayer* p : list) {
    if (p->answer.empty() || p == winner || votes[p->nick] == 0) continue;
    if (!second || votes[p->nick] > votes[second->nick] ||
        (votes[p->nick] == votes[second->nick] && p->answerOrder < second->answerOrder))
      second = p;
  }
  // The winner's bonus is one point a letter. With five letters, a winner with three votes gets 3
  // + 5 = 8 points, and second place with one vote gets 1 + 5 / 2 = 3, as the half is rounded
  // down.
  const int bonus = static_cast<int>(acronym_.size());
  const int secondBonus = second ? bonus / 2 : 0;
  if (winner) winner->score += bonus;
  if (second) second->score += secondBonus;
  // The winner chooses the next category. If nobody answered, the first player in the list does,
  // so that the choice still falls to someone; with no players at all the nick is empty.
  roundWinner_ = winner ? winner->nick : (list.empty() ? "" : list[0]->nick);
  // The winner's nick and bonus, then second place's ("ip0" for none).
  tellPlayers("start_scores " + std::to_string(options_.pace.scoresMs) + " " + (winner ? winner->nick : "ip0") + " " +
              std::to_string(bonus) + " " + (second ? second->nick : "ip0") + " " + std::to_string(secondBonus));
  // Sent after the points were added, so the totals include this round's votes and bonuses.
  sendScores();
  robotsChat("scores");
  robotsComeAndGo();
}

// Only those outside the face-off decide it. The round's votes and answers are stored by player
// and round, for the running scores here and the summary later.
void RoomBot::finishFaceoffRound(int faceoffRound) {
  stateName_ = "start_face_scores";
  int votes[2] = {0, 0};
  bool anyVoter = false;
  for (BotPlayer* p : players(true)) {
    if (p->nick == faceoff_[0] || p->nick == faceoff_[1]) continue;
    anyVoter = true;
    for (int i = 0; i < 2; ++i) votes[i] += p->votedFor == faceoff_[i];
  }
  for (int i = 0; i < 2; ++i) {
    BotPlayer* p = find(faceoff_[i]);
    // Stored now because the next beginRound clears the players' answers.
    faceoffAnswers_[i][faceoffRound - 1] = p ? p->answer : "";
    // With just the two face-off players there, nobody can vote, so each one who answered gets one
    // vote. If voters are there but cast none, both stay at 0.
    if (!anyVoter) votes[i] = p && !p->answer.empty() ? 1 : 0;
    faceoffVotes_[i][faceoffRound - 1] = votes[i];
  }
  tellPlayers("start_face_scores " + std::to_string(options_.pace.scoresMs) + " \"Face-off round " +
              std::to_string(faceoffRound) + "\"");
  // The round's votes, then each player's face-off score so far.
  tellPlayers("start_list vote_count 2");
  for (int i = 0; i < 2; ++i)
    tellPlayers("list_item vote_count " + std::to_string(i) + " " + faceoff_[i] + " " + std::to_string(votes[i]) +
                " 0 0");
  tellPlayers("end_list vote_count");
  tellPlayers("start_list faceoff_score 2");
  for (int i = 0; i < 2; ++i) {
    int total = 0;
    // Adds up the rounds so far: votes of 2, 0 and 1 are sent as 2, 2 and 3.
    for (int r = 0; r < faceoffRound; ++r) total += faceoffVotes_[i][r];
    tellPlayers("list_item faceoff_score " + std::to_string(i) + " " + faceoff_[i] + " " + std::to_string(total));
  }
  tellPlayers("end_list faceoff_score");
}

// Lays out the whole game beforehand as pairs of a duration and an action. The actions run later,
// from runSteps, so they read players and scores as they are then; the round number is captured by
// value because the loop is long over. A game of two rounds has 22 steps, the eleven for the
// face-off rounds, its announcement and so on being there even when no face-off takes place.
void RoomBot::buildGame() {
  steps_.clear();
  for (auto& [n, p] : players_) p.score = 0;
  // The first round has no winner before it who could choose, so its category is drawn here.
  category_ = DrawCategories(random_, 1)[0];
  // The time of the regular rounds only, without the category phases and the face-off.
  int total = options_.pace.rounds * (options_.pace.compMs + options_.pace.voteMs + options_.pace.scoresMs);
  steps_.push_back({300, [this, total] {
                      stateName_ = "start_game";
                      round_ = 0;
                      tellPlayers("start_game " + std::to_string(total) + " 0 " + std::to_string(options_.pace.rounds));
                      // The clients' score boards still hold the last game's
                      // totals: only a score list changes them.
                      sendScores();
                    }});
  for (int r = 1; r <= options_.pace.rounds; ++r) {
    if (r > 1)
      steps_.push_back({options_.pace.categoryMs, [this, r] {
                          stateName_ = "start_categories";
                          std::cout << "zev_room_bot: categories for " << roundWinner_ << std::endl;
                          tellPlayers("start_categories " + std::to_string(options_.pace.categoryMs) + " " +
                                      std::to_string(options_.pace.categoryMs / 2) + " " + std::to_string(r) + " " +
                                      roundWinner_);
                          // onCommand looks the chooser's number up in this list, so it has to
                          // hold the categories in the order they are sent.
                          offeredCategories_ = DrawCategories(random_, kOfferedCategories);
                          // Nobody choosing keeps the first one offered.
                          category_ = offeredCategories_[0];
                          tellPlayers("start_list category " + std::to_string(offeredCategories_.size()));
                          for (size_t i = 0; i < offeredCategories_.size(); ++i)
                            tellPlayers("list_item category " + std::to_string(i) + " " +
                                        Quoted(offeredCategories_[i]));
                          tellPlayers("end_list category");
                          // The new round begins with beginRound only; until then a newcomer is
                          // told the number of the round just finished.
                          round_ = r - 1;
                          // Comes after the default was set, so that a choice made here isn't
                          // overwritten by it.
                          robotsChooseCategory();
                        }});
    // The three phases depend on this order: beginRound clears and draws, beginVoting lists what
    // has come in since, and finishRound counts the votes cast after that.
    steps_.push_back({options_.pace.compMs, [this, r] { beginRound(r, false, 0); }});
    steps_.push_back({options_.pace.voteMs, [this, r] { beginVoting(r, false, 0); }});
    steps_.push_back({options_.pace.scoresMs, [this, r] { finishRound(r); }});
  }
  // The face-off, when two players are there by then.
  steps_.push_back({options_.pace.scoresMs, [this] {
                      std::vector<BotPlayer*> list = players(true);
                      if (list.size() < 2) {
                        // An empty first name means no face-off, and the steps below test it. It
                        // has to be cleared, since the last game's name may still be there. The
                        // steps themselves stay in the list and let their time pass in silence.
                        faceoff_[0].clear();
                        return;
                      }
                      // The two highest scores go into the face-off; a stable sort lets equal
                      // scores keep their table order.
                      std::stable_sort(list.begin(), list.end(),
                                       [](BotPlayer* a, BotPlayer* b) { return a->score > b->score; });
                      // Nicks are kept rather than pointers, because a player may leave before the
                      // later steps; find then returns null for the nick.
                      faceoff_[0] = list[0]->nick;
                      faceoff_[1] = list[1]->nick;
                      std::cout << "zev_room_bot: face-off " << faceoff_[0] << " " << faceoff_[1] << std::endl;
                      stateName_ = "start_faceoff_wait";
                      tellPlayers("start_faceoff_wait " + std::to_string(options_.pace.scoresMs) + " " +
                                  Quoted(list[0]->name) + " " + Quoted(list[1]->name) + " \"Face-off\"");
                    }});
  // The announcement, then the rules once it has had its time.
  steps_.push_back({options_.pace.scoresMs, [this] {
                      if (faceoff_[0].empty()) return;
                      stateName_ = "start_faceoff";
                      // Players and voters are told different roles, so each gets a message of its
                      // own instead of one through tellPlayers.
                      for (BotPlayer* p : players(true)) {
                        bool playing = p->nick == faceoff_[0] || p->nick == faceoff_[1];
                        tell(p->nick, std::string("start_faceoff ") + (playing ? "faceoff_player" : "faceoff_voter") +
                                          " " + std::to_string(options_.pace.scoresMs) + " 100 " + faceoff_[0] + " " +
                                          faceoff_[1]);
                      }
                    }});
  steps_.push_back({options_.pace.scoresMs, [this] {
                      if (faceoff_[0].empty()) return;
                      stateName_ = "start_rules";
                      for (BotPlayer* p : players(true)) {
                        bool playing = p->nick == faceoff_[0] || p->nick == faceoff_[1];
                        tell(p->nick, std::string("start_rules ") + (playing ? "faceoff_player" : "faceoff_voter") +
                                          " " + std::to_string(options_.pace.scoresMs));
                      }
                    }});
  // The test for a face-off stands inside the actions, because the two players aren't known yet
  // when the steps are built. The number serves as round and face-off round alike, so round_
  // counts from 1 again.
  for (int fr = 1; fr <= 3; ++fr) {
    steps_.push_back({options_.pace.faceoffCompMs, [this, fr] {
                        if (!faceoff_[0].empty()) beginRound(fr, true, fr);
                      }});
    steps_.push_back({options_.pace.faceoffVoteMs, [this, fr] {
                        if (!faceoff_[0].empty()) beginVoting(fr, true, fr);
                      }});
    steps_.push_back({options_.pace.scoresMs, [this, fr] {
                        if (!faceoff_[0].empty()) finishFaceoffRound(fr);
                      }});
  }
  steps_.push_back({options_.pace.scoresMs, [this] {
                      if (faceoff_[0].empty()) return;
                      // The totals grow from round to round: votes of 2, 0 and 1 put 2, 2 and 3
                      // into the rows, next to each round's own votes.
                      int totals[2] = {0, 0};
                      for (int fr = 1; fr <= 3; ++fr) {
                        tellPlayers("start_faceoff_summary " + std::to_string(fr) + " " + faceoffAcronyms_[fr - 1] +
                                    " \"summary\"");
                        tellPlayers("start_list faceoff_summary 2");
                        for (int i = 0; i < 2; ++i) {
                          totals[i] += faceoffVotes_[i][fr - 1];
                          tellPlayers("list_item faceoff_summary " + std::to_string(i) + " " + faceoff_[i] + " " +
                                      Quoted(faceoffAnswers_[i][fr - 1]) + " " +
                                      std::to_string(faceoffVotes_[i][fr - 1]) + " " + std::to_string(totals[i]));
                        }
                        tellPlayers("end_list faceoff_summary");
                      }
                      // A tie goes to the first player, the one who came into the face-off with
                      // the higher score or, if those were equal, stood first in the table.
                      int winner = totals[1] > totals[0] ? 1 : 0;
                      // The ten points join the regular score before the final step reads it, so
                      // the face-off can change who wins the game. If the winner has left, nobody
                      // gets them.
                      if (BotPlayer* p = find(faceoff_[winner])) p->score += 10;
                    }});
  steps_.push_back({options_.pace.finalMs, [this] {
                      stateName_ = "start_final_scores";
                      std::vector<BotPlayer*> list = players(true);
                      std::string best;
                      // Starting below zero lets a score of 0 still be the best. Only a higher
                      // score replaces the best one, so the first in the list wins a tie; without
                      // players the name is empty.
                      int bestScore = -1;
                      for (BotPlayer* p : list)
                        if (p->score > bestScore) bestScore = p->score, best = p->name;
                      tellPlayers("start_final_scores " + std::to_string(options_.pace.finalMs) + " " + Quoted(best));
                      sendScores();
                    }});
}

}  // namespace bot
