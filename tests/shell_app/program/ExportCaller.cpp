// A caller of the shell program's exports, preloaded into ZEVshell: code in
// the shell's process that binds ChangePassword and EditProfile through
// plat's module loader by name, as a library hosted by the shell would, and
// calls them on a thread of its own.
//
// ZEV_EXPORT_CALLER_GO names a FIFO: the caller waits, blocked in its open,
// until the test writes the names of the exports to call there, one a line
// ("ChangePassword", "EditProfile", "ShellShutdown", "ShellStartup", the last
// with no instance and an empty command line), and closes it. Each call is reported
// to the file ZEV_EXPORT_CALLER_REPORT names as "NAME bound" or
// "NAME missing", then "NAME returned" or "NAME returned RESULT".
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "plat/module.h"

namespace {

void Report(const std::string& path, const std::string& line) { std::ofstream(path, std::ios::app) << line << '\n'; }

void CallExports(std::string goPath, std::string reportPath) {
  std::ifstream go(goPath);  // blocks until the test opens the FIFO to write
  std::string name;
  while (std::getline(go, name)) {
    plat::FARPROC function = plat::getProcAddress(nullptr, name.c_str());
    Report(reportPath, name + (function ? " bound" : " missing"));
    if (!function) continue;
    if (name == "EditProfile" || name == "ShellShutdown") {
      const int result = reinterpret_cast<int (*)()>(function)();
      Report(reportPath, name + " returned " + std::to_string(result));
    } else if (name == "ShellStartup") {
      const int result = reinterpret_cast<int (*)(plat::HINSTANCE, const char*)>(function)(nullptr, "");
      Report(reportPath, name + " returned " + std::to_string(result));
    } else if (name == "ChangePassword") {
      reinterpret_cast<void (*)()>(function)();
      Report(reportPath, name + " returned");
    }
  }
}

struct ExportCaller {
  ExportCaller() {
    const char* go = std::getenv("ZEV_EXPORT_CALLER_GO");
    const char* report = std::getenv("ZEV_EXPORT_CALLER_REPORT");
    // Only the shell the test started calls; the variables are dropped so a
    // program the shell starts in turn does not.
    if (!go || !report) return;
    std::thread(CallExports, std::string(go), std::string(report)).detach();
    unsetenv("ZEV_EXPORT_CALLER_GO");
    unsetenv("LD_PRELOAD");
  }
} caller;

}  // namespace
