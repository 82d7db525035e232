#pragma once
// A person in the room bot's room, as the game client speaks for one: joins
// #room, answers the logon challenge, starts playing, answers every
// composition round with a word for each of the acronym's letters, votes for
// a robot's answer, chooses a category when asked, and plays its face-off.
// Everything the bot sends it is kept, so tests can look at what it saw.
#include <cstdint>
#include <string>
#include <vector>

#include "BotIrcConnection.h"

class ScriptedPerson {
 public:
  struct Answer {
    std::string nick, text;
  };
  struct Round {
    std::string acronym;
    bool faceoff = false;
    std::vector<Answer> answers;  // the voting round's list
    std::string votedFor;         // our vote
    std::vector<std::pair<std::string, std::string>> votes;  // voter, voted for
  };

  explicit ScriptedPerson(std::string nick) : nick_(std::move(nick)) {}
  bool Connect(uint16_t port);
  // Reads what comes for at most `ms`; false when the connection ended.
  bool Pump(int ms);
  // Pumps until `text` has come in a command from the bot, or `ms` passed.
  bool WaitFor(const std::string& text, int ms);

  const std::string& Nick() const { return nick_; }
  const std::vector<Round>& Rounds() const { return rounds_; }
  const std::vector<std::string>& Commands() const { return commands_; }
  const std::vector<std::string>& Chat() const { return chat_; }
  bool Sent(const std::string& text) const;

 private:
  void onCommand(const std::vector<std::string>& w);
  void tell(const std::string& text);
  std::string answerFor(const std::string& acronym) const;

  std::string nick_;
  bot::BotIrcConnection irc_;
  std::vector<std::string> commands_, chat_;
  std::vector<Round> rounds_;
  bool faceoffPlayer_ = false;
  std::string listKind_;
  int round_ = 0;
};

// Splits a bot command into words; a double-quoted text is one word.
std::vector<std::string> CommandWords(const std::string& text);
