/*
 * Builds the removal command from the shell folder and the running program's path, then stores it
 * beside the display name in the machine-wide settings.
 */
#include "core/UninstallEntry.h"

#include "core/SettingsAccess.h"
#include "core/ShellFolder.h"
#include "core/ShellLog.h"
#include "plat/path.h"

namespace shell {

// The program's path goes in whole, to its last character.
std::string UninstallCommand(std::string_view programPath) {
  return GetShellFolder() + "ZEVun.exe " + std::string(programPath);
}

bool WriteUninstallEntry() {
  // A failed first write returns here, so no command is stored without a name.
  if (!SettingsWriteString(kMachineRoot, "DisplayName", "ZEVshell", kUninstallKey)) return false;
  return SettingsWriteString(kMachineRoot, "UninstallString", UninstallCommand(plat::programPath()), kUninstallKey);
}

void WriteUninstallEntryAtStart() {
  if (!WriteUninstallEntry()) WriteShellLog("The uninstall entry could not be written; the shell starts without it.");
}

}  // namespace shell
