/*
 * Keeps one TCP socket and turns its byte stream into IRC lines: received bytes collect in a
 * buffer and are cut at CR or LF, and ParseIrcLine then splits a line into sender, command and
 * parameters. PING is answered within Poll, so the caller gets the other lines only. Connect has
 * to come first; without an open socket Send does nothing and Poll returns false, which is also
 * how things stand after Close.
 */
#include "BotIrcConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace bot {

IrcLine ParseIrcLine(const std::string& text) {
  IrcLine line;
  size_t p = 0;
  if (!text.empty() && text[0] == ':') {
    size_t space = text.find(' ');
    std::string prefix = text.substr(1, space == std::string::npos ? std::string::npos : space - 1);
    line.prefixNick = prefix.substr(0, prefix.find('!'));
    // A dot without a '!' marks a server name: "irc.test" leaves prefixNick empty, while "ann!u@h"
    // gives "ann".
    if (prefix.find('!') == std::string::npos && prefix.find('.') != std::string::npos) line.prefixNick.clear();
    p = space == std::string::npos ? text.size() : space + 1;
  }
  while (p < text.size()) {
    while (p < text.size() && text[p] == ' ') ++p;
    if (p >= text.size()) break;
    // The trailing parameter keeps its spaces: "PRIVMSG bot :chat hi" gives the params "bot" and
    // "chat hi".
    if (text[p] == ':' && !line.command.empty()) {
      line.params.push_back(text.substr(p + 1));
      break;
    }
    size_t end = text.find(' ', p);
    std::string word = text.substr(p, end == std::string::npos ? std::string::npos : end - p);
    if (line.command.empty()) line.command = word;
    else line.params.push_back(word);
    p = end == std::string::npos ? text.size() : end + 1;
  }
  return line;
}

BotIrcConnection::~BotIrcConnection() { Close(); }

bool BotIrcConnection::Connect(const std::string& address, uint16_t port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  if (inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1) return false;
  return ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
}

void BotIrcConnection::Send(const std::string& line) {
  if (fd_ < 0) return;
  // 510 bytes and CR LF make the 512 that IRC allows for a line; longer text is cut.
  std::string out = line.substr(0, 510) + "\r\n";
  size_t sent = 0;
  while (sent < out.size()) {
    ssize_t n = ::send(fd_, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

bool BotIrcConnection::Poll(int timeoutMs, std::vector<std::string>* lines) {
  if (fd_ < 0) return false;
  pollfd p = {fd_, POLLIN, 0};
  int ready = ::poll(&p, 1, timeoutMs);
  if (ready < 0) return true;
  if (ready == 0) return true;
  char chunk[8192];
  ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
  if (n <= 0) return false;
  buffer_.append(chunk, static_cast<size_t>(n));
  size_t start = 0, end;
  // Each CR LF pair yields an empty piece between its two characters, which the length test drops.
  // A line still without its end stays in buffer_ for a later call.
  while ((end = buffer_.find_first_of("\r\n", start)) != std::string::npos) {
    if (end > start) {
      std::string line = buffer_.substr(start, end - start);
      if (line.compare(0, 4, "PING") == 0) {
        Send("PONG" + line.substr(4));
      } else {
        lines->push_back(line);
      }
    }
    start = end + 1;
  }
  buffer_.erase(0, start);
  return true;
}

void BotIrcConnection::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace bot
