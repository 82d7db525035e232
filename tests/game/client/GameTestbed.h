#pragma once
// The whole testbed of the game on the loopback, for tests that run
// Zantor.so as the shell does: the content server (nginx through
// content-testbed.sh, its Dispatch.ini naming the first IRC server), two
// linked InspIRCd servers, the lobby bot zbot on the first and the bot zbot2
// of "Linked Room" on the second, and the game's own folder with the library,
// its data and a client INI. Everything is stopped by its id.

#include <memory>
#include <string>
#include <vector>

#include "IrcServerFixture.h"

// A blocking TCP connection to 127.0.0.1:port whose reads wait at most
// `receiveTimeoutMs`; -1 when nothing accepts it.
int ConnectLoopback(uint16_t port, int receiveTimeoutMs);

class GameTestbed {
 public:
  explicit GameTestbed(const std::string& name);
  ~GameTestbed();

  // Starts the servers and the bots; false with the reason in `error`.
  // `linkedRoomOnFirst`: the lobby lists "Linked Room" on the first server
  // (its bot stays on the second), so its players never change servers.
  // A non-empty `refusal` makes zbot2 turn away every logon with it.
  bool Start(bool linkedRoomOnFirst, std::string* error, const std::string& refusal = "");
  // Starts the content server alone, its Dispatch.ini naming a lobby on
  // 127.0.0.1:`lobbyPort` (for games whose IRC side is scripted); false with
  // the reason in `error`.
  bool StartContent(uint16_t lobbyPort, std::string* error);
  // The phase options of the room bot zbot2 (--comp, --vote ...), for a game
  // slower than the fast default; before Start.
  void SetRoomBotTimes(const std::vector<std::string>& options) { roomTimes_ = options; }
  // Writes the game's Zant.ini: the dispatch server and `extra` lines.
  void WriteClientIni(const std::string& extra = "");
  // A game folder of its own for another player's process (the library, its
  // data and a Zant.ini with the dispatch server and `extra` lines); its path.
  std::string MakePlayerFolder(const std::string& name, const std::string& extra);

  // The bot logs and the content server's access log, as they are now.
  std::string LobbyBotLog() const;
  std::string RoomBotLog() const;
  std::string AccessLog() const;
  // Times `text` occurs in `log`.
  static int Count(const std::string& log, const std::string& text);

  const std::string& Folder() const { return folder_; }
  std::string LibraryPath() const { return gameFolder_ + "/Zantor.so"; }
  IrcServer& First() { return irc1_; }
  IrcServer& Second() { return irc2_; }
  // Stops the second server and its bot; true once the first server has
  // seen the link go (until then it still holds the second's users and
  // refuses their nicknames to a player who logs on again).
  bool StopSecond();

 private:
  bool Script(const std::vector<std::string>& args) const;

  std::string folder_;
  std::string gameFolder_;
  uint16_t contentPort_ = 0;
  IrcServer irc1_;
  IrcServer irc2_;
  SpawnedProcess bot1_;
  SpawnedProcess bot2_;
  bool contentUp_ = false;
  std::vector<std::string> roomTimes_;
};
