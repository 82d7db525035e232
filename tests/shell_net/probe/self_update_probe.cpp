// A stand-in for the shell program in the self-update tests: it starts the
// shell core from its own folder with the configuration URL of its command
// line, reads shell.cfg, runs the version check as version 1.0.0.1, then
// tries to load the library named by ZEV_PROBE_LIBRARY through the checked
// loader. It prints what happened, one word per line, and every message box
// it showed (each answered at once).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/ShellCore.h"
#include "core/ShellFolder.h"
#include "core/ShellManifest.h"
#include "core/ShellSelfUpdate.h"
#include "core/Updater.h"
#include "plat/module.h"
#include "plat/msgbox.h"
#include "plat/path.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  for (int i = 0; i < 8; ++i) plat::queueMessageBoxAnswer(plat::IDOK);
  shell::SetShellFolder(plat::programFolder());
  int result = 0;
  {
    shell::ShellCore core;
    if (!core.Init(nullptr, argv[1])) {
      std::printf("init-failed\n");
      result = 1;
    } else if (!core.WaitForFile("shell.cfg", 20000)) {
      std::printf("no-config\n");
      result = 1;
    } else {
      core.ParseShellConfig();
      core.WaitForFile("files.lst", 20000);
      // The manifest is fetched beside them; give it the same chance.
      for (int i = 0; i < 50 && core.PumpMessages(); ++i) plat::sleepMilliseconds(10);
      shell::Updater updater;
      int error = 0;
      updater.Init(error);
      for (const auto& server : core.Config().updateServers) updater.AddUpdateServer(server);
      updater.SetUpdateBase(core.Config().updateBase);
      if (shell::CheckShellUpdate(core, updater, plat::programPath(), "1.0.0.1")) {
        std::printf("went-on\n");
        if (const char* library = std::getenv("ZEV_PROBE_LIBRARY")) {
          std::string why;
          plat::HMODULE module = shell::LoadVerifiedModule(library, &why);
          std::printf(module ? "library-loaded\n" : "library-refused %s\n", why.c_str());
        }
      } else {
        std::printf(core.IsQuitting() ? "handed-over\n" : "failed\n");
      }
    }
  }
  for (const plat::MessageBoxRecord& box : plat::recordedMessageBoxes()) std::printf("box %s\n", box.text.c_str());
  std::fflush(stdout);
  return result;
}
