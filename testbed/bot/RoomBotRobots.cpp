// The room's robot players: names of their own, in the room while a person
// plays. They answer composition rounds with a word for each of the
// acronym's letters (now and then a funny one, now and then late, now and
// then not at all), vote for someone else's answer (a person's answer is
// liked twice as much as a robot's), choose the category when they won,
// say a line in the room's chat now and then, and come and go between
// rounds. Every answer and vote is in the transcript, as a person's is.
#include <strings.h>

#include <algorithm>
#include <iostream>

#include "RoomBot.h"
#include "RoomWords.h"

namespace bot {

namespace {

const char* const kRobotNames[] = {"Mabel", "Otto", "Priya", "Kofi", "Lena", "Rusty", "Wanda", "Bertie"};

const char* const kChatLines[][4] = {
    // a round begins
    {"Ooh, a tricky one", "Give me a second...", "I have just the thing", "Hmm."},
    // the results are in
    {"Ha! Good one", "I knew it", "Nobody gets my humour", "Well played"},
    // a robot arrives
    {"Hi everyone!", "Hello hello", "Did I miss much?", "Evening all"},
};

bool chance(std::mt19937& random, double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; }

int between(std::mt19937& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, std::max(low, high))(random);
}

}  // namespace

bool RoomBot::anyPerson() {
  for (BotPlayer* p : players(true))
    if (!p->inside()) return true;
  return false;
}

void RoomBot::later(int ms, std::function<void()> action) {
  timed_.push_back({Clock::now() + std::chrono::milliseconds(ms), phase_, std::move(action)});
}

void RoomBot::runLater() {
  const auto now = Clock::now();
  std::vector<Timed> due;
  for (auto it = timed_.begin(); it != timed_.end();) {
    if (it->phase != phase_) {
      it = timed_.erase(it);
    } else if (it->when <= now) {
      due.push_back(std::move(*it));
      it = timed_.erase(it);
    } else {
      ++it;
    }
  }
  std::sort(due.begin(), due.end(), [](const Timed& a, const Timed& b) { return a.when < b.when; });
  for (Timed& t : due) t.action();
}

const char* RoomBot::robotNamed(const std::string& name) const {
  if (options_.robotsMax <= 0) return nullptr;
  for (const char* robot : kRobotNames)
    if (strcasecmp(robot, name.c_str()) == 0) return robot;
  return nullptr;
}

void RoomBot::robotJoins() {
  for (const char* name : kRobotNames) {
    std::string nick = "zr" + std::string(name);
    if (find(nick)) continue;
    BotPlayer& r = players_[nick];
    r.nick = nick;
    r.name = name;
    r.channel = options_.room;
    r.loggedOn = r.started = r.robot = true;
    std::cout << "zev_room_bot: robot " << nick << " joins" << std::endl;
    tellPlayers("player add " + nick + " 0 " + Quoted(name));
    if (chance(random_, 0.25)) {
      const char* line = kChatLines[2][between(random_, 0, 3)];
      later(between(random_, 500, 3000), [this, nick, line] {
        if (BotPlayer* p = find(nick)) irc_.Send("PRIVMSG #" + options_.room + " :chat " + Quoted(p->name + ": " + line));
      });
    }
    return;
  }
}

void RoomBot::robotLeaves(BotPlayer& robot) {
  std::string nick = robot.nick;
  std::cout << "zev_room_bot: robot " << nick << " leaves" << std::endl;
  players_.erase(nick);
  tellPlayers("player remove " + nick + " \"left\"");
}

void RoomBot::robotsJoin() {
  if (options_.robotsMax <= 0) return;
  int robots = 0;
  for (BotPlayer* p : players(true)) robots += p->robot;
  int wanted = between(random_, options_.robotsMin, options_.robotsMax);
  for (; robots < wanted; ++robots) robotJoins();
}

void RoomBot::robotsComeAndGo() {
  if (options_.robotsMax <= 0) return;
  std::vector<BotPlayer*> robots;
  int count = 0;
  for (BotPlayer* p : players(true)) {
    count += p->robot;
    // The round's winner stays to choose the category.
    if (p->robot && p->nick != roundWinner_) robots.push_back(p);
  }
  if (count > options_.robotsMin && !robots.empty() && chance(random_, 0.15))
    robotLeaves(*robots[between(random_, 0, static_cast<int>(robots.size()) - 1)]);
  else if (count < options_.robotsMax && chance(random_, 0.15))
    robotJoins();
}

void RoomBot::robotsAnswer(bool faceoff) {
  const int time = faceoff ? options_.pace.faceoffCompMs : options_.pace.compMs;
  for (BotPlayer* r : players(true)) {
    if (!r->robot) continue;
    if (faceoff && r->nick != faceoff_[0] && r->nick != faceoff_[1]) continue;
    // One regular answer in ten never comes; a face-off player always answers.
    if (!faceoff && chance(random_, 0.1)) continue;
    bool funny = chance(random_, 0.3);
    std::string answer;
    for (char letter : acronym_) {
      if (!answer.empty()) answer += ' ';
      answer += DrawWord(random_, letter, funny && chance(random_, 0.5));
    }
    // Most think a while; one in five answers at the last moment.
    int at = chance(random_, 0.2) ? between(random_, time * 88 / 100, time * 96 / 100)
                                  : between(random_, time * 20 / 100, time * 80 / 100);
    std::string nick = r->nick;
    later(at, [this, nick, answer] {
      if (BotPlayer* p = find(nick)) recordAnswer(*p, answer);
    });
  }
  robotsChat("comp");
}

void RoomBot::robotsVote(bool faceoff) {
  const int time = faceoff ? options_.pace.faceoffVoteMs : options_.pace.voteMs;
  for (BotPlayer* r : players(true)) {
    if (!r->robot) continue;
    if (faceoff && (r->nick == faceoff_[0] || r->nick == faceoff_[1])) continue;
    std::string nick = r->nick;
    later(between(random_, time * 20 / 100, time * 80 / 100), [this, nick, faceoff] {
      BotPlayer* self = find(nick);
      if (!self) return;
      std::vector<std::string> choices;
      for (BotPlayer* p : players(true)) {
        if (p == self || p->answer.empty()) continue;
        if (faceoff && p->nick != faceoff_[0] && p->nick != faceoff_[1]) continue;
        choices.push_back(p->nick);
        if (!p->inside()) choices.push_back(p->nick);
      }
      if (!choices.empty()) recordVote(*self, choices[between(random_, 0, static_cast<int>(choices.size()) - 1)]);
    });
  }
}

void RoomBot::robotsChooseCategory() {
  BotPlayer* chooser = find(roundWinner_);
  if (!chooser || !chooser->robot || offeredCategories_.empty()) return;
  later(between(random_, options_.pace.categoryMs * 30 / 100, options_.pace.categoryMs * 70 / 100), [this] {
    category_ = offeredCategories_[between(random_, 0, static_cast<int>(offeredCategories_.size()) - 1)];
    std::cout << "zev_room_bot: robot " << roundWinner_ << " chose " << Quoted(category_) << std::endl;
  });
}

void RoomBot::robotsChat(const char* moment) {
  std::vector<BotPlayer*> robots;
  for (BotPlayer* p : players(true))
    if (p->robot) robots.push_back(p);
  if (robots.empty() || !chance(random_, 0.2)) return;
  int kind = std::string(moment) == "comp" ? 0 : 1;
  BotPlayer* r = robots[between(random_, 0, static_cast<int>(robots.size()) - 1)];
  std::string text = r->name + ": " + kChatLines[kind][between(random_, 0, 3)];
  int time = kind == 0 ? options_.pace.compMs : options_.pace.scoresMs;
  later(between(random_, time * 10 / 100, time * 60 / 100), [this, text] {
    std::cout << "zev_room_bot: robot chat " << Quoted(text) << std::endl;
    irc_.Send("PRIVMSG #" + options_.room + " :chat " + Quoted(text));
  });
}

}  // namespace bot
