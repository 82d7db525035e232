// The program's exports by undecorated name, for a host that loads the
// shell: they work on the application object the entry point made, and do
// nothing without one.
#include "app/ShellApp.h"
#include "core/ShellCore.h"
#include "plat/module.h"

namespace {

int ShellStartupExport(plat::HINSTANCE instance, const char* commandLine) {
  shell::ShellApp* app = shell::ShellApp::Current();
  return app ? app->Startup(instance, commandLine ? commandLine : "") : -1;
}

// The entry point made the application object and shuts it down and frees
// it once its main loop ends; doing either here too would pull the object
// from under that loop (and free it twice). The export ends the shell
// instead: the quit ends the main loop, and the entry point's shutdown runs
// on the main thread, which owns the windows. A caller on the main thread
// returns here before the loop ends, so waiting here is no choice.
int ShellShutdownExport() {
  if (shell::ShellApp::Current()) shell::RequestQuit();
  return 0;
}

int EditProfileExport() {
  shell::ShellApp* app = shell::ShellApp::Current();
  return app ? app->EditProfile() : 0;
}

void ChangePasswordExport() {
  if (shell::ShellApp* app = shell::ShellApp::Current()) app->ChangePassword();
}

}  // namespace

ZEV_MODULE_EXPORTS({"ShellStartup", nullptr, 0, ShellStartupExport}, {"ShellShutdown", nullptr, 0, ShellShutdownExport},
                   {"EditProfile", nullptr, 0, EditProfileExport},
                   {"ChangePassword", nullptr, 0, ChangePasswordExport});
