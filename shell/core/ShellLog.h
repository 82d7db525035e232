#pragma once
// The shell's log, ZEVlog.txt in the shell folder, written while the user
// setting LogErrors is on (the default). It is created afresh at every start.
//
// Each Write is one line "ZEVplay: <text>" + CR LF, written whole under the
// log's lock from any thread. Never write a password or key to it, and write
// URLs without their query.

#include <memory>
#include <string>
#include <string_view>

#include "plat/fileio.h"
#include "plat/sync.h"

namespace shell {

class ShellLog {
 public:
  static constexpr const char* kFileName = "ZEVlog.txt";

  ShellLog() = default;
  ShellLog(const ShellLog&) = delete;
  ShellLog& operator=(const ShellLog&) = delete;

  // With LogErrors on, creates ZEVlog.txt in the shell folder, replacing an
  // old one; a log that cannot be created is left out (a trace line says so).
  // Always true: the shell starts without a log as well.
  bool Open();
  // Writes one line while a file is open and LogErrors is still on (read
  // again for every line, so turning it off stops the log at once). Line
  // breaks inside text become blanks, so one call is always one line.
  void Write(std::string_view text);
  bool IsOpen() const;

 private:
  mutable plat::CriticalSection lock_;
  plat::File file_;
};

// The process's log, for code that holds no log of its own (worker threads).
// The shell core installs its log once it is open; lines written while none
// is installed go to the debug trace only. Thread-safe.
void InstallShellLog(std::shared_ptr<ShellLog> log);
void WriteShellLog(std::string_view text);

}  // namespace shell
