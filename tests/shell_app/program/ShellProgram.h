#pragma once
// The shell program as a member meets it: the whole testbed started by its
// own script on free loopback ports in a private folder (a copy of the built
// shell content, so a test may change its shell.cfg), the shell installed
// there and started as a program with a login answer, a recording stand-in
// for the browser, and the run's milestones read from the shell's log. The
// testbed is stopped by its script (each server by its pid), the program by
// its id.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackPorts.h"

extern char** environ;

namespace shell_program {

namespace fs = std::filesystem;

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Waits for a condition, up to `ms`, looking every 50 ms.
template <class F>
bool WaitFor(F condition, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

// Starts a program with the environment plus `extra`, output to a file; its id.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extra,
                   const std::string& output, const std::string& folder = "", bool ownGroup = false) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (!extra.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
  }
  for (const auto& [k, v] : extra) env.push_back(k + "=" + v);
  std::vector<char*> envp, args;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argCopy = argv;
  for (auto& a : argCopy) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // A group of its own: the test can then signal the program and its children
  // as a terminal's Ctrl-C does.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (ownGroup) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

inline int WaitExit(pid_t pid, int ms) {
  int status = 0;
  const bool ended = WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, ms);
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Whether the process whose id a pid file holds still runs (a zombie does not).
inline bool Alive(const std::string& pidText) {
  const pid_t pid = std::atoi(pidText.c_str());
  if (pid <= 0) return false;
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

class Testbed {
 public:
  // extraConfig lines are added to the served shell.cfg. Without start,
  // only the private folder and the view of the build are made (for a test
  // that starts the testbed its own way). drawnSponsor: the ad server
  // serves the build's drawn sponsor movie (about 4 s) in place of its
  // empty one; the banners stay the plain ones.
  explicit Testbed(const std::string& extraConfig = "", bool start = true, bool drawnSponsor = false) {
    char pattern[] = "/tmp/zev-shell-program-XXXXXX";
    dir_ = mkdtemp(pattern) ? pattern : "";
    // nginx's workers (another user under root) read the copied pages.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const std::string build = ZEV_TEST_BINARY_DIR, source = ZEV_TEST_SOURCE_DIR;
    // A view of the build whose shell content is this test's own.
    view_ = dir_ + "/build";
    fs::create_directories(view_ + "/testbed");
    fs::create_directory_symlink(build + "/bin", view_ + "/bin");
    fs::create_directory_symlink(build + "/testbed/content", view_ + "/testbed/content");
    if (drawnSponsor) {
      fs::create_directories(view_ + "/testbed/ads");
      fs::create_symlink(build + "/testbed/ads/sponsor.swf", view_ + "/testbed/ads/sponsor.swf");
    }
    fs::copy(build + "/shellcontent", view_ + "/shellcontent",
             fs::copy_options::recursive | fs::copy_options::skip_symlinks);
    fs::remove_all(view_ + "/shellcontent/run");
    if (!extraConfig.empty()) {
      const std::string cfg = view_ + "/shellcontent/shell.cfg.in";
      WriteFile(cfg, ReadFile(cfg) + extraConfig);
    }
    portBase_ = zevtest::ClaimLoopbackPorts(7);  // the testbed's seven servers
    env_ = {{"ZEV_TESTBED_DIR", dir_ + "/tb"}, {"ZEV_TESTBED_PORT_BASE", std::to_string(portBase_)}};
    if (!start) return;
    const pid_t script = Spawn({source + "/testbed/zev-testbed.sh", "start", view_}, env_, dir_ + "/testbed.out");
    started_ = script > 0 && WaitExit(script, 60000) == 0;
    const std::string out = ReadFile(dir_ + "/testbed.out");
    // The URL is on the last line; a start that failed has none (Started()
    // is then false and the test shows the script's output).
    const size_t url = out.rfind("http://");
    configURL_ = url == std::string::npos ? "" : out.substr(url);
    while (!configURL_.empty() && (configURL_.back() == '\n' || configURL_.back() == '\r')) configURL_.pop_back();
  }
  ~Testbed() {
    const pid_t script =
        Spawn({std::string(ZEV_TEST_SOURCE_DIR) + "/testbed/zev-testbed.sh", "stop"}, env_, dir_ + "/testbed.out");
    if (script > 0) WaitExit(script, 30000);
    if (!getenv("ZEV_KEEP_TEST_FOLDERS")) fs::remove_all(dir_);
  }
  bool Started() const { return started_ && configURL_.rfind("http://", 0) == 0; }
  std::string Log() const { return ReadFile(dir_ + "/testbed.out"); }
  const std::string& ConfigURL() const { return configURL_; }
  std::string Folder() const { return dir_; }
  // The build as the testbed's script sees it, and the script's environment.
  std::string View() const { return view_; }
  const std::map<std::string, std::string>& Environment() const { return env_; }
  std::string ShellFolder() const { return dir_ + "/tb/shell"; }
  int Port(int offset) const { return portBase_ + offset; }
  // The servers' transcripts.
  std::string AuthTranscript() const { return ReadFile(dir_ + "/tb/auth/transcript.txt"); }
  std::string AdTranscript() const { return ReadFile(dir_ + "/tb/ads/transcript.txt"); }
  std::string PageServerLog() const { return ReadFile(view_ + "/shellcontent/run/access.log"); }

 private:
  std::string dir_, view_, configURL_;
  int portBase_ = 0;
  bool started_ = false;
  std::map<std::string, std::string> env_;
};

// The recording stand-in for the browser in a folder: a program that adds
// each page it is asked to open to the folder's browser.txt; its path.
inline std::string WriteBrowserStandIn(const std::string& dir) {
  WriteFile(dir + "/browser.sh", "#!/bin/sh\necho \"$@\" >> '" + dir + "/browser.txt'\n");
  fs::permissions(dir + "/browser.sh", fs::perms::owner_all);
  return dir + "/browser.sh";
}

// ZEVshell started from its installation folder as the member starts it.
class ShellProcess {
 public:
  ShellProcess(const Testbed& testbed, const std::map<std::string, std::string>& extraEnv = {})
      : testbed_(testbed) {
    const std::string dir = testbed.Folder();
    fs::create_directories(dir + "/home");
    // The single-instance lock and the window registry live in the runtime
    // folder: one of its own, so shells of parallel tests never meet.
    fs::create_directories(dir + "/runtime");
    fs::permissions(dir + "/runtime", fs::perms::owner_all);
    WriteFile(dir + "/automation.txt", "dialog 133 1006=guest 1010=zevplay press 1\n");
    const std::string browser = WriteBrowserStandIn(dir);
    std::map<std::string, std::string> env = {
        {"ZEV_HOME", dir + "/home"},
        {"XDG_RUNTIME_DIR", dir + "/runtime"},
        {"ZEV_SHELL_AUTOMATION", dir + "/automation.txt"},
        {"ZEV_LINK_OPENER", browser},
        // Movies keep time by the sound device: a real one, without a sound card.
        {"ZEV_AUDIO", "sdl"},
        {"SDL_AUDIODRIVER", "dummy"},
    };
    for (const auto& [k, v] : extraEnv) env[k] = v;
    // The log of an earlier start must not answer for this one.
    fs::remove(testbed.ShellFolder() + "/ZEVlog.txt");
    pid_ = Spawn({testbed.ShellFolder() + "/ZEVshell", testbed.ConfigURL()}, env, dir + "/shell.out",
                 testbed.ShellFolder());
  }
  ~ShellProcess() {
    if (pid_ > 0 && exit_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool Running() const { return pid_ > 0; }
  std::string Log() const { return ReadFile(testbed_.ShellFolder() + "/ZEVlog.txt"); }
  std::string Output() const { return ReadFile(testbed_.Folder() + "/shell.out"); }
  bool WaitForLog(const std::string& text, int ms = 90000) const {
    return WaitFor([&] { return Log().find(text) != std::string::npos; }, ms);
  }
  // The pages the browser stand-in was asked to open.
  std::string BrowserPages() const { return ReadFile(testbed_.Folder() + "/browser.txt"); }
  // SIGTERM: the shell's windows are asked to close, as a person closing them.
  int Close(int ms = 60000) {
    ::kill(pid_, SIGTERM);
    exit_ = WaitExit(pid_, ms);
    return exit_;
  }
  int WaitForExit(int ms = 60000) {
    exit_ = WaitExit(pid_, ms);
    return exit_;
  }
  pid_t Pid() const { return pid_; }

 private:
  const Testbed& testbed_;
  pid_t pid_ = -1;
  int exit_ = -1;
};

}  // namespace shell_program
