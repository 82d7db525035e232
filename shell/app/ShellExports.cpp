// The program's exports by undecorated name, for a host that loads the
// shell: they work on the application object the entry point made, and do
// nothing without one.
#include "app/ShellApp.h"
#include "plat/module.h"

namespace {

int ShellStartupExport(plat::HINSTANCE instance, const char* commandLine) {
  shell::ShellApp* app = shell::ShellApp::Current();
  return app ? app->Startup(instance, commandLine ? commandLine : "") : -1;
}

int ShellShutdownExport() {
  if (shell::ShellApp* app = shell::ShellApp::Current()) {
    app->Shutdown();
    delete app;
  }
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
