/*
 * Runs real server processes for the live tests and gives the tests a loop to wait in. A server
 * start picks a free port, fills the marks in a config template, spawns the binary and polls the
 * port until a connection is accepted. The process id is the state Stop works from, so it goes
 * back to -1 once the child is reaped. RunUntil drives the test's own side in the calling thread
 * while the servers run beside it.
 */
#include "IrcServerFixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "plat/messages.h"
#include "plat/queue.h"

extern char** environ;

bool SpawnedProcess::Start(const std::vector<std::string>& argv, const std::string& logFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order they were added, so descriptor 1 is already the log when 2
  // becomes its copy; both streams then share one file offset and do not overwrite each other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The pid is unspecified after a failed spawn; -1 keeps Stop from signalling a stranger.
  if (rc != 0) pid_ = -1;
  return rc == 0;
}

void SpawnedProcess::Stop() {
  // kill with 0 or -1 would reach a whole group of processes, so nothing is sent without a child.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  for (int i = 0; i < 500; ++i) {
    // A match also reaps the child, after which its pid may be reused and must be forgotten.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

bool WaitForPort(uint16_t port, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    if (ok) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::string PrivateFolder(const std::string& name) {
  std::filesystem::path folder = std::filesystem::path(std::getenv("ZEV_BINARY_DIR")) / "test-output" /
                                 "game_net" / (std::to_string(getpid()) + "-" + name);
  // What an earlier process of the same id left there is not this one's.
  static std::mutex lock;
  // A folder is emptied at its first request in this process; later requests for the same name
  // keep what is in it.
  static std::set<std::string> made;
  std::lock_guard guard(lock);
  if (made.insert(folder.string()).second) std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

namespace {
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a value that contains its own mark does not
  // loop.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}
}  // namespace

std::string IrcServer::linkPart(const std::string& source) const {
  std::string part = readFile(source + "inspircd-link.conf.in");
  replaceAll(part, "@LINKPORT@", std::to_string(link_.linkPort));
  replaceAll(part, "@PEER@", link_.peerName);
  replaceAll(part, "@PEERLINKPORT@", std::to_string(link_.peerLinkPort));
  replaceAll(part, "@AUTOCONNECT@",
             link_.autoconnect ? "<autoconnect period=\"1s\" server=\"" + link_.peerName + "\">" : "");
  return part;
}

bool IrcServer::StartLinked(const LinkSpec& link, const std::string& folder, std::string* error) {
  // Start reads link_, so it has to be set first; its non-empty name is what brings in the link
  // part.
  link_ = link;
  return Start(kInspIRCd, folder, error);
}

bool IrcServer::Start(Kind kind, const std::string& folder, std::string* error) {
  folder_ = folder;
  std::string source = std::string(std::getenv("ZEV_SOURCE_DIR")) + "/testbed/irc/";
  std::string binary = kind == kInspIRCd ? "/usr/sbin/inspircd" : "/usr/sbin/ngircd";
  if (access(binary.c_str(), X_OK) != 0) {
    *error = binary + " is not installed (scripts/install-deps)";
    return false;
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    // The port is free only when asked for; another process may take it before the server binds,
    // so each attempt takes a new one and writes the config again.
    port_ = FreeLoopbackPort();
    std::string config = readFile(source + (kind == kInspIRCd ? "inspircd.conf.in" : "ngircd.conf.in"));
    replaceAll(config, "@DIR@", folder);
    replaceAll(config, "@PORT@", std::to_string(port_));
    replaceAll(config, "@NAME@", link_.name.empty() ? "irc.zev.test" : link_.name);
    replaceAll(config, "@LINKS@", link_.name.empty() ? "" : linkPart(source));
    std::string configPath = folder + (kind == kInspIRCd ? "/inspircd.conf" : "/ngircd.conf");
    std::ofstream(configPath) << config;
    std::filesystem::copy_file(source + "motd.txt", folder + "/motd.txt",
                               std::filesystem::copy_options::overwrite_existing);
    std::vector<std::string> argv;
    if (kind == kInspIRCd) {
      // Without forking, the spawned pid stays the server's own, which Stop depends on.
      argv = {binary, "--config=" + configPath, "--nofork", "--nopid"};
      if (geteuid() == 0) argv.push_back("--runasroot");
    } else {
      argv = {binary, "-n", "-f", configPath};
    }
    if (!process_.Start(argv, folder + "/server.log")) continue;
    if (WaitForPort(port_, 10000)) return true;
    process_.Stop();
  }
  *error = "the server did not come up; see " + folder + "/server.log";
  return false;
}

bool RunUntil(const std::function<bool()>& done, const std::function<void()>& step, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // done is asked before the clock, so a condition that already holds succeeds even with no time
  // left.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    plat::waitForMessage(5);
    plat::MSG msg;
    while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) plat::dispatchMessage(&msg);
    step();
  }
  return true;
}
