/*
 * Starts the processes of a game network on the loopback, stops them again, and prepares folders
 * from which the game library can be loaded. Start links two IRC servers, waits until a probing
 * client is told of both, starts the two bots, waits for their logs to say ready, then brings up
 * the content server and writes its port to the client INI. A step that fails returns with a
 * reason and leaves what already runs to the destructor.
 */
#include "GameTestbed.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {
// A file that is missing or cannot be opened reads as an empty string, so a log may be polled
// before its process has created it.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads the whole file on each try, so text written in pieces is found once it is complete. A
// timeout of 0 gives false without a look.
bool waitForText(const std::string& path, const std::string& text, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (readFile(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace

int ConnectLoopback(uint16_t port, int receiveTimeoutMs) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Whole seconds and the rest in microseconds: 200 ms becomes 0 s and 200000 us, 1500 ms becomes
  // 1 s and 500000 us. Zero in both would mean reads without a time limit.
  timeval tv{receiveTimeoutMs / 1000, (receiveTimeoutMs % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

namespace {
// True once a client of the server on `port` is told of `servers` servers
// (the server's log is written only later, so it cannot tell): two once the
// link is up, one once the server has seen the link go.
bool seesServers(uint16_t port, int servers, int timeoutMs) {
  const std::string told = " on " + std::to_string(servers) + " server";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    const int fd = ConnectLoopback(port, 200);
    std::string seen;
    if (fd >= 0) {
      const char hello[] = "NICK linkprobe\r\nUSER probe * * :probe\r\n";
      (void)!write(fd, hello, sizeof hello - 1);
      char buffer[4096];
      // A read that times out adds nothing but uses up a try, so a silent server costs at most 15
      // times 200 ms, about 3 s. The deadline is tested only between these looks.
      for (int i = 0; i < 15 && seen.find(" 266 ") == std::string::npos; ++i) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) seen.append(buffer, static_cast<size_t>(n));
      }
      (void)!write(fd, "QUIT\r\n", 6);
      close(fd);
    }
    if (seen.find(told) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

const std::vector<std::string> kFastGame = {"--rounds",       "1",   "--start-delay", "300", "--comp",  "1200",
                                            "--vote",         "800", "--scores",      "400", "--category", "400",
                                            "--faceoff-comp", "600", "--faceoff-vote", "500", "--final", "400"};
}  // namespace

GameTestbed::GameTestbed(const std::string& name) : folder_(PrivateFolder(name)) {
  // One game folder for the process: the library stays loaded once loaded
  // (as the shell keeps it), and a module is loaded once by its file, so
  // every testbed of the process hosts the game from the same folder and
  // writes its own client INI there.
  static const std::string shared = [] {
    const std::string folder = PrivateFolder("game-library") + "/game";
    std::filesystem::create_directories(folder);
    const std::string bin = std::string(ZEV_TEST_BINARY_DIR) + "/bin/";
    // The library itself is a file of this folder (a hard link): the game
    // keeps its downloads beside the library's own file, which must not be
    // the build's.
    std::filesystem::create_hard_link(bin + "Zantor.so", folder + "/Zantor.so");
    // Creating a link throws when its name is already taken, so the folder may be filled only
    // once; the static initialiser sees to that for the whole process.
    for (const char* entry : {"libzevplat.so", "Srf", "Music", "Sfx", "Voice", "Filter", "Fonts"})
      std::filesystem::create_symlink(bin + entry, folder + "/" + entry);
    return folder;
  }();
  gameFolder_ = shared;
}

bool GameTestbed::StopSecond() {
  bot2_.Stop();
  irc2_.Stop();
  return seesServers(irc1_.Port(), 1, 15000);
}

GameTestbed::~GameTestbed() {
  bot2_.Stop();
  bot1_.Stop();
  irc2_.Stop();
  irc1_.Stop();
  if (contentUp_) Script({"stop"});
}

bool GameTestbed::Script(const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {"/usr/bin/env", "ZEV_TESTBED_DIR=" + folder_, "ZEV_PEER_LIFETIME=600",
                                   std::string(ZEV_TEST_SOURCE_DIR) + "/testbed/content/content-testbed.sh"};
  argv.insert(argv.end(), args.begin(), args.end());
  // argv must be complete before this is filled, because raw points into its strings and a growing
  // vector could move them.
  std::vector<char*> raw;
  for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
  raw.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output goes to the log first and standard error then becomes a copy of it. Appending
  // keeps the output of start when stop runs later.
  posix_spawn_file_actions_addopen(&actions, 1, (folder_ + "/script.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool GameTestbed::Start(bool linkedRoomOnFirst, std::string* error, const std::string& refusal) {
  // The two specs mirror each other: if the first holds ports 7001 and 7002, the second gets 7002
  // and 7001, so each server's peer port is the other's own.
  IrcServer::LinkSpec first{"irc1.zev.test", FreeLoopbackPort(), "irc2.zev.test", FreeLoopbackPort(), false};
  IrcServer::LinkSpec second{"irc2.zev.test", first.peerLinkPort, "irc1.zev.test", first.linkPort, true};
  std::filesystem::create_directories(folder_ + "/irc1");
  std::filesystem::create_directories(folder_ + "/irc2");
  if (!irc1_.StartLinked(first, folder_ + "/irc1", error)) return false;
  if (!irc2_.StartLinked(second, folder_ + "/irc2", error)) return false;
  if (!seesServers(irc1_.Port(), 2, 15000)) {
    *error = "the two servers did not link; see " + folder_;
    return false;
  }
  const std::string bot = ZEV_ROOM_BOT;
  const std::string p1 = std::to_string(irc1_.Port());
  const std::string p2 = std::to_string(irc2_.Port());
  // Only the port in the lobby's list changes; the bot of the room is started on the second server
  // either way.
  const std::string linkedServer = linkedRoomOnFirst ? p1 : p2;
  std::vector<std::string> lobby = {bot, "--port", p1, "--house-player", "House", "--list",
                                    "Linked Room|127.0.0.1|" + linkedServer + "|room2|zbot2|1|Wait for players|1|0|0",
                                    "--list", "Full Room|127.0.0.1|" + p1 + "|full|zbot|1|RUNNING|14|30|0"};
  lobby.insert(lobby.end(), kFastGame.begin(), kFastGame.end());
  std::vector<std::string> room = {bot,           "--port",      p2, "--nick", "zbot2", "--room", "room2", "--room-name",
                                   "Linked Room", "--no-lobby", "1", "--house-player", "Guest"};
  room.insert(room.end(), kFastGame.begin(), kFastGame.end());
  room.insert(room.end(), roomTimes_.begin(), roomTimes_.end());  // later options win
  if (!refusal.empty()) room.insert(room.end(), {"--refuse-room-logons", refusal});
  if (!bot1_.Start(lobby, folder_ + "/bot1.log") || !bot2_.Start(room, folder_ + "/bot2.log")) {
    *error = "the bots did not start";
    return false;
  }
  if (!waitForText(folder_ + "/bot1.log", "ready", 10000) || !waitForText(folder_ + "/bot2.log", "ready", 10000)) {
    *error = "the bots did not join; see " + folder_;
    return false;
  }
  // The content server comes before the INI, which needs the port that StartContent chooses.
  if (!StartContent(irc1_.Port(), error)) return false;
  WriteClientIni();
  return true;
}

bool GameTestbed::StartContent(uint16_t lobbyPort, std::string* error) {
  contentPort_ = FreeLoopbackPort();
  contentUp_ = Script({"start", std::string(ZEV_CONTENT_WWW), std::to_string(contentPort_), std::to_string(lobbyPort)});
  if (!contentUp_) *error = "the content server did not start; see " + folder_ + "/script.log";
  return contentUp_;
}

// Replaces the whole file, so `extra` of an earlier call is gone. The lines of `extra` continue
// the [DispatchServer] section unless they open one of their own. Call it after StartContent;
// until then the port written is 0.
void GameTestbed::WriteClientIni(const std::string& extra) {
  std::ofstream(gameFolder_ + "/Zant.ini") << "[DispatchServer]\r\nHTTPServerName=127.0.0.1\r\nHTTPServerPort="
                                           << contentPort_ << "\r\n"
                                           << extra;
}

// The name must be new within the testbed, as linking into a folder already filled throws. Like
// WriteClientIni it writes the port of StartContent, which must have run.
std::string GameTestbed::MakePlayerFolder(const std::string& name, const std::string& extra) {
  const std::string folder = folder_ + "/" + name;
  std::filesystem::create_directories(folder);
  const std::string bin = std::string(ZEV_TEST_BINARY_DIR) + "/bin/";
  std::filesystem::create_hard_link(bin + "Zantor.so", folder + "/Zantor.so");
  for (const char* entry : {"libzevplat.so", "Srf", "Music", "Sfx", "Voice", "Filter", "Fonts"})
    std::filesystem::create_symlink(bin + entry, folder + "/" + entry);
  std::ofstream(folder + "/Zant.ini") << "[DispatchServer]\r\nHTTPServerName=127.0.0.1\r\nHTTPServerPort="
                                      << contentPort_ << "\r\n"
                                      << extra;
  return folder;
}

std::string GameTestbed::LobbyBotLog() const { return readFile(folder_ + "/bot1.log"); }
std::string GameTestbed::RoomBotLog() const { return readFile(folder_ + "/bot2.log"); }
std::string GameTestbed::AccessLog() const { return readFile(folder_ + "/content/access.log"); }

int GameTestbed::Count(const std::string& log, const std::string& text) {
  int n = 0;
  // Goes on after the end of each hit, so hits do not overlap: "aa" is found twice in "aaaa".
  // `text` must not be empty, or the search would stay in place for ever.
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++n;
  return n;
}
