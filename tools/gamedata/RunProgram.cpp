/*
 * Starts a program, waits for it and reports whether it exited with 0. Its input and output go to
 * /dev/null, so the exit status is all the caller learns. posix_spawn does not search PATH, so
 * args[0] must be a path, such as one FindProgram returns.
 */
#include "RunProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace gamedata {

bool RunProgram(const std::vector<std::string>& args, std::string* error) {
  // argv needs writable char pointers, and this copy keeps them valid through the spawn.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (failed) {
    *error = "cannot start " + args[0];
    return false;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  // Death by a signal counts as failure too.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *error = args[0] + " failed";
    for (size_t i = 1; i < args.size(); ++i) *error += " " + args[i];
    return false;
  }
  return true;
}

// Earlier candidates win; an empty result means none can be executed.
std::string FindProgram(const std::vector<std::string>& candidates) {
  for (const std::string& c : candidates)
    if (access(c.c_str(), X_OK) == 0) return c;
  return "";
}

}  // namespace gamedata
