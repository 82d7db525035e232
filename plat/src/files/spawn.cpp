/*
 * Starts programs with posix_spawn and opens web links through an external opener program.
 * openLink checks the link, asks linkOpener for the program and passes both to startProgram as
 * separate arguments, with no shell in between. The configured opener is shared state behind a
 * mutex; linkOpener takes that mutex itself, so it must not be called while holding it. A started
 * child is waited for either by the calling thread or by a detached one.
 */
#include "plat/spawn.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "files/case_lookup.h"
#include "plat/path.h"

extern char** environ;

namespace plat {
namespace {

std::mutex& openerLock() {
  static std::mutex lock;
  return lock;
}

std::string& configuredOpener() {
  static std::string opener;
  return opener;
}

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  // Folders usually carry execute permission too, hence the test for a regular file.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string findInPath(std::string_view program) {
  const char* searchPath = std::getenv("PATH");
  std::string_view rest = searchPath ? searchPath : "/usr/bin:/bin";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    // An empty PATH field stands for the current folder: /bin::/usr/bin tries /bin, then ., then
    // /usr/bin.
    const std::string candidate = joinPath(folder.empty() ? "." : folder, program);
    if (isExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return {};
}

int waitForExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Follows the shell's convention: a child ended by SIGTERM (15) gives 143.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

SpawnResult startProgram(const std::vector<std::string>& argv, std::string_view workingFolder, SpawnWait wait) {
  SpawnResult result;
  if (argv.empty() || argv.front().empty()) {
    result.error = EINVAL;
    return result;
  }
  std::vector<char*> arguments;
  arguments.reserve(argv.size() + 1);
  // The pointers refer to argv's own strings, which outlive the spawn call; posix_spawn does not
  // modify them.
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string folder = workingFolder.empty() ? std::string() : toNativePath(workingFolder);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // Only standard input, output and error go to the child: a browser that
  // inherited a lock file or a socket would hold it long after we are gone.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  // The child starts with default signal handling and nothing blocked,
  // whatever this process has changed for itself.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  // SIGKILL and SIGSTOP cannot have their handling changed, so they are left out of the set.
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  // A name without a slash is searched for in PATH, as a shell would do; one with a slash is used
  // as a path.
  const bool searchPath = argv.front().find('/') == std::string::npos;
  const int error = searchPath ? posix_spawnp(&pid, arguments[0], &actions, &attributes, arguments.data(), environ)
                               : posix_spawn(&pid, arguments[0], &actions, &attributes, arguments.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number instead of setting errno.
  if (error != 0) {
    result.error = error;
    return result;
  }
  result.pid = pid;
  if (wait == SpawnWait::yes) {
    result.exitCode = waitForExit(pid);
  } else {
    // Reaped in the background so that no zombie stays behind.
    std::thread([pid] { waitForExit(pid); }).detach();
  }
  return result;
}

bool isOpenableLink(std::string_view url) {
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass, and the unsigned cast keeps them from comparing as negative.
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  size_t schemeLength = 0;
  if (url.size() > 7 && equalsIgnoringCase(url.substr(0, 7), "http://")) {
    schemeLength = 7;
  } else if (url.size() > 8 && equalsIgnoringCase(url.substr(0, 8), "https://")) {
    schemeLength = 8;
  } else {
    return false;
  }
  const char first = url[schemeLength];
  return first != '/' && first != '\\' && first != '?' && first != '#' && first != ' ';
}

SpawnResult openLink(std::string_view url, SpawnWait wait) {
  SpawnResult result;
  if (!isOpenableLink(url)) {
    result.error = EPERM;
    return result;
  }
  const std::string opener = linkOpener();
  if (opener.empty()) {
    result.error = ENOENT;
    return result;
  }
  return startProgram({opener, std::string(url)}, {}, wait);
}

// An empty program clears the setting, and linkOpener falls back to the environment and PATH
// again.
void setLinkOpener(std::string_view program) {
  std::lock_guard guard(openerLock());
  configuredOpener() = std::string(program);
}

std::string linkOpener() {
  {
    std::lock_guard guard(openerLock());
    if (!configuredOpener().empty()) return configuredOpener();
  }
  if (const char* fromEnvironment = std::getenv("ZEV_LINK_OPENER"); fromEnvironment && *fromEnvironment) {
    return fromEnvironment;
  }
  return findInPath("xdg-open");
}

}  // namespace plat
