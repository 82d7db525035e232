/*
 * Plays one player over an IRC connection, driven entirely by its caller: nothing is read or
 * answered except inside Pump, which WaitFor calls in a loop. Pump parses each line, keeps room
 * chat apart, stores the bot's private commands and hands their words to onCommand. That method
 * replies through tell and builds the record of rounds which the voting step later reads. Connect
 * has to succeed first.
 */
#include "ScriptedPerson.h"

#include <strings.h>

#include <chrono>

#include "BotLogon.h"

// An empty pair of quotes still yields an empty word, so later words keep their positions. An
// unclosed quote runs to the end. For example, list_item answer 1 Bob "Big cat" gives five words,
// the last being Big cat.
std::vector<std::string> CommandWords(const std::string& text) {
  std::vector<std::string> words;
  size_t p = 0;
  while (p < text.size()) {
    if (text[p] == ' ') {
      ++p;
    } else if (text[p] == '"') {
      size_t close = text.find('"', p + 1);
      words.push_back(text.substr(p + 1, close == std::string::npos ? std::string::npos : close - p - 1));
      p = close == std::string::npos ? text.size() : close + 1;
    } else {
      size_t end = text.find(' ', p);
      words.push_back(text.substr(p, end == std::string::npos ? std::string::npos : end - p));
      p = end == std::string::npos ? text.size() : end;
    }
  }
  return words;
}

bool ScriptedPerson::Connect(uint16_t port) {
  if (!irc_.Connect("127.0.0.1", port)) return false;
  irc_.Send("NICK " + nick_);
  irc_.Send("USER " + nick_ + " * * :A person");
  return true;
}

void ScriptedPerson::tell(const std::string& text) { irc_.Send("PRIVMSG zbot :" + text); }

std::string ScriptedPerson::answerFor(const std::string& acronym) const {
  std::string text;
  // ABC becomes "Aummy Bummy Cummy".
  for (char letter : acronym) text += std::string(text.empty() ? "" : " ") + letter + "ummy";
  return text;
}

// Searches the whole history for a substring, so WaitFor returns at once for a command that came
// earlier.
bool ScriptedPerson::Sent(const std::string& text) const {
  for (const std::string& c : commands_)
    if (c.find(text) != std::string::npos) return true;
  return false;
}

bool ScriptedPerson::Pump(int ms) {
  std::vector<std::string> lines;
  if (!irc_.Poll(ms, &lines)) return false;
  for (const std::string& raw : lines) {
    bot::IrcLine line = bot::ParseIrcLine(raw);
    // A server takes a JOIN only once registration is complete, which 001 signals.
    if (line.command == "001") irc_.Send("JOIN #room");
    if (line.command != "PRIVMSG" || line.params.size() < 2 || strcasecmp(line.prefixNick.c_str(), "zbot") != 0)
      continue;
    const std::string& text = line.params[1];
    std::vector<std::string> w = CommandWords(text);
    if (w.empty()) continue;
    if (line.params[0] == "#room") {
      if (w[0] == "chat" && w.size() > 1) chat_.push_back(w[1]);
      continue;
    }
    // Stored before it is handled, so commands that onCommand ignores can be found too.
    commands_.push_back(text);
    onCommand(w);
  }
  return true;
}

bool ScriptedPerson::WaitFor(const std::string& text, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!Sent(text)) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    // Polls in slices of at most 100 ms, so the text and the deadline are checked again between
    // them.
    if (left <= 0 || !Pump(static_cast<int>(std::min<long long>(left, 100)))) return Sent(text);
  }
  return true;
}

void ScriptedPerson::onCommand(const std::vector<std::string>& w) {
  // A missing word reads as empty instead of indexing past the end.
  auto word = [&](size_t i) { return i < w.size() ? w[i] : std::string(); };
  const std::string& c = w[0];
  if (c == "logon_now") {
    uint32_t challenge = static_cast<uint32_t>(std::stoul(word(1)));
    tell("logon " + nick_ + " " + std::to_string(bot::ExpectedLogonAnswer(challenge)) + " 1 0 0 7 1001 2 err W 1");
  } else if (c == "logon_accepted") {
    tell("start_play");
  } else if (c == "start_comp_round" || c == "start_faceoff_comp_round") {
    bool faceoff = c != "start_comp_round";
    round_ = std::atoi(word(3).c_str());
    rounds_.push_back({word(4), faceoff, {}, {}, {}});
    // The round is recorded even when this person only watches a face-off; the flag comes from the
    // preceding start_faceoff.
    if (!faceoff || faceoffPlayer_)
      tell("response answer 1500 " + nick_ + " " + word(3) + " \"" + answerFor(word(4)) + "\"");
  } else if (c == "start_faceoff") {
    faceoffPlayer_ = word(1) == "faceoff_player";
  } else if (c == "start_list") {
    listKind_ = word(1);
  } else if (c == "list_item" && !rounds_.empty()) {
    // Items belong to the newest round; those arriving before any round are dropped.
    Round& r = rounds_.back();
    if (word(1) == "answer") r.answers.push_back({word(3), word(4)});
    if (word(1) == "voted_for") r.votes.emplace_back(word(3), word(4));
  } else if (c == "end_list" && word(1) == "answer" && !rounds_.empty()) {
    // A vote for the first robot's answer that is not ours; face-off players do not vote.
    Round& r = rounds_.back();
    if (r.faceoff && faceoffPlayer_) return;
    for (const Answer& a : r.answers)
      if (a.nick != nick_ && !a.text.empty()) {
        r.votedFor = a.nick;
        tell("response vote " + a.nick + " " + std::to_string(round_));
        break;
      }
  } else if (c == "start_categories" && word(4) == nick_) {
    tell("response category 1 " + word(3));
  }
}
