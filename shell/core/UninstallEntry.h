#pragma once
// The uninstall entry written at every start: HKEY_LOCAL_MACHINE
// Software\Microsoft\Windows\CurrentVersion\Uninstall\ZEVshell with
// DisplayName "ZEVshell" and UninstallString = the shell folder, "ZEVun.exe",
// a blank and the program's full path.

#include <string>
#include <string_view>

namespace shell {

inline constexpr std::string_view kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZEVshell";

// The UninstallString text for the program at programPath.
std::string UninstallCommand(std::string_view programPath);

// Writes both values; true only when both were written.
bool WriteUninstallEntry();

// The start-up step: writes the entry and, when that fails, writes a line to
// the shell log (WriteShellLog) and goes on. The entry only helps the user
// remove the program later, so an account that may not write machine-wide
// settings still runs the shell.
void WriteUninstallEntryAtStart();

}  // namespace shell
