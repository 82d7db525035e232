// ZEVshell: the program the member starts. The command line is the
// configuration URL, or a file whose first line is it; none means
// ZEVShell.ini ConfigServerURL.
#include <string>

#include "app/ShellApp.h"
#include "app/StartupMilestones.h"

int main(int argc, char** argv) {
  shell::StartMilestoneClock();
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  auto* app = new shell::ShellApp();
  if (app->Startup(nullptr, commandLine) == 0) app->Run();
  app->Shutdown();
  delete app;
  return 0;
}
