#pragma once
// Another program started by a test in the background (argument vector, no
// shell), whose standard output is read line by line, and which is ended by
// its id when the object goes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Programs.h"

namespace zevtest {

class ChildProgram {
 public:
  ChildProgram() = default;
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;
  ~ChildProgram() { stop(); }

  // Starts it (args[0] a path) with these variables ("NAME=value") added to
  // the environment, and those given as a bare "NAME" taken out of it; true
  // when it started and its first line is `firstLine` (empty: any start).
  bool start(const std::vector<std::string>& args, const std::string& firstLine = "",
             const std::vector<std::string>& env = {}) {
    std::vector<char*> argv = argumentVector(args);
    // A variable given here replaces (or removes) the inherited one of that name.
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      bool replaced = false;
      for (const std::string& given : env) {
        const std::string name = given.substr(0, given.find('=')) + "=";
        replaced = replaced || entry.compare(0, name.size(), name) == 0;
      }
      if (!replaced) envp.push_back(*e);
    }
    for (const std::string& e : env)
      if (e.find('=') != std::string::npos) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
    if (spawned != 0) pid_ = -1;
    return spawned == 0 && (firstLine.empty() || line(10000) == firstLine);
  }
  // The next line it prints, within the time-out (what came so far otherwise).
  std::string line(int timeoutMs) {
    std::string text;
    pollfd p{out_, POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, timeoutMs) == 1 && read(out_, &c, 1) == 1 && c != '\n') text.push_back(c);
    return text;
  }
  // Its exit status (128 + the signal that ended it) within the time-out; -1
  // when it is still running, and then it is killed.
  int exitStatus(int timeoutMs) {
    if (pid_ <= 0) return -1;
    int status = 0;
    if (!waitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, timeoutMs)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
      return -1;
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Asks it to end (SIGTERM), and kills it when it has not within 5 s.
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      (void)exitStatus(5000);
    }
    if (out_ >= 0) close(out_);
    out_ = -1;
  }
  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

}  // namespace zevtest
