#pragma once
// The bot's own IRC connection: a plain blocking-connect TCP socket on the
// loopback, lines in and out (CR LF), PING answered. Single-threaded.

#include <cstdint>
#include <string>
#include <vector>

namespace bot {

struct IrcLine {
  std::string prefixNick;  // sender nickname, "" for the server
  std::string command;     // "PRIVMSG", "JOIN", "001", ...
  std::vector<std::string> params;  // the trailing parameter last, without its colon
};

// Splits one received line.
IrcLine ParseIrcLine(const std::string& line);

class BotIrcConnection {
 public:
  ~BotIrcConnection();
  // Connects to address (dotted IPv4) and port; false on failure.
  bool Connect(const std::string& address, uint16_t port);
  void Send(const std::string& line);
  // Waits at most timeoutMs for data; appends complete lines. False when the
  // connection ended.
  bool Poll(int timeoutMs, std::vector<std::string>* lines);
  void Close();

 private:
  int fd_ = -1;
  std::string buffer_;
};

}  // namespace bot
