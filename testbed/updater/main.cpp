// ShellUpdate, the testbed's stand-in for the self-updater that lies outside
// the system: started by the shell as
//   ShellUpdate PROGRAM DOWNLOADED-PROGRAM CONFIG-URL
// it holds the lock "ShellUpdate" (the shell refuses to start meanwhile),
// waits for the shell to end (its single-instance lock to drop, at most
// --wait seconds, 60 by default), expands the downloaded program into
// place (replacing it atomically, executable), deletes the download and
// starts the program again with the configuration URL.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/FileInstaller.h"
#include "core/ShellPaths.h"
#include "plat/clock.h"
#include "plat/fileio.h"
#include "plat/instance_lock.h"
#include "plat/path.h"
#include "plat/spawn.h"
#include "plat/thread.h"

namespace {

// The shell's single-instance lock: its hidden window's class name.
constexpr const char* kShellInstanceLock = "ZEVPLAYWNDCLASS";

int Usage() {
  std::fprintf(stderr, "usage: ShellUpdate [--wait SECONDS] PROGRAM DOWNLOADED-PROGRAM CONFIG-URL\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int waitSeconds = 60;
  if (args.size() >= 2 && args[0] == "--wait") {
    waitSeconds = std::atoi(args[1].c_str());
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 3) return Usage();
  const std::string program = args[0], downloaded = args[1], configURL = args[2];

  plat::InstanceLock updating = plat::InstanceLock::acquire("ShellUpdate");
  if (!updating.held()) {
    std::fprintf(stderr, "ShellUpdate: another update is running\n");
    return 1;
  }
  const plat::DWORD start = plat::tickCount();
  while (plat::instanceLockIsHeld(kShellInstanceLock)) {
    if (plat::tickCount() - start > static_cast<plat::DWORD>(waitSeconds) * 1000u) {
      std::fprintf(stderr, "ShellUpdate: the shell did not end\n");
      return 1;
    }
    plat::sleepMilliseconds(50);
  }

  const std::string folder = shell::DirectoryOf(program);
  const std::string name = shell::FileNameOf(program);
  if (const int error = shell::InstallExpandedFile(downloaded, folder, name, std::nullopt); error != 0) {
    std::fprintf(stderr, "ShellUpdate: cannot install %s (%d)\n", program.c_str(), error);
    return 1;
  }
  ::chmod(plat::toNativePath(program).c_str(), 0755);
  (void)plat::deleteFile(downloaded);
  updating.release();

  const plat::SpawnResult restarted = plat::startProgram({program, configURL}, folder);
  if (restarted.error != 0) {
    std::fprintf(stderr, "ShellUpdate: cannot start %s: %s\n", program.c_str(), std::strerror(restarted.error));
    return 1;
  }
  return 0;
}
