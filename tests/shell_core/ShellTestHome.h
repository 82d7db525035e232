#pragma once
// Each test of the shell's base gets a settings folder (ZEV_HOME, so its own
// registry and temporary folder) and a shell folder of its own, and runs
// with the shared language resources looked up afresh. A message box the
// test did not queue an answer for fails it at once.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../plat/paths/scratch_folder.h"
#include "UnscriptedMessageBoxes.h"
#include "core/LanguageResources.h"
#include "core/ResourceSource.h"
#include "core/ShellFolder.h"
#include "core/ShellLog.h"
#include "plat/profile.h"

namespace shell_test {

using testing_support::EnvironmentOverride;
using testing_support::ScratchFolder;

class ShellTestHome : public ::testing::Test {
 protected:
  ShellTestHome() : zevHome_("ZEV_HOME", home_ / "home") {
    home_.makeFolder("home");
    home_.makeFolder("shell");
    shell::SetShellFolder(shellFolder());
    plat::flushProfileCache();
  }
  ~ShellTestHome() override {
    shell::InstallShellLog(nullptr);
    shell::SetResourceFileOpener({});
    shell::LanguageResources::Reload();
    shell::SetShellFolder("");
  }

  std::string shellFolder() const { return home_ / "shell"; }
  std::string inShell(const std::string& name) const { return home_ / ("shell/" + name); }

  ScratchFolder home_;
  EnvironmentOverride zevHome_;
  testing_support::UnscriptedMessageBoxesFail unscriptedBoxes_;
};

// The first line of a command's output (an oracle run as a program).
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

}  // namespace shell_test
