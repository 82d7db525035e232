/*
 * Writes log lines to a file in the shell folder and to the debug trace. Open puts the file in
 * place, and InstallShellLog publishes a log so that WriteShellLog can reach it from any thread.
 * One lock guards the shared pointer, another the file.
 */
#include "core/ShellLog.h"

#include <mutex>

#include "core/ShellFolder.h"
#include "core/ShellSettings.h"
#include "plat/trace.h"

namespace shell {
namespace {

std::mutex& InstalledLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<ShellLog>& Installed() {
  static std::shared_ptr<ShellLog> log;
  return log;
}

}  // namespace

bool ShellLog::Open() {
  if (!GetLogErrors()) return true;
  const std::string path = GetShellFolder() + kFileName;
  plat::CriticalSectionGuard guard(lock_);
  plat::File file;
  const plat::FileError error = file.open(path, plat::FileMode::createAlways);
  if (error != 0) {
    plat::debugTracef("shell: the log %s cannot be created (error %d)", path.c_str(), error);
    return true;
  }
  file_ = std::move(file);
  return true;
}

void ShellLog::Write(std::string_view text) {
  std::string line = "ZEVplay: ";
  for (char c : text) line += c == '\r' || c == '\n' ? ' ' : c;
  line += "\r\n";
  plat::CriticalSectionGuard guard(lock_);
  if (!file_.isOpen() || !GetLogErrors()) return;
  // Write errors are ignored: the log never stops the shell.
  (void)file_.write(line.data(), line.size());
}

bool ShellLog::IsOpen() const {
  plat::CriticalSectionGuard guard(lock_);
  return file_.isOpen();
}

void InstallShellLog(std::shared_ptr<ShellLog> log) {
  std::lock_guard guard(InstalledLock());
  Installed() = std::move(log);
}

void WriteShellLog(std::string_view text) {
  std::shared_ptr<ShellLog> log;
  {
    // Only the pointer is copied under this lock. The copy keeps the log alive through the write
    // below even if another thread installs a different one meanwhile, and a slow file write never
    // holds up InstallShellLog.
    std::lock_guard guard(InstalledLock());
    log = Installed();
  }
  plat::debugTracef("shell: %.*s", static_cast<int>(text.size()), text.data());
  if (log) log->Write(text);
}

}  // namespace shell
